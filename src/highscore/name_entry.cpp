/*
 * Shows the new-highscore screen and reads a name of up to ten letters from key presses until
 * Return, then puts it with the new score into the spare slot after the table's places.
 */
#include "highscore/highscore.h"
#include "highscore/screens.h"
#include "highscore/table.h"

#include <cstdio>

namespace {

constexpr int kTextSize = 30;
constexpr int kMaxLetters = 10;
constexpr int kNameIndent = 7;

}  // namespace

int HighscoreTable::enterName()
{
    setColours();
    SurfacePtr picture = highscore::putHighscorePicture(screen, 140);
    // Without the picture nothing more is drawn and the slot is left as it was.
    if (!picture) return -1;

    drawScreenText(kTextSize, ":: New highscore ::", 250, 200);
    drawScreenText(kTextSize, "Enter your name, dude !", 230, 250);
    drawScreenText(kTextSize, "Points: ", 230, 400);
    std::snprintf(numberText, sizeof numberText, "%d", newScore);
    drawScreenText(kTextSize, numberText, 345, 400);
    drawScreenText(kTextSize, "Name: ", 230, 350);

    // A black rectangle one pixel larger on every side than the grey box frames it.
    SDL_Rect frame{329, 347, 242, 32};
    SDL_FillRect(screen, &frame, 0);
    const SDL_Rect box{330, 348, 240, 30};
    const SDL_Rect textAt = box;
    const Uint32 grey = SDL_MapRGB(screen->format, 156, 153, 156);
    // Empties the box on the surface; shown by the caller's update or flip.
    auto clearBox = [&] {
        SDL_Rect area = box;
        SDL_FillRect(screen, &area, grey);
    };
    auto showEmptyBox = [&] {
        clearBox();
        SDL_Rect area = box;
        SDL_UpdateRects(screen, 1, &area);
    };
    clearBox();
    SDL_Flip(screen);

    char name[kMaxLetters + 1] = "";
    int letters = 0;
    bool done = false;
    // A held key repeats after 300 ms, then every 100 ms.
    SDL_EnableKeyRepeat(300, 100);
    SDL_Event event;
    while (!done) {
        // Without further input the name stands as typed.
        if (SDL_WaitEvent(&event) == 0) break;
        if (event.type != SDL_KEYDOWN) continue;
        SDLKey sym = event.key.keysym.sym;
        if (sym >= SDLK_a && sym <= SDLK_z && letters < kMaxLetters) {
            // SDL's name for a letter key is that letter, so its first character is stored;
            // letters past ten are ignored.
            name[letters++] = SDL_GetKeyName(sym)[0];
            name[letters] = '\0';
            showEmptyBox();
            drawScreenText(kTextSize, name, textAt.x + kNameIndent, textAt.y);
        } else if (sym == SDLK_BACKSPACE && letters > 0) {
            name[--letters] = '\0';
            showEmptyBox();
            // An empty name leaves the box blank.
            if (letters > 0) drawScreenText(kTextSize, name, textAt.x + kNameIndent, textAt.y);
        } else if (sym == SDLK_RETURN) {
            done = true;
        }
    }
    SDL_Flip(screen);
    picture.reset();

    // With no letters typed the name stored is "none".
    highscore::setName(entries[highscore::kPlaces], letters > 0 ? name : "none");
    entries[highscore::kPlaces].score = newScore;
    return 0;
}
