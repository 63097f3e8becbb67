/*
 * Blocks on SDL's event queue and returns at the first key press, mouse button press or close
 * request.
 */
#include "common/wait.h"

#include <SDL.h>

namespace corrivane {

void waitForKeyButtonOrClose()
{
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT) return;
    }
}

}  // namespace corrivane
