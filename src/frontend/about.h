// The about screen: the studio picture bounces in and the credits fade in.
#pragma once

#include <SDL.h>

#include <vector>

class Config;

// Plays the credits music (when music is on), lets the studio picture fall
// and bounce to rest on the bottom edge, fades in the credits and waits for a
// key, a mouse button or a close request. Returns 0; ends the program when
// the picture cannot be loaded or its backup cannot be made.
int aboutScreen(SDL_Surface* screen, Config* config);

namespace corrivane {

// The picture's top edge at animation time t, for a fall of H pixels (the
// display's height less the picture's): H - H e^(-0.6 t) |cos t|, with the
// fraction dropped.
int aboutBounceY(double H, double t);

// The top edge of every frame of the bounce, first to last: t runs from 0 in
// steps of 0.08 while it stays below 2.3 pi (91 frames).
std::vector<int> aboutBounceFrames(double H);

}  // namespace corrivane
