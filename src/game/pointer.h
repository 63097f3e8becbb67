// The rule of the pointer and the highlight, on the same plain cells as the
// board rules (board.h): which group a pointer motion highlights, when a
// highlight is taken away, and which cell a click acts on. Nothing here draws
// or plays: the functions return what the screen has to show, and the game
// loop shows it.
#pragma once

namespace board {

struct Cell {
    int row;
    int column;
};

constexpr bool operator==(Cell a, Cell b)
{
    return a.row == b.row && a.column == b.column;
}
constexpr bool operator!=(Cell a, Cell b)
{
    return !(a == b);
}

// No cell: the pointer is off the board, or nothing has been pointed at.
constexpr Cell kNoCell = {-1, -1};

// What the game loop keeps between events.
struct Pointer {
    // The cell of the last motion over the board; the next motion compares
    // its own cell's value with this cell's value as the board holds it then.
    // The top-left cell at the start of a game; no cell once the pointer has
    // left the board while a group was highlighted.
    Cell anchor = {0, 0};
    // A motion has highlighted a group and no motion has taken it away since.
    // What a click shows afterwards changes neither this nor the anchor.
    bool marked = false;
    // The cursor cell, on which a click acts: the cell of the last motion
    // over the board, none before the first.
    Cell cursor = kNoCell;
};

// What the screen has to show after an event, in this order.
struct Redraw {
    // Take the highlight away: the whole board redrawn, both current fields 0.
    bool clearHighlight = false;
    // Both current fields 0, the board as it stands.
    bool clearCurrent = false;
    // Highlight the group joined to this cell and show its size in the
    // current fields; none when nothing is highlighted.
    Cell highlight = kNoCell;
};

struct Motion {
    Pointer pointer;
    Redraw redraw;
};

// True for a cell on the board holding a ball with a neighbour of its
// colour: its group can be highlighted and removed.
bool qualifies(const int* cells, int width, int height, Cell cell);

// The pointer moved onto the cell, or off the board (any cell outside it).
Motion pointerMoved(const int* cells, int width, int height, const Pointer& pointer, Cell under);

// A click removes the group at the cursor cell when the cell qualifies, else
// it is refused. Where the click happened plays no part.
bool clickRemoves(const int* cells, int width, int height, const Pointer& pointer);

// After a removal that leaves the game going, the pointer has not moved: what
// the removal brought into the cursor cell is shown, its group highlighted
// when it qualifies, else both current fields 0. The pointer stays as it was.
Redraw afterRemoval(const int* cells, int width, int height, const Pointer& pointer);

}  // namespace board
