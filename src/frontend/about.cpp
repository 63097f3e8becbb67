/*
 * Runs the about screen. It starts the credits music once when sound is on, shows black for 600 ms
 * and lets the studio picture fall from the top edge and bounce to rest at the bottom. It then
 * fades in the title, the authors and the thanks, with a pause before each, and waits for input.
 * The bounce moves the picture without redrawing the screen: before each draw it copies the screen
 * area under the picture into a backup surface, and it blits that copy back before the next frame.
 * aboutBounceY and aboutBounceFrames only compute positions, so they need no display.
 */
#include "frontend/about.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/fatal.h"
#include "common/owners.h"
#include "common/text.h"
#include "common/wait.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cmath>
#include <iostream>
#include <string>

namespace {

constexpr double kTimeStep = 0.08;
constexpr double kDamping = -0.6;
constexpr double kBounceEnd = 2.3 * M_PI;

// The last step draws in (66, 198, 198).
constexpr int kFadeSteps = 67;  // colours (i, 3i, 3i) for i = 0 to 66

// A font size, the text's top-left position and the text itself.
struct Credit {
    int size;
    int x;
    int y;
    const char* text;
};

const Credit kTitle[] = {
    {100, 155, 60, "Corrivane"},
    {28, 155, 180, "a Lorvent Entertainment production"},
};
const Credit kAuthors[] = {
    {20, 200, 250, corrivane::kTeamCredit},
};
const Credit kThanks[] = {
    {18, 155, 330, "Thanks to :"},
    {18, 155, 360, " The LorventBBS, Hask Dastrow, Zelko Vrane, Tirra Quellmar,"},
    {18, 155, 390, " Osrik Tolk, Vonni Haldrup, Wenmar, Pellka and Zelko Prenn"},
};

// Draws the group again and again, brightening from black.
template <size_t N>
void fadeIn(SDL_Surface* screen, const Credit (&group)[N])
{
    for (int i = 0; i < kFadeSteps; ++i) {
        SDL_Color colour = {static_cast<Uint8>(i), static_cast<Uint8>(3 * i), static_cast<Uint8>(3 * i), 0};
        for (const Credit& c : group)
            drawText(c.size, corrivane::kFontFile, c.text, screen, c.x, c.y, colour, corrivane::kWhite, 1);
    }
}

// The backup must be the picture's size, since only its contents are blitted back over the
// picture's last place.
void bounce(SDL_Surface* screen, SDL_Surface* picture, SDL_Surface* backup)
{
    SDL_Rect place;
    // The picture is centred across the display. It starts at half height, which is where the
    // first restore blits the still-empty backup.
    place.x = static_cast<Sint16>(screen->w / 2 - picture->w / 2);
    place.y = static_cast<Sint16>(screen->h / 2);
    // SDL ignores a destination rectangle's size, but this rectangle also serves as a source;
    // there the copy is clipped to the backup, that is, to the picture's size.
    place.w = static_cast<Uint16>(screen->w);
    place.h = static_cast<Uint16>(screen->h);

    // A top edge of H puts the picture's bottom on the display's bottom; a 600-pixel display and a
    // 300-pixel picture give H = 300.
    for (int y : corrivane::aboutBounceFrames(static_cast<double>(screen->h - picture->h))) {
        // Put back what the picture covered, keep what lies under its new
        // place, then draw it there.
        SDL_BlitSurface(backup, nullptr, screen, &place);
        place.y = static_cast<Sint16>(y);
        SDL_BlitSurface(screen, &place, backup, nullptr);
        SDL_BlitSurface(picture, nullptr, screen, &place);
        SDL_Flip(screen);
    }
}

}  // namespace

namespace corrivane {

int aboutBounceY(double H, double t)
{
    // With H = 300 and t = 0 the result is 300 - 300 * 1 * 1 = 0, the top edge. With t = 1.6,
    // e^-0.96 is about 0.383 and |cos 1.6| about 0.029, which gives 300 - 3.4 = 296.6, cut to 296.
    return static_cast<int>(H - (H * std::exp(t * kDamping)) * std::fabs(std::cos(t)));
}

std::vector<int> aboutBounceFrames(double H)
{
    std::vector<int> frames;
    double t = 0.0;
    // Index 90 has t = 7.2, still below 2.3 pi (about 7.23). The next value, 7.28, ends the loop.
    do {
        frames.push_back(aboutBounceY(H, t));
        t += kTimeStep;
    } while (t < kBounceEnd);
    return frames;
}

}  // namespace corrivane

int aboutScreen(SDL_Surface* screen, Config* config)
{
    // The credits music ends with the screen, whether it still plays or not.
    MusicPtr music;
    // The music plays once and is not looped.
    if (config->sound) {
        music.reset(Mix_LoadMUS("sounds/CreditsMusic.it"));
        Mix_PlayMusic(music.get(), 0);
    }

    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Flip(screen);
    SDL_Delay(600);

    SurfacePtr picture(IMG_Load("pics/LorventPic.jpg"));
    if (!picture)
        corrivane::fatal(std::cerr, std::string("Error : could not load image tiles : ") + SDL_GetError());
    // The backup takes the picture's flags, size, depth and colour masks, with no alpha mask.
    const SDL_PixelFormat* format = picture->format;
    SurfacePtr backup(SDL_CreateRGBSurface(picture->flags, picture->w, picture->h, format->BitsPerPixel,
                                           format->Rmask, format->Gmask, format->Bmask, 0));
    if (!backup)
        corrivane::fatal(std::cerr,
                         std::string("Error : could not set background backup : ") + SDL_GetError());

    bounce(screen, picture.get(), backup.get());
    SDL_Delay(400);
    fadeIn(screen, kTitle);
    SDL_Delay(400);
    fadeIn(screen, kAuthors);
    SDL_Delay(500);
    fadeIn(screen, kThanks);

    // Whatever was pressed during the show counts now.
    SDL_PumpEvents();
    corrivane::waitForKeyButtonOrClose();
    // Every way out returns 0.
    return 0;
}
