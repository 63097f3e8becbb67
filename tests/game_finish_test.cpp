/*
 * Checks the game's finish screen: the picture and eight texts it draws, the wait for input, the
 * clear bonus added to the total, the high-score step that follows, and the playing and halting of
 * sounds. Event scripts are queued before finish runs, and remaining() tells how many events the
 * wait left unread. The recorded calls are filtered to drop screen updates, so the order of
 * sounds, loads, fonts and waits can be compared exactly. A missing finish picture shows the early
 * exit.
 */
#include "game_fixture.h"

using namespace harness;
using namespace gametest;

namespace {

class FinishScreen : public StartedGameTest {
  protected:
    // The game screen with the finish picture and its eight texts over it.
    SDL_Surface* expectedScreen(const char* reason, int score, int bonus)
    {
        SDL_Surface* reference = snapshot(screen);
        SDL_Rect picture = {130, 100, 540, 300};
        // The picture area is expected as one flat kFinishColour rectangle, 540 by 300, at (130,
        // 100).
        SDL_FillRect(reference, &picture,
                     mapped(reference, kFinishColour.r, kFinishColour.g, kFinishColour.b));
        const SDL_Color info = support::kInfoColour;
        const SDL_Color black = {0, 0, 0, 0};
        // Every text is drawn in the info colour on black with the same last argument, whatever
        // its size.
        auto text = [&](int size, const std::string& t, int x, int y) {
            drawText(size, corrivane::kFontFile, t.c_str(), reference, x, y, info, black, 1);
        };
        text(40, "- GAME FINISHED -", 220, 160);
        text(20, reason, 310, 200);
        text(20, "Score                 :", 250, 255);
        text(20, "Clear bonus      :", 250, 290);
        text(20, std::to_string(score), 420, 255);
        text(20, std::to_string(bonus), 420, 290);
        text(25, "Total score   :", 250, 340);
        // The total line shows the sum, for example 1234 + 500 = 1734 in the first case.
        text(25, std::to_string(score + bonus), 420, 340);
        return reference;
    }
};

TEST_F(FinishScreen, ShowsScoreBonusAndTotalThenWaitsAndHandsOverTheTotal)
{
    struct Case {
        const char* reason;
        int score;
        int bonus;
    };
    const Case cases[] = {{"Playfield cleared", 1234, 500}, {"No more connections", 87, 0}};
    for (const Case& c : cases) {
        SDL_Surface* reference = expectedScreen(c.reason, c.score, c.bonus);
        clearCalls();
        game->totalScore = c.score;
        game->clearBonus = c.bonus;
        // Motion, button release, key release and an activation event are each read and ignored;
        // the button press at (10, 10) ends the wait and leaves the key press unread.
        script({motion(400, 300), buttonUp(400, 300), keyUp(SDLK_a), other(SDL_ACTIVEEVENT), button(10, 10),
                key(SDLK_a)});
        EXPECT_EQ(game->finish(c.reason), 0);
        EXPECT_EQ(remaining(), 1u) << "only the button press ends the wait";
        EXPECT_EQ(game->totalScore, c.score + c.bonus);
        EXPECT_TRUE(sameArea(screen, reference, {0, 0, 800, 600})) << c.reason;
        SDL_FreeSurface(reference);

        // The screen, the wait, then the high scores, and only then the halt.
        std::vector<std::string> sequence;
        for (const auto& call : calls())
            if (call.rfind("SDL_UpdateRect", 0) != 0) sequence.push_back(call);
        // Eight font opens, one for each text of expectedScreen, then five SDL_WaitEvent calls for
        // the five events up to and including the button press.
        const std::vector<std::string> screenAndWait = {"Mix_PlayChannel -1 sounds/gameover.wav 0",
                                                        "IMG_Load pics/FinishPic.png",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 40",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 20",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 20",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 20",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 20",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 20",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 25",
                                                        "TTF_OpenFont fonts/FreeSerifBold.ttf 25",
                                                        "SDL_Flip",
                                                        "waitForKeyButtonOrClose",
                                                        "SDL_WaitEvent",
                                                        "SDL_WaitEvent",
                                                        "SDL_WaitEvent",
                                                        "SDL_WaitEvent",
                                                        "SDL_WaitEvent"};
        // At least two calls must follow the wait, so afterWait can be read and is distinct from
        // the final halt.
        ASSERT_GT(sequence.size(), screenAndWait.size() + 1) << c.reason;
        const auto afterWait = sequence.begin() + static_cast<long>(screenAndWait.size());
        EXPECT_EQ(std::vector<std::string>(sequence.begin(), afterWait), screenAndWait) << c.reason;
        EXPECT_EQ(*afterWait, "IMG_Load pics/HighscorePic.png") << "the high scores follow the wait";
        // Only channel 0 is halted, once and as the last call, and afterwards no channel is
        // playing.
        EXPECT_EQ(sequence.back(), "Mix_HaltChannel 0") << c.reason;
        EXPECT_EQ(countCalls("Mix_HaltChannel"), 1u);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
}

TEST_F(FinishScreen, WithEffectsOffNoSoundPlaysAndEveryChannelIsHalted)
{
    config->effects = false;
    script({key(SDLK_a)});
    game->finish("Playfield cleared");
    EXPECT_EQ(countCalls("Mix_PlayChannel"), 0u);
    // With effects off, the game-over sound is never started and the single halt covers every
    // channel with -1.
    EXPECT_EQ(callsStartingWith("Mix_HaltChannel"), std::vector<std::string>{"Mix_HaltChannel -1"});
}

TEST_F(FinishScreen, MissingPictureShowsNothingAndTakesNoHighScore)
{
    // With the picture failing to load, finish returns -1 before drawing, before the wait and
    // before the bonus is added.
    failOn("pics/FinishPic.png");
    SDL_Surface* before = snapshot(screen);
    game->totalScore = 40;
    game->clearBonus = 500;
    script({key(SDLK_a)});
    int result = 0;
    Output o = capture([&] { result = game->finish("Playfield cleared"); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(o.err, support::kFinishPictureMissing);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(remaining(), 1u) << "no wait";
    EXPECT_EQ(game->totalScore, 40);
    EXPECT_EQ(countCalls("Mix_HaltChannel"), 0u) << "the game-over sound plays on";
    EXPECT_TRUE(sameArea(screen, before, {0, 0, 800, 600}));
    SDL_FreeSurface(before);
}

}  // namespace
