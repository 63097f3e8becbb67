#include "game_fixture.h"

#include "game/board.h"

#include <algorithm>

using namespace harness;
using namespace gametest;

namespace {

using support::fieldUpdate;
using support::kCurrentBallsField;
using support::kCurrentScoreField;
using support::kLastBallsField;
using support::kLastScoreField;
using support::kTimerField;
using support::kTotalScoreField;
using support::ValueField;

class GameLoop : public GameTest {
  protected:
    void expectCurrentFields(const Game& game, int balls)
    {
        EXPECT_EQ(game.currentBalls, balls);
        EXPECT_EQ(game.currentScore, balls * balls);
        expectField(game, kCurrentBallsField, balls);
        expectField(game, kCurrentScoreField, balls * balls);
    }
};

bool qualifies(const Deal& d, Cell c)
{
    return d.inside(c) && d.at(c) >= 0 && d.group(c).size() >= 2;
}

// The deal after a click on the cell: the group removed, balls settled.
Deal removed(Deal d, Cell c)
{
    board::removeGroup(d.cells.data(), d.width, d.height, c.row, c.column, d.at(c));
    board::settle(d.cells.data(), d.width, d.height);
    return d;
}

// The first cell that satisfies the predicate, or {-1, -1}.
template <typename Predicate>
Cell findCell(const Deal& d, Predicate wanted)
{
    for (Cell c : d.allCells())
        if (wanted(c)) return c;
    return {-1, -1};
}

bool found(Cell c)
{
    return c.row >= 0;
}

// Pictures pushed one by one: the balls of a board redraw and the highlight.
size_t pushes(const std::vector<std::string>& part)
{
    return countIn(part, "SDL_UpdateRect ");
}

std::vector<int> boardOf(const Game& game)
{
    return std::vector<int>(game.board, game.board + game.width * game.height);
}

TEST_F(GameLoop, GamesStartedInTheSameSecondGetTheSameDealAndAFreshScreen)
{
    setTime(1234567890);
    auto first = play({quit()}, 4);
    EXPECT_EQ(boardOf(*first), dealFor(1234567890, 4).cells);
    expectScreenShows(dealFor(1234567890, 4));
    for (const ValueField& field : {kCurrentScoreField, kCurrentBallsField, kLastScoreField, kLastBallsField,
                                    kTotalScoreField, kTimerField})
        expectField(*first, field, 0);

    // Background and labels, one flip, then the board cell by cell, then the
    // six fields in their order.
    auto setUp = callsPerEvent()[0];
    auto flip = std::find(setUp.begin(), setUp.end(), "SDL_Flip");
    auto firstCell = std::find(setUp.begin(), setUp.end(), "SDL_UpdateRect 78 65 42 42");
    EXPECT_EQ(countIn(setUp, "SDL_Flip"), 1u);
    EXPECT_LT(flip, firstCell);
    EXPECT_EQ(countIn(std::vector<std::string>(setUp.begin(), flip), "TTF_OpenFont"), 6u) << "the labels";
    const std::vector<std::string> inOrder = {fieldUpdate(kTotalScoreField),   fieldUpdate(kLastScoreField),
                                              fieldUpdate(kCurrentScoreField), fieldUpdate(kLastBallsField),
                                              fieldUpdate(kCurrentBallsField), fieldUpdate(kTimerField)};
    std::vector<std::string> fields;
    for (const auto& c : setUp)
        if (std::find(inOrder.begin(), inOrder.end(), c) != inOrder.end()) fields.push_back(c);
    EXPECT_EQ(fields, inOrder);

    auto second = play({quit()}, 4);
    EXPECT_EQ(boardOf(*second), boardOf(*first));
    setTime(1234567891);
    auto third = play({quit()}, 4);
    EXPECT_NE(boardOf(*third), boardOf(*first));
}

// The rule of the pointer is tested on its own (game_pointer_test.cpp); these
// show that the loop asks it and draws what it says: a highlight, a highlight
// taken away with the whole board redrawn, both in one event, a highlight
// drawn again on a fresh copy of the board, and the current fields with each.
TEST_F(GameLoop, PointerMotionsAreDrawnAsTheRuleSays)
{
    // The top-left ball in a group, and groups of both other colours.
    auto groupOf = [](const Deal& d, int colour) {
        return findCell(d, [&](Cell c) { return d.at(c) == colour && qualifies(d, c); });
    };
    const time_t t = findTime(3, [&](const Deal& d) {
        const int k = d.at({0, 0});
        return qualifies(d, {0, 0}) && found(groupOf(d, (k + 1) % 3)) && found(groupOf(d, (k + 2) % 3));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell g = groupOf(d, (d.at({0, 0}) + 1) % 3);
    const Cell h = groupOf(d, (d.at({0, 0}) + 2) % 3);
    const std::vector<Step> path = {pointAt({0, 0}), pointAt(g), pointAt(h), motion(750, 300), pointAt(h)};

    struct Case {
        size_t events;
        size_t pushes;  // of the last event
        std::vector<Cell> lit;
        const char* what;
    };
    const Case cases[] = {
        {1, 0, {}, "the anchor starts on the top-left cell"},
        {2, d.group(g).size(), d.group(g), "a group highlighted"},
        {3, 150 + d.group(h).size(), d.group(h), "taken away, then another highlighted"},
        {4, 150, {}, "taken away when the pointer leaves the board"},
        {5, d.group(h).size(), d.group(h), "highlighted again"},
    };
    for (const Case& c : cases) {
        clearCalls();
        std::vector<Step> steps(path.begin(), path.begin() + static_cast<long>(c.events));
        steps.push_back(quit());
        auto game = play(steps);
        EXPECT_EQ(pushes(callsPerEvent()[c.events]), c.pushes) << c.what;
        expectScreenShows(d, c.lit);
        expectCurrentFields(*game, static_cast<int>(c.lit.size()));
    }
}

// A click removes the group at the cursor cell wherever the click is, scores
// it, plays the kickoff sound and redraws the board; then the cursor cell is
// shown as the rule says, and the pointer's state is what it was before.
TEST_F(GameLoop, ClicksRemoveScoreAndShowWhatTheRuleSays)
{
    // c: a group whose removal brings another group into c; z: then a group
    // whose removal leaves nothing that qualifies in z; the game goes on.
    Cell c{-1, -1};
    Cell z{-1, -1};
    const time_t t = findTime(3, [&](const Deal& d) {
        for (Cell candidate : d.allCells()) {
            if (d.at(candidate) == d.at({0, 0}) || !qualifies(d, candidate)) continue;
            const Deal a = removed(d, candidate);
            if (!qualifies(a, candidate)) continue;
            z = findCell(a, [&](Cell o) {
                if (!qualifies(a, o)) return false;
                const Deal b = removed(a, o);
                return !qualifies(b, o) &&
                       board::boardStatus(b.cells.data(), b.width, b.height) == board::kMovesLeft;
            });
            if (found(z)) {
                c = candidate;
                return true;
            }
        }
        return false;
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Deal a = removed(d, c);
    const Deal b = removed(a, z);
    const int n1 = static_cast<int>(d.group(c).size());
    const int n2 = static_cast<int>(a.group(z).size());
    auto empties = [](const Deal& x) {
        return static_cast<size_t>(std::count(x.cells.begin(), x.cells.end(), -1));
    };
    const Step click = button(750, 300, SDL_BUTTON_RIGHT);

    // The cursor cell stays when the pointer leaves the board; what gravity
    // brought into it is highlighted at once.
    auto game = play({pointAt(c), motion(750, 300), click, quit()});
    auto parts = callsPerEvent();
    EXPECT_EQ(countIn(parts[3], "Mix_PlayChannel -1 sounds/kickoff.wav 0"), 1u);
    EXPECT_EQ(pushes(parts[3]), 150 - empties(a) + a.group(c).size()) << "redraw, then highlight";
    EXPECT_EQ(boardOf(*game), a.cells);
    EXPECT_EQ(game->lastBalls, n1);
    EXPECT_EQ(game->lastScore, n1 * n1);
    EXPECT_EQ(game->totalScore, n1 * n1);
    expectField(*game, kTotalScoreField, n1 * n1);
    expectField(*game, kLastScoreField, n1 * n1);
    expectField(*game, kLastBallsField, n1);
    expectScreenShows(a, a.group(c));
    expectCurrentFields(*game, static_cast<int>(a.group(c).size()));

    // Still marked from before the click: moving onto an empty cell clears.
    clearCalls();
    game = play({pointAt(c), click, pointAt(findCell(a, [&](Cell e) { return a.at(e) < 0; })), quit()});
    EXPECT_EQ(pushes(callsPerEvent()[3]), 150 - empties(a));
    expectScreenShows(a);
    expectCurrentFields(*game, 0);

    // Nothing that qualifies in the cursor cell after a second removal: both
    // current fields 0, no highlight; the total is the sum of both.
    clearCalls();
    game = play({pointAt(c), click, pointAt(z), click, quit()});
    EXPECT_EQ(pushes(callsPerEvent()[4]), 150 - empties(b)) << "the redraw only";
    EXPECT_EQ(boardOf(*game), b.cells);
    EXPECT_EQ(game->lastBalls, n2);
    EXPECT_EQ(game->lastScore, n2 * n2);
    EXPECT_EQ(game->totalScore, n1 * n1 + n2 * n2);
    expectField(*game, kTotalScoreField, n1 * n1 + n2 * n2);
    expectScreenShows(b);
    expectCurrentFields(*game, 0);
}

TEST_F(GameLoop, BoardEdgesOfThePointer)
{
    using namespace support;
    setTime(42);
    // The last pixel of the board, then just right of it and just below it.
    auto game = play({motion(kBoardRight, kBoardBottom), motion(kBoardRight + 1, 300),
                      motion(400, kBoardBottom + 1), quit()});
    EXPECT_EQ(game->cursorColumn, 14);
    EXPECT_EQ(game->cursorRow, 9);
    EXPECT_FLOAT_EQ(game->cellY, 420.0f / 42.0f);
    clearCalls();
    // The first pixel, then just left of it and just above it.
    game = play(
        {motion(kBoardLeft, kBoardTop), motion(kBoardLeft - 1, 300), motion(300, kBoardTop - 1), quit()});
    EXPECT_EQ(game->cursorColumn, 0);
    EXPECT_EQ(game->cursorRow, 0);
}

TEST_F(GameLoop, ARefusedClickPlaysTheNonoSoundWithEffectsOnAndChangesNothing)
{
    setTime(7);
    for (bool effects : {true, false}) {
        config->effects = effects;
        clearCalls();
        auto game = play({button(cellX(3), cellY(3)), quit()});
        const auto refused = callsPerEvent()[1];
        if (effects)
            EXPECT_EQ(refused, std::vector<std::string>{"Mix_PlayChannel -1 sounds/nono.wav 0"});
        else
            EXPECT_TRUE(refused.empty());
        EXPECT_EQ(boardOf(*game), dealFor(7, 3).cells);
        EXPECT_EQ(game->lastBalls, 0);
    }
}

class GameEnd : public GameLoop {
  protected:
    // A game on a board of width by 1 whose deal starts with the given row.
    std::unique_ptr<Game> playRow(const std::vector<int>& pattern, std::vector<Step> steps)
    {
        const int width = static_cast<int>(pattern.size());
        const time_t t = findTime(
            3,
            [&](const Deal& d) {
                for (int i = 0; i < width; ++i)
                    if ((pattern[i] == pattern[0]) != (d.cells[i] == d.cells[0])) return false;
                return true;
            },
            width, 1);
        setTime(t);
        clearCalls();
        return play(std::move(steps), 3, width, 1);
    }
};

TEST_F(GameEnd, NoMoreConnectionsAndPlayfieldCleared)
{
    auto game = playRow({0, 0, 1}, {pointAt({0, 0}), button(0, 0), key(SDLK_SPACE), motion(1, 1)});
    EXPECT_EQ(remaining(), 1u) << "the game ended after the finish screen";
    EXPECT_EQ(countCalls("IMG_Load pics/FinishPic.png"), 1u);
    EXPECT_EQ(game->clearBonus, 0);
    EXPECT_EQ(game->totalScore, 4);

    game = playRow({0, 0}, {pointAt({0, 1}), button(0, 0), key(SDLK_SPACE), motion(1, 1)});
    EXPECT_EQ(remaining(), 1u);
    EXPECT_EQ(countCalls("IMG_Load pics/FinishPic.png"), 1u);
    EXPECT_EQ(game->clearBonus, 500);
    EXPECT_EQ(game->totalScore, 504);
    EXPECT_EQ(boardOf(*game), (std::vector<int>{-1, -1}));
}

TEST_F(GameEnd, EveryMouseButtonClicks)
{
    for (int which :
         {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        auto game =
            playRow({0, 0}, {pointAt({0, 0}), button(0, 0, static_cast<Uint8>(which)), key(SDLK_SPACE)});
        EXPECT_EQ(game->totalScore, 504) << which;
    }
}

TEST_F(GameEnd, ADealWithoutPairsOnlyEndsWithEscape)
{
    auto game =
        playRow({0, 1}, {pointAt({0, 0}), button(0, 0), pointAt({0, 1}), button(0, 0), key(SDLK_ESCAPE)});
    EXPECT_EQ(countCalls("Mix_PlayChannel -1 sounds/nono.wav 0"), 2u);
    EXPECT_EQ(countCalls("IMG_Load pics/FinishPic.png"), 0u);
    EXPECT_EQ(game->totalScore, 0);
}

TEST_F(GameLoop, EscapeCloseRequestAndFailedWaitLeaveAtOnce)
{
    setTime(7);
    for (Step leave : {key(SDLK_ESCAPE), quit(), waitFailure()}) {
        clearCalls();
        auto game = play({pointAt({2, 2}), button(0, 0), leave, pointAt({3, 3}), key(SDLK_ESCAPE)});
        EXPECT_EQ(remaining(), 2u);
        EXPECT_EQ(countCalls("IMG_Load pics/FinishPic.png"), 0u);
        EXPECT_TRUE(callsPerEvent()[3].empty());
    }
}

TEST_F(GameLoop, OtherKeysAndReleasesDoNothing)
{
    setTime(7);
    auto game = play({key(SDLK_a), key(SDLK_RETURN), keyUp(SDLK_ESCAPE), buttonUp(cellX(1), cellY(1)),
                      other(SDL_ACTIVEEVENT), quit()});
    auto parts = callsPerEvent();
    ASSERT_EQ(parts.size(), 7u);
    for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(parts[i].empty()) << i;
    EXPECT_EQ(boardOf(*game), dealFor(7, 3).cells);
}

}  // namespace
