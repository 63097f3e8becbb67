// One game.
#pragma once

#include <SDL.h>

class Config;

// Placeholder until the game lands.
class Game {
  public:
    Game(int nrOfBalls, int width, int height, SDL_Surface* screen, Config* config);
    ~Game();
};
