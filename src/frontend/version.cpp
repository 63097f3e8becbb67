/*
 * Draws the version label and the version number near the bottom right corner as two separate
 * texts.
 */
#include "frontend/version.h"

#include "common/constants.h"
#include "common/text.h"

namespace corrivane {

void drawVersion(SDL_Surface* screen)
{
    drawText(25, kFontFile, "V. ", screen, 640, 560, kVersionRed, kWhite, 1);
    drawText(25, kFontFile, kVersion, screen, 670, 560, kVersionRed, kWhite, 1);
}

}  // namespace corrivane
