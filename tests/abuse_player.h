// What the abuse tests share: a player who knows the deal and plays a whole
// game to its end through the real screens, and the ways through the menu.
#pragma once

#include "harness.h"
#include "test_support.h"

#include "frontend/app.h"
#include "game/board.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace abuse {

using namespace harness;
using namespace support;

constexpr int kColours = 4;  // the default number of colours
// The greedy player below scores 809 on this deal, ending with no joined
// pair left; with the default table that total takes eighth place.
constexpr time_t kDealTime = 1147;

// A player who takes the largest group each time (the first found, reading
// row by row) until the game ends: the motion onto it and the click.
inline std::vector<Step> playToTheEnd()
{
    using namespace board;
    constexpr int w = kBoardColumns, h = kBoardRows;
    std::vector<int> cells = dealtCells(kDealTime, kColours);
    std::vector<Step> steps;
    while (boardStatus(cells.data(), w, h) == kMovesLeft) {
        std::vector<int> scratch = cells;
        int best = 0, bestRow = 0, bestColumn = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                int v = scratch[r * w + c];
                if (v < 0) continue;
                int size = removeGroup(scratch.data(), w, h, r, c, v);
                if (size > best) best = size, bestRow = r, bestColumn = c;
            }
        const Step onto = pointAtCell(bestRow, bestColumn);
        steps.push_back(onto);
        steps.push_back(button(onto.x, onto.y));
        removeGroup(cells.data(), w, h, bestRow, bestColumn, cells[bestRow * w + bestColumn]);
        settle(cells.data(), w, h);
    }
    return steps;
}

// New game, the whole game, a key for the finish screen, "test" and Return
// for the name entry, a key for the table, Escape in the menu. When the
// score earns no place, the table takes the "t" and the menu ignores the
// rest until Escape.
inline std::vector<Step> wholeGameWithName()
{
    std::vector<Step> steps = {pointAtItem(kNewGameItem), clickOnItem(kNewGameItem)};
    for (const Step& s : playToTheEnd()) steps.push_back(s);
    for (SDLKey k : {SDLK_SPACE, SDLK_t, SDLK_e, SDLK_s, SDLK_t, SDLK_RETURN, SDLK_x, SDLK_ESCAPE})
        steps.push_back(key(k));
    return steps;
}

// Into a screen from the menu and out of it with a key, then out of the
// program with Escape.
inline std::vector<Step> intoAndOut(const MenuItem& item, SDLKey leave)
{
    return {pointAtItem(item), clickOnItem(item), key(leave), key(SDLK_ESCAPE)};
}
inline std::vector<Step> toSettingsAndOut()
{
    return intoAndOut(kSettingsItem, SDLK_ESCAPE);
}
inline std::vector<Step> toAboutAndOut()
{
    return intoAndOut(kAboutItem, SDLK_x);
}
inline std::vector<Step> toGameAndOut()
{
    return intoAndOut(kNewGameItem, SDLK_ESCAPE);
}

// The whole program in a child on the script, as the player starts it.
inline ChildResult runProgram(std::vector<Step> steps)
{
    script(std::move(steps));
    return runInChild([] { std::exit(corrivane::corrivaneMain()); });
}

}  // namespace abuse
