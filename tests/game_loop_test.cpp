#include "game_fixture.h"

#include "game/board.h"

#include <algorithm>

using namespace harness;
using namespace gametest;

namespace {

constexpr SDL_Rect kTotalField = {550, 20, 80, 40};
constexpr SDL_Rect kLastScoreField = {560, 510, 50, 30};
constexpr SDL_Rect kLastBallsField = {560, 540, 50, 30};
constexpr SDL_Rect kCurrentScoreField = {307, 510, 50, 30};
constexpr SDL_Rect kCurrentBallsField = {307, 540, 50, 30};
constexpr SDL_Rect kTimerField = {285, 20, 80, 40};
constexpr SDL_Color kScoreColour = {50, 50, 150, 0};
constexpr SDL_Color kInfoColour = {51, 204, 204, 0};

class GameLoop : public GameTest {
  protected:
    void expectCurrentFields(const Game& game, int balls)
    {
        EXPECT_EQ(game.currentBalls, balls);
        EXPECT_EQ(game.currentScore, balls * balls);
        expectField(game, kCurrentBallsField, balls, 20, kInfoColour);
        expectField(game, kCurrentScoreField, balls * balls, 20, kInfoColour);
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

bool contains(const std::vector<Cell>& cells, Cell c)
{
    return std::find(cells.begin(), cells.end(), c) != cells.end();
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
    for (SDL_Rect field : {kCurrentScoreField, kCurrentBallsField, kLastScoreField, kLastBallsField})
        expectField(*first, field, 0, 20, kInfoColour);
    for (SDL_Rect field : {kTotalField, kTimerField}) expectField(*first, field, 0, 27, kScoreColour);

    // Background and labels, one flip, then the board cell by cell, then the
    // six fields in their order.
    auto setUp = callsPerEvent()[0];
    auto flip = std::find(setUp.begin(), setUp.end(), "SDL_Flip");
    auto firstCell = std::find(setUp.begin(), setUp.end(), "SDL_UpdateRect 78 65 42 42");
    EXPECT_EQ(countIn(setUp, "SDL_Flip"), 1u);
    EXPECT_LT(flip, firstCell);
    EXPECT_EQ(countIn(std::vector<std::string>(setUp.begin(), flip), "TTF_OpenFont"), 6u) << "the labels";
    std::vector<std::string> fields;
    for (const auto& c : setUp)
        for (SDL_Rect f : {kTotalField, kLastScoreField, kCurrentScoreField, kLastBallsField,
                           kCurrentBallsField, kTimerField})
            if (c == "SDL_UpdateRects 1 " + std::to_string(f.x) + " " + std::to_string(f.y) + " " +
                         std::to_string(f.w) + " " + std::to_string(f.h))
                fields.push_back(c);
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "SDL_UpdateRects 1 550 20 80 40", "SDL_UpdateRects 1 560 510 50 30",
                          "SDL_UpdateRects 1 307 510 50 30", "SDL_UpdateRects 1 560 540 50 30",
                          "SDL_UpdateRects 1 307 540 50 30", "SDL_UpdateRects 1 285 20 80 40"}));

    auto second = play({quit()}, 4);
    EXPECT_EQ(boardOf(*second), boardOf(*first));
    setTime(1234567891);
    auto third = play({quit()}, 4);
    EXPECT_NE(boardOf(*third), boardOf(*first));
}

