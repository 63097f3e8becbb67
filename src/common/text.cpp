/*
 * Renders one line of text with SDL_ttf onto a new surface, blits it onto dst with its top-left
 * corner at (x, y) and updates only that rectangle; SurfacePtr frees the rendered surface on every
 * way out.
 */
#include "common/text.h"

#include "common/owners.h"

#include <SDL_ttf.h>

#include <cstdio>

int drawText(int ptsize, const char* fontFile, const char* text, SDL_Surface* dst, int x, int y, SDL_Color fg,
             SDL_Color bg, int solid)
{
    FontPtr font(TTF_OpenFont(fontFile, ptsize));
    if (!font) {
        std::fprintf(stderr, "Couldn't load %d pt font from %s: %s\n", ptsize, fontFile, SDL_GetError());
        return -1;
    }
    TTF_SetFontStyle(font.get(), TTF_STYLE_NORMAL);

    // A nonzero solid picks the unblended rendering; otherwise the text is drawn shaded over bg.
    SurfacePtr rendered(solid != 0 ? TTF_RenderText_Solid(font.get(), text, fg)
                                   : TTF_RenderText_Shaded(font.get(), text, fg, bg));
    if (!rendered) {
        // An empty text has no width and renders to nothing: nothing to show.
        std::fprintf(stderr, "Couldn't blit text to display: %s\n", SDL_GetError());
        return -1;
    }

    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(rendered->w);
    rect.h = static_cast<Uint16>(rendered->h);
    // The blit clips rect to dst, so the update below covers only what was drawn.
    if (SDL_BlitSurface(rendered.get(), nullptr, dst, &rect) < 0) {
        std::fprintf(stderr, "Couldn't blit text to display: %s\n", SDL_GetError());
        return -1;
    }
    SDL_UpdateRects(dst, 1, &rect);
    return 0;
}
