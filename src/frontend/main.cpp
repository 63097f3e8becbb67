/*
 * Program entry: hands control and the exit status to corrivaneMain.
 */
#include "frontend/app.h"

int main()
{
    return corrivane::corrivaneMain();
}
