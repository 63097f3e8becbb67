#include "frontend/about.h"

// Placeholder until the about screen lands.
int aboutScreen(SDL_Surface*, Config*)
{
    return 0;
}
