#include "game/game.h"

#include "common/constants.h"
#include "common/text.h"

#include <cstdio>

namespace {

// A value field: the rectangle wiped before each number, and the number's
// point size. The number stands 5 pixels right of and 3 below the corner.
struct Field {
    Sint16 x;
    Sint16 y;
    Uint16 w;
    Uint16 h;
    int size;
};

constexpr Field kTimerField = {285, 20, 80, 40, 27};
constexpr Field kTotalScoreField = {550, 20, 80, 40, 27};
constexpr Field kCurrentScoreField = {307, 510, 50, 30, 20};
constexpr Field kCurrentBallsField = {307, 540, 50, 30, 20};
constexpr Field kLastScoreField = {560, 510, 50, 30, 20};
constexpr Field kLastBallsField = {560, 540, 50, 30, 20};

// Restores the field from the background, draws the value into it and
// presents the field's rectangle.
int refreshField(Game& game, const Field& field, int value, SDL_Color colour)
{
    SDL_Rect area{field.x, field.y, field.w, field.h};
    SDL_Rect target = area;
    SDL_BlitSurface(game.background, &area, game.screen, &target);
    std::snprintf(game.numberText, sizeof game.numberText, "%d", value);
    drawText(field.size, corrivane::kFontFile, game.numberText, game.screen, field.x + 5, field.y + 3, colour,
             game.black, 1);
    SDL_UpdateRects(game.screen, 1, &area);
    return 0;
}

}  // namespace

void Game::showLabels()
{
    struct Label {
        const char* text;
        int x;
        int y;
        int size;
        SDL_Color colour;
    };
    const Label labels[] = {
        {"Timer : ", 190, 20, 30, scoreColor},          {"Total score : ", 390, 20, 30, scoreColor},
        {"Current score  : ", 150, 510, 23, infoColor}, {"Current balls   : ", 150, 540, 23, infoColor},
        {"Last score  : ", 440, 510, 23, infoColor},    {"Last balls   : ", 440, 540, 23, infoColor},
    };
    for (const Label& label : labels)
        drawText(label.size, corrivane::kFontFile, label.text, screen, label.x, label.y, label.colour, black,
                 1);
}

int Game::showTimer()
{
    // The game has no time limit: the timer always shows 0.
    return refreshField(*this, kTimerField, 0, scoreColor);
}

int Game::showTotalScore()
{
    return refreshField(*this, kTotalScoreField, totalScore, scoreColor);
}

int Game::showCurrentScore()
{
    currentScore = currentBalls * currentBalls;
    return refreshField(*this, kCurrentScoreField, currentScore, infoColor);
}

int Game::showCurrentBalls()
{
    return refreshField(*this, kCurrentBallsField, currentBalls, infoColor);
}

int Game::showLastScore()
{
    return refreshField(*this, kLastScoreField, lastScore, infoColor);
}

int Game::showLastBalls()
{
    return refreshField(*this, kLastBallsField, lastBalls, infoColor);
}
