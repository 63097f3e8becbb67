/*
 * Draws the ten places under the high-score picture, one row each of place, name, score and
 * "points", shows them with one flip and waits for a key, button or close; without the picture it
 * returns -1.
 */
#include "common/wait.h"
#include "highscore/highscore.h"
#include "highscore/screens.h"
#include "highscore/table.h"

#include <cstdio>

namespace {

constexpr int kTextSize = 20;

}  // namespace

int HighscoreTable::show()
{
    setColours();
    SurfacePtr picture = highscore::putHighscorePicture(screen, 142);
    if (!picture) return -1;

    for (int i = 0; i < highscore::kPlaces; ++i) {
        // Rows stand 27 pixels apart, so the tenth place is drawn at y = 185 + 9 * 27 = 428.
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

    corrivane::waitForKeyButtonOrClose();
    return 0;
}
