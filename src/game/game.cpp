#include "game/game.h"

Game::Game(int, int, int, SDL_Surface*, Config*) {}
Game::~Game() {}
