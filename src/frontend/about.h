// The about screen: the studio picture bounces in and the credits fade in.
#pragma once

#include <SDL.h>

class Config;

int aboutScreen(SDL_Surface* screen, Config* config);
