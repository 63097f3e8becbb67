// The main menu.
#pragma once

#include <SDL.h>

// What the menu returns.
enum MenuChoice { kMenuExit = 0, kMenuNewGame = 1, kMenuSettings = 2, kMenuAbout = 3 };

// Shows the menu and returns the chosen item; Escape and a close request
// choose Exit.
int mainMenu(SDL_Surface* screen);
