#include "highscore/highscore.h"
#include "highscore/screens.h"
#include "highscore/table.h"

#include <cstdio>

namespace {

constexpr int kTextSize = 20;

bool endsTheTable(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT;
}

}  // namespace

int HighscoreTable::show()
{
    setColours();
    SurfacePtr picture = putHighscorePicture(screen, 142);
    if (!picture) return -1;

    for (int i = 0; i < kPlaces; ++i) {
        int y = 185 + 27 * i;
        std::snprintf(numberText, sizeof numberText, "%d", i + 1);
        drawScreenText(kTextSize, numberText, 200, y);
        std::snprintf(numberText, sizeof numberText, "%d", entries[i].score);
        // A name lost from a hand-edited file leaves its place blank.
        if (entries[i].name[0] != '\0') drawScreenText(kTextSize, entries[i].name, 260, y);
        drawScreenText(kTextSize, numberText, 430, y);
        drawScreenText(kTextSize, "points", 490, y);
    }
    SDL_Flip(screen);

    SDL_Event event;
    // Without further input there is nothing left to wait for.
    while (SDL_WaitEvent(&event) != 0 && !endsTheTable(event)) {
    }
    return 0;
}
