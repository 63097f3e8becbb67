// The pointer and highlight rule on small hand-made boards: each case walks a
// pointer path over a board and lists what the screen is asked for after
// every event. Clicks that remove apply the board rules in between, as the
// game loop does.
#include "game/board.h"
#include "game/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using board::Cell;

// A board written row by row: a digit is a ball of that colour, '.' an
// empty cell.
struct Board {
    int width = 0;
    int height = 0;
    std::vector<int> cells;
};

Board parse(const std::vector<std::string>& rows)
{
    Board b;
    b.height = static_cast<int>(rows.size());
    b.width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows)
        for (char c : row) b.cells.push_back(c == '.' ? board::kEmpty : c - '0');
    return b;
}

// One event of a path: a motion onto a cell, a motion off the board, a click.
struct Event {
    enum Kind { kMotion, kClick } kind;
    Cell cell;
};

Event to(int row, int column)
{
    return {Event::kMotion, {row, column}};
}
// Off the board on each side, as the loop passes it: no cell. Cells beyond
// the edges count the same.
const Event kOff = {Event::kMotion, board::kNoCell};
const Event kOffRight = {Event::kMotion, {0, 99}};
const Event kOffBelow = {Event::kMotion, {99, 0}};
const Event kClick = {Event::kClick, board::kNoCell};

// What a redraw asks for: "clear" (the highlight taken away), "zero" (the
// current fields set to 0), "light r,c" (the group at r,c highlighted), in
// their order; "" for nothing.
std::string describe(const board::Redraw& r)
{
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (r.clearHighlight) add("clear");
    if (r.clearCurrent) add("zero");
    if (r.highlight != board::kNoCell)
        add("light " + std::to_string(r.highlight.row) + "," + std::to_string(r.highlight.column));
    return text;
}

// Walks the path and says what each event asks of the screen. A click says
// "refused", or "remove n at r,c; " and what the board then shows.
std::vector<std::string> walk(Board b, const std::vector<Event>& path)
{
    std::vector<std::string> seen;
    board::Pointer pointer;
    for (const Event& e : path) {
        if (e.kind == Event::kMotion) {
            const board::Motion m = board::pointerMoved(b.cells.data(), b.width, b.height, pointer, e.cell);
            pointer = m.pointer;
            seen.push_back(describe(m.redraw));
            continue;
        }
        if (!board::clickRemoves(b.cells.data(), b.width, b.height, pointer)) {
            seen.push_back("refused");
            continue;
        }
        const Cell c = pointer.cursor;
        const int n = board::removeGroup(b.cells.data(), b.width, b.height, c.row, c.column,
                                         b.cells[static_cast<size_t>(c.row * b.width + c.column)]);
        board::settle(b.cells.data(), b.width, b.height);
        EXPECT_EQ(board::boardStatus(b.cells.data(), b.width, b.height), board::kMovesLeft);
        seen.push_back("remove " + std::to_string(n) + " at " + std::to_string(c.row) + "," +
                       std::to_string(c.column) + "; " +
                       describe(board::afterRemoval(b.cells.data(), b.width, b.height, pointer)));
    }
    return seen;
}

struct Case {
    const char* what;
    std::vector<std::string> board;
    std::vector<Event> path;
    std::vector<std::string> expected;
};

// The top-left 0 and its neighbour, a separate pair of 0 at the bottom right, lone
// balls of other colours.
const std::vector<std::string> kCorner = {
    "0012",
    "2100",
};

// Around a group of 0 at (0,1): a lone 0 at (0,5), a group of 1 at (1,1), a
// lone 1 at (0,3), an empty cell at (1,4); the top-left pair is of a third
// colour.
const std::vector<std::string> kAround = {
    "200120",
    "2112.2",
};

// A row of three 1, a separate pair of 1 at the bottom, a wall of 2 between.
const std::vector<std::string> kSeparate = {
    "2111",
    "2222",
    "0011",
};

