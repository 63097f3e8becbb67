// The one routine that puts text on a surface.
#pragma once

#include <SDL.h>

// Draws one line of text with its top-left corner at (x, y) and updates that
// rectangle of dst. The font is opened and closed on every call. Returns 0,
// or -1 when the font cannot be opened, the text renders to nothing or the
// blit fails (each with a message on stderr).
int drawText(int ptsize, const char* fontFile, const char* text, SDL_Surface* dst, int x, int y, SDL_Color fg,
             SDL_Color bg, int solid);
