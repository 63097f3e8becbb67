/*
 * Shows the main menu over its picture and returns the player's choice. kItems holds each item's
 * text, top edge and result, and both drawing and hit testing through itemAt read from it. Pointer
 * motion colours the item under the pointer. A click on an item shows it in the clicked colour and
 * returns its result. Escape, a close request and a failed wait return Exit.
 */
#include "frontend/menu.h"

#include "common/constants.h"
#include "common/fatal.h"
#include "common/owners.h"
#include "common/text.h"
#include "frontend/version.h"

#include <SDL_image.h>

#include <iostream>
#include <string>

namespace {

struct MenuItem {
    const char* text;
    int y;       // top edge of the text
    int result;  // what choosing it returns
};

constexpr MenuItem kItems[] = {
    {"New game", 250, kMenuNewGame},
    {"Settings", 310, kMenuSettings},
    {"About", 370, kMenuAbout},
    {"Exit", 430, kMenuExit},
};
constexpr int kItemX = 320;
constexpr int kItemSize = 35;

// At rest the items wear the version's red.
constexpr SDL_Color kRestColour = corrivane::kVersionRed;
constexpr SDL_Color kPointedColour = {120, 20, 20, 0};
constexpr SDL_Color kClickedColour = {10, 10, 200, 0};

// The item whose box holds the position: low edges exclusive, high edges
// inclusive; -1 for none.
int itemAt(int x, int y)
{
    // Items span x 300 to 520.
    if (x <= 299 || x > 520) return -1;
    for (int i = 0; i < 4; ++i)
        if (y > kItems[i].y - 6 && y <= kItems[i].y + 40) return i;
    return -1;
}

void drawItem(SDL_Surface* screen, int i, SDL_Color colour)
{
    drawText(kItemSize, corrivane::kFontFile, kItems[i].text, screen, kItemX, kItems[i].y, colour,
             corrivane::kWhite, 1);
}

void drawAllAtRest(SDL_Surface* screen)
{
    for (int i = 0; i < 4; ++i) drawItem(screen, i, kRestColour);
}

}  // namespace

int mainMenu(SDL_Surface* screen)
{
    SurfacePtr picture(IMG_Load("pics/MenuePic.jpg"));
    if (!picture)
        corrivane::fatal(std::cerr, std::string("Error : could not load title image : ") + SDL_GetError());
    SDL_BlitSurface(picture.get(), nullptr, screen, nullptr);
    SDL_Flip(screen);
    drawAllAtRest(screen);
    corrivane::drawVersion(screen);

    SDL_Event event;
    int x = 0;
    int y = 0;
    for (;;) {
        if (SDL_WaitEvent(&event) == 0) return kMenuExit;  // no more input can come
        switch (event.type) {
            case SDL_MOUSEMOTION: {
                SDL_GetMouseState(&x, &y);
                int item = itemAt(x, y);
                // Only the pointed item is redrawn. One left by moving straight onto another, with
                // no motion event outside both, keeps the pointed colour until the pointer leaves
                // every box.
                if (item >= 0)
                    drawItem(screen, item, kPointedColour);
                else
                    drawAllAtRest(screen);
                break;
            }
            case SDL_MOUSEBUTTONDOWN: {
                SDL_GetMouseState(&x, &y);
                int item = itemAt(x, y);
                if (item >= 0) {
                    drawItem(screen, item, kClickedColour);
                    // The clicked colour stays on screen for 70 ms before the caller draws its
                    // next screen.
                    SDL_Delay(70);
                    return kItems[item].result;
                }
                break;
            }
            case SDL_KEYDOWN:
                // Other keys are ignored.
                if (event.key.keysym.sym == SDLK_ESCAPE) return kMenuExit;
                break;
            case SDL_QUIT: return kMenuExit;
            default: break;
        }
    }
}