// Removing the pair of 0 at the bottom left brings the lone 2 above it into
// its place, beside a pair of 2 on the right.
const std::vector<std::string> kBroughtIn = {
    "2.2",
    "0.2",
    "011",
};

const Case kCases[] = {
    {"at the start the anchor is the top-left cell: its colour is not highlighted until another value",
     kCorner,
     {to(0, 0), to(0, 1), to(0, 2), to(0, 0)},
     {"", "", "", "light 0,0"}},
    {"a separate group of the top-left colour too",
     kCorner,
     {to(1, 2), to(1, 1), to(1, 3)},
     {"", "", "light 1,3"}},
    {"a lone ball is never highlighted, a group of another value is",
     kAround,
     {to(0, 3), to(0, 1)},
     {"", "light 0,1"}},
    {"onto a lone ball of the highlighted colour: the highlight stays, until another value",
     kAround,
     {to(0, 1), to(0, 5), to(0, 3)},
     {"light 0,1", "", "clear"}},
    {"onto a group of another colour: cleared and highlighted in one event",
     kAround,
     {to(0, 1), to(1, 2)},
     {"light 0,1", "clear, light 1,2"}},
    {"onto an empty cell: cleared", kAround, {to(0, 1), to(1, 4)}, {"light 0,1", "clear"}},
    {"off the board on any side: cleared, and any group is highlighted again on return",
     kAround,
     {to(0, 1), kOff, to(0, 2), kOffRight, to(1, 1), kOffBelow, to(0, 1)},
     {"light 0,1", "clear", "light 0,2", "clear", "light 1,1", "clear", "light 0,1"}},
    {"leaving without a highlight keeps the anchor: a group of its value is not highlighted",
     kAround,
     {kOff, to(0, 3), kOff, to(1, 1), to(0, 1)},
     {"", "", "", "", "light 0,1"}},
    {"within a group and onto a separate group of its colour nothing changes; a click removes the one "
     "under the cursor, and what gravity brings there is highlighted",
     kSeparate,
     {to(0, 1), to(0, 3), to(2, 3), kClick},
     {"light 0,1", "", "", "remove 2 at 2,3; light 2,3"}},
    {"after a click the highlight is still marked: the next other value clears it",
     kSeparate,
     {to(0, 1), to(2, 3), kClick, to(0, 3), to(1, 3)},
     {"light 0,1", "", "remove 2 at 2,3; light 2,3", "clear", "light 1,3"}},
    {"a click acts on the cursor cell even after the pointer left the board; nothing qualifies there now",
     kAround,
     {to(0, 1), kOff, kClick},
     {"light 0,1", "clear", "remove 2 at 0,1; zero"}},
    {"after leaving the board the cursor cell is still what a removal shows",
     kSeparate,
     {to(2, 3), kOff, kClick},
     {"light 2,3", "clear", "remove 2 at 2,3; light 2,3"}},
    {"refused: before any motion, after a motion off the board only, on a lone ball, on an empty cell",
     kAround,
     {kClick, kOff, kClick, to(0, 3), kClick, to(1, 4), kClick},
     {"refused", "", "refused", "", "refused", "", "refused"}},
    {"an empty cell beside an empty cell is neither highlighted nor removed",
     kSeparate,
     {to(2, 3), kClick, to(1, 2), to(0, 3), kClick},
     {"light 2,3", "remove 2 at 2,3; light 2,3", "clear, light 1,2", "clear", "refused"}},
    {"a lone ball brought into the clicked cell is the anchor's value now: a group of it is not highlighted",
     kBroughtIn,
     {to(2, 0), kClick, to(0, 2), to(2, 1)},
     {"light 2,0", "remove 2 at 2,0; zero", "", "clear, light 2,1"}},
};

TEST(PointerRule, PathsOverSmallBoards)
{
    for (const Case& c : kCases) EXPECT_EQ(walk(parse(c.board), c.path), c.expected) << c.what;
}

}  // namespace
