/*
 * Game::finish shows the end screen. It plays the game-over sound when effects are on and draws
 * the finish picture with the reason, the score, the clear bonus and the total. It then waits for
 * input, runs the high score table and halts the sound's channel. say and sayNumber draw with the
 * game's screen and colours; sayNumber formats into the game's numberText buffer.
 */
#include "game/game.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/owners.h"
#include "common/text.h"
#include "common/wait.h"
#include "highscore/highscore.h"

#include <SDL_image.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr int kPictureX = 130;
constexpr int kPictureY = 100;

void say(Game& game, int size, const char* text, int x, int y)
{
    drawText(size, corrivane::kFontFile, text, game.screen, x, y, game.infoColor, game.black, 1);
}

void sayNumber(Game& game, int size, int value, int x, int y)
{
    // The buffer keeps a terminator; a longer number is cut.
    std::snprintf(game.numberText, sizeof game.numberText, "%d", value);
    say(game, size, game.numberText, x, y);
}

}  // namespace

int Game::finish(const char* reason)
{
    // -1 stays when effects are off or the sound fails to start, and SDL_mixer's
    // Mix_HaltChannel(-1) halts every channel.
    int channel = -1;
    if (config->effects) channel = Mix_PlayChannel(-1, gameoverSound, 0);

    SurfacePtr picture(IMG_Load("pics/FinishPic.png"));
    if (!picture) {
        std::cerr << "Error: can not load finish-splash picture" << std::endl;
        // Returns before the bonus is added or the high scores run, and the sound is left playing.
        return -1;
    }
    // A blit uses only the destination's x and y, so the zero size does not matter.
    SDL_Rect place = {kPictureX, kPictureY, 0, 0};
    SDL_BlitSurface(picture.get(), nullptr, screen, &place);

    say(*this, 40, "- GAME FINISHED -", 220, 160);
    say(*this, 20, reason, 310, 200);
    say(*this, 20, "Score                 :", 250, 255);
    say(*this, 20, "Clear bonus      :", 250, 290);
    sayNumber(*this, 20, totalScore, 420, 255);
    sayNumber(*this, 20, clearBonus, 420, 290);
    // The score shown above excludes the bonus; 1200 plus 500 shows 1700 as the total, which the
    // high scores receive.
    totalScore += clearBonus;
    say(*this, 25, "Total score   :", 250, 340);
    sayNumber(*this, 25, totalScore, 420, 340);
    SDL_Flip(screen);

    corrivane::waitForKeyButtonOrClose();

    {
        // The high scores run their whole course inside the constructor.
        auto highscores = std::make_unique<HighscoreTable>(screen, totalScore, nrOfBalls);
    }

    Mix_HaltChannel(channel);
    return 0;
}
