// The version shown in the bottom right corner of the menu and the settings
// screen.
#pragma once

#include <SDL.h>

namespace corrivane {

// Draws "V. " at (640, 560) and then the version number at (670, 560), both
// in 25 points and the version red; each text shows its own rectangle.
void drawVersion(SDL_Surface* screen);

}  // namespace corrivane
