// What the name entry and the table screen share.
#pragma once

#include "common/owners.h"

namespace highscore {

// Loads the high-score picture anew and lays it on the screen with its
// top-left corner at (x, 75). Without it, one line on stderr, nothing drawn
// and an empty pointer.
SurfacePtr putHighscorePicture(SDL_Surface* screen, Sint16 x);

}  // namespace highscore
