/*
 * Runs Config's settings screen. setupScreen loads the menu picture as the config's background and
 * draws a framed panel, the title, one labelled row per kRows entry and an okay button. It then
 * handles events until okay, Escape, a close request or a failed wait, and saves the config after
 * any of them. Each row's Field decides how isSelected compares an option with the config when the
 * rows are drawn, and how store writes a clicked option into the config at once.
 */
#include "common/config.h"
#include "common/constants.h"
#include "common/fatal.h"
#include "common/owners.h"
#include "common/text.h"
#include "frontend/version.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr SDL_Color kSelectedColour = {255, 0, 0, 0};
constexpr SDL_Color kOptionColour = {51, 204, 204, 0};

constexpr int kLabelX = 200;
constexpr int kLabelSize = 23;
constexpr int kOptionSize = 19;
constexpr int kOkayX = 520;
constexpr int kOkayY = 440;
constexpr Uint32 kFlashMs = 200;

enum class Field { BallScheme, BonusTime, NrOfBalls, Effects, Sound };

struct Option {
    int x;
    const char* text;
    int value;  // the number or switch it stores; the set name is its text
};

struct Row {
    const char* label;
    int y;
    Field field;
    // The number of option slots the row uses; the unused slots stay zeroed and are never read.
    int count;
    Option options[4];
};

// The ball theme options carry the value 0, which nothing reads; store copies their text instead.
const Row kRows[] = {
    {"Ball theme ",
     300,
     Field::BallScheme,
     4,
     {{330, "clear", 0}, {400, "shiny", 0}, {470, "woody", 0}, {540, "smiley", 0}}},
    {"Bonustime ",
     340,
     Field::BonusTime,
     4,
     {{330, "500 sec", 500}, {400, "200 sec", 200}, {470, "100 sec", 100}, {540, "50 sec", 50}}},
    {"Nr of balls ",
     380,
     Field::NrOfBalls,
     3,
     {{330, "3 balls", 3}, {400, "4 balls", 4}, {470, "5 balls", 5}}},
    {"FX ", 420, Field::Effects, 2, {{330, "on", 1}, {400, "off", 0}}},
    {"Music ", 460, Field::Sound, 2, {{330, "on", 1}, {400, "off", 0}}},
};

// Low edges exclusive, high edges inclusive.
bool inBox(int x, int y, int lowX, int lowY, int highX, int highY)
{
    return x > lowX && x <= highX && y > lowY && y <= highY;
}

bool onOkay(int x, int y)
{
    // Covers x 520 to 620 and y 440 to 470, the same pixels as the 101 by 31 button drawn at (520,
    // 440).
    return inBox(x, y, kOkayX - 1, kOkayY - 1, 620, 470);
}

bool onOption(int x, int y, const Row& row, const Option& option)
{
    // An option's box runs 60 pixels right of its x and 30 pixels below the row's y. Shiny at 400
    // covers x 400 to 460, so x 465 hits nothing. Rows are 40 apart, so boxes of different rows
    // never overlap.
    return inBox(x, y, option.x - 1, row.y - 1, option.x + 60, row.y + 30);
}

// Whether the option shows as selected for the record as it stands. A set
// name counts when the record's name begins with it.
bool isSelected(const Config& config, Field field, const Option& option)
{
    switch (field) {
        case Field::BallScheme:
            return std::strncmp(config.ballScheme, option.text, std::strlen(option.text)) == 0;
        case Field::BonusTime: return config.bonusTime == option.value;
        case Field::NrOfBalls: return config.nrOfBalls == option.value;
        case Field::Effects: return config.effects == (option.value != 0);
        case Field::Sound: return config.sound == (option.value != 0);
    }
    return false;
}

void store(Config& config, Field field, const Option& option)
{
    switch (field) {
        case Field::BallScheme:
            // At most the field's size less one is copied, and the name always ends with a
            // terminator.
            std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s", option.text);
            break;
        case Field::BonusTime: config.bonusTime = option.value; break;
        case Field::NrOfBalls: config.nrOfBalls = option.value; break;
        case Field::Effects: config.effects = option.value != 0; break;
        case Field::Sound: config.sound = option.value != 0; break;
    }
}

}  // namespace