TEST_F(GameLoop, FirstBallOfTheTopLeftColourIsHighlightedOnlyAfterAnotherValue)
{
    // Deal: the top-left ball in a group, a separate group of its colour and
    // a lone ball of another colour.
    const time_t t = findTime(3, [](const Deal& d) {
        const Cell corner{0, 0};
        return qualifies(d, corner) &&
               found(findCell(d,
                              [&](Cell c) {
                                  return qualifies(d, c) && d.at(c) == d.at(corner) &&
                                         !contains(d.group(corner), c);
                              })) &&
               found(findCell(d, [&](Cell c) { return d.at(c) != d.at(corner) && !qualifies(d, c); }));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell corner{0, 0};
    const Cell separate = findCell(d, [&](Cell c) {
        return qualifies(d, c) && d.at(c) == d.at(corner) && !contains(d.group(corner), c);
    });
    const Cell other = findCell(d, [&](Cell c) { return d.at(c) != d.at(corner) && !qualifies(d, c); });

    for (Cell start : {corner, separate}) {
        clearCalls();
        auto game = play({pointAt(start), pointAt(other), pointAt(start), quit()});
        auto parts = callsPerEvent();
        EXPECT_TRUE(parts[1].empty()) << "the anchor starts on the top-left cell";
        EXPECT_TRUE(parts[2].empty()) << "a lone ball is not highlighted";
        EXPECT_EQ(pushes(parts[3]), d.group(start).size());
        expectScreenShows(d, d.group(start));
        expectCurrentFields(*game, static_cast<int>(d.group(start).size()));
    }
}

TEST_F(GameLoop, SeparateGroupOfTheHighlightedColourChangesNothingButIsWhatAClickRemoves)
{
    const time_t t = findTime(3, [](const Deal& d) {
        for (Cell g : d.allCells()) {
            if (d.at(g) == d.at({0, 0}) || d.group(g).size() < 5) continue;
            if (found(findCell(d, [&](Cell c) {
                    return d.at(c) == d.at(g) && d.group(c).size() == 2 && !contains(d.group(g), c);
                })))
                return true;
        }
        return false;
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell g = findCell(d, [&](Cell c) { return d.at(c) != d.at({0, 0}) && d.group(c).size() >= 5; });
    const Cell pair = findCell(
        d, [&](Cell c) { return d.at(c) == d.at(g) && d.group(c).size() == 2 && !contains(d.group(g), c); });
    ASSERT_TRUE(found(pair));
    const auto group = d.group(g);

    auto game = play({pointAt(g), pointAt(group.back()), pointAt(pair), button(5, 5), quit()});
    auto parts = callsPerEvent();
    EXPECT_EQ(pushes(parts[1]), group.size());
    EXPECT_TRUE(parts[2].empty()) << "moving within the group";
    EXPECT_TRUE(parts[3].empty()) << "moving onto a separate group of the colour";
    EXPECT_EQ(countIn(parts[4], "Mix_PlayChannel -1 sounds/kickoff.wav 0"), 1u);

    EXPECT_EQ(game->lastBalls, 2);
    EXPECT_EQ(game->lastScore, 4);
    EXPECT_EQ(game->totalScore, 4);
    const Deal after = removed(d, pair);
    EXPECT_EQ(boardOf(*game), after.cells);
    expectField(*game, kTotalField, 4, 27, kScoreColour);
    expectField(*game, kLastScoreField, 4, 20, kInfoColour);
    expectField(*game, kLastBallsField, 2, 20, kInfoColour);
    // The cell under the pointer is shown as gravity left it.
    const auto lit = qualifies(after, pair) ? after.group(pair) : std::vector<Cell>{};
    expectScreenShows(after, lit);
    expectCurrentFields(*game, static_cast<int>(lit.size()));
}

TEST_F(GameLoop, MovingAwayFromAHighlightedGroup)
{
    const time_t t = findTime(3, [](const Deal& d) {
        const Cell g = findCell(d, [&](Cell c) { return d.at(c) != d.at({0, 0}) && qualifies(d, c); });
        if (!found(g)) return false;
        return found(findCell(d, [&](Cell c) { return d.at(c) == d.at(g) && !qualifies(d, c); })) &&
               found(findCell(d, [&](Cell c) { return d.at(c) != d.at(g) && !qualifies(d, c); })) &&
               found(findCell(d, [&](Cell c) { return d.at(c) != d.at(g) && qualifies(d, c); }));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell g = findCell(d, [&](Cell c) { return d.at(c) != d.at({0, 0}) && qualifies(d, c); });
    const Cell loneSame = findCell(d, [&](Cell c) { return d.at(c) == d.at(g) && !qualifies(d, c); });
    const Cell loneOther = findCell(d, [&](Cell c) { return d.at(c) != d.at(g) && !qualifies(d, c); });
    const Cell groupOther = findCell(d, [&](Cell c) { return d.at(c) != d.at(g) && qualifies(d, c); });
    const int y = cellY(g.row) + 21;
    const int x = cellX(g.column) + 21;

    struct Case {
        Step to;
        bool cleared;
        std::vector<Cell> lit;
        const char* what;
    };
    const Case cases[] = {
        {pointAt(loneSame), false, d.group(g), "lone ball of the same colour keeps the highlight"},
        {pointAt(loneOther), true, {}, "ball of another colour"},
        {pointAt(groupOther), true, d.group(groupOther), "group of another colour"},
        {motion(708, y), true, {}, "right of the board"},
        {motion(x, 485), true, {}, "below the board"},
        {motion(77, y), true, {}, "left of the board"},
        {motion(x, 64), true, {}, "above the board"},
    };
    for (const Case& c : cases) {
        clearCalls();
        auto game = play({pointAt(g), c.to, quit()});
        auto parts = callsPerEvent();
        if (c.cleared)
            EXPECT_EQ(pushes(parts[2]), 150 + c.lit.size()) << c.what << ": the whole board is redrawn";
        else
            EXPECT_TRUE(parts[2].empty()) << c.what;
        expectScreenShows(d, c.lit.empty() && !c.cleared ? d.group(g) : c.lit);
        expectCurrentFields(*game, static_cast<int>((c.cleared ? c.lit : d.group(g)).size()));
    }
}

TEST_F(GameLoop, BoardEdgesOfThePointer)
{
    setTime(42);
    auto game = play({motion(707, 484), motion(708, 300), motion(400, 485), quit()});
    EXPECT_EQ(game->cursorColumn, 14);
    EXPECT_EQ(game->cursorRow, 9);
    EXPECT_FLOAT_EQ(game->cellY, 420.0f / 42.0f);
    clearCalls();
    game = play({motion(78, 65), motion(77, 300), motion(300, 64), quit()});
    EXPECT_EQ(game->cursorColumn, 0);
    EXPECT_EQ(game->cursorRow, 0);
}

TEST_F(GameLoop, LeavingTheBoardWithAndWithoutAHighlight)
{
    // A lone ball, and groups of its colour and of another colour.
    const time_t t = findTime(3, [](const Deal& d) {
        const Cell lone = findCell(d, [&](Cell c) { return !qualifies(d, c) && d.at(c) != d.at({0, 0}); });
        return found(lone) &&
               found(findCell(d, [&](Cell c) { return d.at(c) == d.at(lone) && qualifies(d, c); }));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell lone = findCell(d, [&](Cell c) { return !qualifies(d, c) && d.at(c) != d.at({0, 0}); });
    const Cell same = findCell(d, [&](Cell c) { return d.at(c) == d.at(lone) && qualifies(d, c); });

    // Without a highlight the anchor stays on the lone ball.
    auto game = play({pointAt(lone), motion(750, 300), pointAt(same), quit()});
    auto parts = callsPerEvent();
    EXPECT_TRUE(parts[2].empty());
    EXPECT_TRUE(parts[3].empty()) << "the group has the anchor's colour";

    // With a highlight the anchor goes: coming back highlights any group.
    const Cell differs = findCell(d, [&](Cell c) { return d.at(c) != d.at(same); });
    clearCalls();
    game = play({pointAt(differs), pointAt(same), motion(750, 300), pointAt(same), quit()});
    parts = callsPerEvent();
    EXPECT_EQ(pushes(parts[3]), 150u);
    EXPECT_EQ(pushes(parts[4]), d.group(same).size());
    expectScreenShows(d, d.group(same));
    expectCurrentFields(*game, static_cast<int>(d.group(same).size()));
}

TEST_F(GameLoop, AClickOffTheBoardRemovesTheGroupLastPointedAt)
{
    const time_t t = findTime(3, [](const Deal& d) {
        return found(findCell(d, [&](Cell c) { return d.at(c) != d.at({0, 0}) && qualifies(d, c); }));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell g = findCell(d, [&](Cell c) { return d.at(c) != d.at({0, 0}) && qualifies(d, c); });
    auto game = play({pointAt(g), motion(750, 300), button(750, 300, SDL_BUTTON_RIGHT), quit()});
    const int n = static_cast<int>(d.group(g).size());
    EXPECT_EQ(game->lastBalls, n);
    EXPECT_EQ(game->totalScore, n * n);
    EXPECT_EQ(boardOf(*game), removed(d, g).cells);
}

TEST_F(GameLoop, RefusedClicksChangeNothingButTheNonoSound)
{
    const time_t t = findTime(3, [](const Deal& d) {
        return found(findCell(d, [&](Cell c) { return !qualifies(d, c); })) &&
               found(findCell(d, [&](Cell c) { return qualifies(d, c); }));
    });
    setTime(t);
    const Deal d = dealFor(t, 3);
    const Cell lone = findCell(d, [&](Cell c) { return !qualifies(d, c); });
    const Cell g = findCell(d, [&](Cell c) { return qualifies(d, c); });
    const Deal after = removed(d, g);
    const Cell empty = findCell(after, [&](Cell c) { return after.at(c) < 0; });

    struct Case {
        std::vector<Step> steps;
        bool effects;
        const char* what;
    };
    const std::vector<Step> emptyClick = {pointAt(g), button(1, 1), pointAt(empty), button(1, 1)};
    const Case cases[] = {
        {{button(cellX(3), cellY(3))}, true, "before any motion over the board"},
        {{motion(750, 300), button(cellX(3), cellY(3))}, true, "after motion off the board only"},
        {{pointAt(lone), button(1, 1)}, true, "on a lone ball"},
        {{pointAt(lone), button(1, 1)}, false, "on a lone ball, effects off"},
        {emptyClick, true, "on an empty cell"},
    };
    for (const Case& c : cases) {
        config->effects = c.effects;
        std::vector<Step> steps = c.steps;
        steps.push_back(quit());
        clearCalls();
        auto game = play(steps);
        auto parts = callsPerEvent();
        const auto& refused = parts[c.steps.size()];
        if (c.effects)
            EXPECT_EQ(refused, std::vector<std::string>{"Mix_PlayChannel -1 sounds/nono.wav 0"}) << c.what;
        else
            EXPECT_TRUE(refused.empty()) << c.what;
        const bool removedOnce = c.steps.size() == 4;
        EXPECT_EQ(boardOf(*game), (removedOnce ? after : d).cells) << c.what;
        EXPECT_EQ(game->lastBalls, removedOnce ? static_cast<int>(d.group(g).size()) : 0) << c.what;
    }
}

TEST_F(GameLoop, AfterARemovalTheCursorCellIsShownAsGravityLeftIt)
{
    // A group whose removal brings another group under the clicked cell.
    Cell clicked{-1, -1};
    const time_t withGroup = findTime(3, [&](const Deal& d) {
        clicked = findCell(d, [&](Cell c) {
            return d.at(c) != d.at({0, 0}) && qualifies(d, c) && qualifies(removed(d, c), c);
        });
        return found(clicked);
    });
    setTime(withGroup);
    Deal d = dealFor(withGroup, 3);
    auto game = play({pointAt(clicked), button(0, 0), quit()});
    Deal after = removed(d, clicked);
    auto parts = callsPerEvent();
    const auto emptyCells = static_cast<size_t>(std::count(after.cells.begin(), after.cells.end(), -1));
    EXPECT_EQ(pushes(parts[2]), 150 - emptyCells + after.group(clicked).size()) << "redraw, then highlight";
    expectScreenShows(after, after.group(clicked));
    expectCurrentFields(*game, static_cast<int>(after.group(clicked).size()));

    // Still marked from before the click: moving onto an empty cell clears.
    const Cell empty = findCell(after, [&](Cell c) { return after.at(c) < 0; });
    clearCalls();
    game = play({pointAt(clicked), button(0, 0), pointAt(empty), quit()});
    parts = callsPerEvent();
    EXPECT_EQ(pushes(parts[3]), 150 - emptyCells);
    expectScreenShows(after);
    expectCurrentFields(*game, 0);

    // A lone ball of colour k brought into the clicked cell, and a group of
    // colour k elsewhere: nothing is highlighted there afterwards, since the
    // anchor (the clicked cell) now holds k.
    Cell other{-1, -1};
    const time_t withLone = findTime(3, [&](const Deal& dd) {
        for (Cell c : dd.allCells()) {
            if (dd.at(c) == dd.at({0, 0}) || !qualifies(dd, c)) continue;
            const Deal a = removed(dd, c);
            if (a.at(c) < 0 || qualifies(a, c)) continue;
            other = findCell(a, [&](Cell o) { return a.at(o) == a.at(c) && qualifies(a, o); });
            if (found(other)) {
                clicked = c;
                return true;
            }
        }
        return false;
    });
    setTime(withLone);
    d = dealFor(withLone, 3);
    clearCalls();
    game = play({pointAt(clicked), button(0, 0), pointAt(other), quit()});
    after = removed(d, clicked);
    parts = callsPerEvent();
    EXPECT_TRUE(parts[3].empty());
    expectScreenShows(after);
    expectCurrentFields(*game, 0);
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
