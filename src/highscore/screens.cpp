/*
 * Holds the drawing both high-score screens share: the splash picture, blitted at the given x and
 * y 75 and handed back so the caller keeps it while the screen shows, and the text colours and
 * text helper.
 */
#include "highscore/screens.h"

#include "common/constants.h"
#include "common/text.h"
#include "highscore/highscore.h"

#include <SDL_image.h>

#include <iostream>

namespace highscore {

SurfacePtr putHighscorePicture(SDL_Surface* screen, Sint16 x)
{
    SurfacePtr picture(IMG_Load("pics/HighscorePic.png"));
    if (!picture) {
        std::cerr << "Error: can not load highscore-splash picture" << std::endl;
        // An empty pointer tells the caller the picture failed.
        return picture;
    }
    SDL_Rect at{x, 75, 0, 0};
    SDL_BlitSurface(picture.get(), nullptr, screen, &at);
    return picture;
}

}  // namespace highscore

void HighscoreTable::setColours()
{
    black.r = 0;
    black.g = 0;
    black.b = 0;
    textColor.r = 0;
    textColor.g = 100;
    textColor.b = 100;
}

int HighscoreTable::drawScreenText(int ptsize, const char* text, int x, int y)
{
    return drawText(ptsize, corrivane::kFontFile, text, screen, x, y, textColor, black, 1);
}