int Config::setupScreen()
{
    SDL_Surface* fresh = IMG_Load("pics/MenuePic.jpg");
    SurfacePtr okay(IMG_Load("pics/okay.png"));
    SurfacePtr okayInverse(IMG_Load("pics/okay-inverse.png"));
    // Only the background is required; without an okay picture its button is simply not drawn. The
    // config owns background, so an earlier one is freed before the new one takes its place.
    if (fresh == nullptr) corrivane::fatal(std::cerr, "Error: can not load background picture");
    if (background != nullptr) SDL_FreeSurface(background);
    background = fresh;

    SDL_BlitSurface(background, nullptr, screen, nullptr);
    bgColor = {0, 0, 0, 0};
    optionColor = kOptionColour;
    corrivane::drawVersion(screen);

    // A rectangle one pixel larger on each side, filled before the panel, leaves a one-pixel
    // border of pixel value 0.
    SDL_Rect frame{149, 199, 502, 302};
    SDL_FillRect(screen, &frame, 0);
    SDL_Rect panel{150, 200, 500, 300};
    SDL_FillRect(screen, &panel, SDL_MapRGB(screen->format, 0, 100, 255));

    // Without pictures the flash shows the okay hit box.
    SDL_Rect okayRect{kOkayX, kOkayY, 101, 31};
    if (okay) SDL_BlitSurface(okay.get(), nullptr, screen, &okayRect);
    SDL_Flip(screen);

    drawText(35, corrivane::kFontFile, " Setup ", screen, 350, 220, corrivane::kWhite, bgColor, 1);
    // With no option given, the config decides which option is red. With one given, exactly that
    // option, matched by address, is red. A click passes its option because the row is drawn
    // before store changes the config.
    auto drawOptions = [&](const Row& row, const Option* selected) {
        for (int i = 0; i < row.count; ++i) {
            const Option& o = row.options[i];
            bool on = selected != nullptr ? &o == selected : isSelected(*this, row.field, o);
            drawText(kOptionSize, corrivane::kFontFile, o.text, screen, o.x, row.y,
                     on ? kSelectedColour : optionColor, bgColor, 1);
        }
    };
    for (const Row& row : kRows) {
        drawText(kLabelSize, corrivane::kFontFile, row.label, screen, kLabelX, row.y, corrivane::kWhite,
                 bgColor, 1);
        drawOptions(row, nullptr);
    }

    // Shows the inverse okay picture, updates only its rectangle and pauses 200 ms. It runs before
    // leaving by okay or Escape but not on a close request.
    auto flash = [&] {
        if (okayInverse) SDL_BlitSurface(okayInverse.get(), nullptr, screen, &okayRect);
        SDL_UpdateRects(screen, 1, &okayRect);
        SDL_Delay(kFlashMs);
    };

    SDL_Event event;
    bool leave = false;
    while (!leave) {
        // A failed wait means no more input can come: leave as on a close request.
        if (SDL_WaitEvent(&event) == 0) break;
        switch (event.type) {
            case SDL_QUIT: leave = true; break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) {
                    flash();
                    leave = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN: {
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                // Okay is tested before the options. This break ends only the switch; leave ends
                // the loop.
                if (onOkay(x, y)) {
                    flash();
                    leave = true;
                    break;
                }
                // Every row is tried, but since the boxes never overlap, one click selects at most
                // one option.
                for (const Row& row : kRows)
                    for (int i = 0; i < row.count; ++i)
                        if (onOption(x, y, row, row.options[i])) {
                            drawOptions(row, &row.options[i]);
                            store(*this, row.field, row.options[i]);
                        }
                break;
            }
            default: break;
        }
    }
    // Reached after every way out, so even a close request keeps the options already clicked.
    save();
    return 0;
}
