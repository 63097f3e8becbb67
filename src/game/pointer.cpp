/*
 * Applies the pointer rules to a flat row-major board. pointerMoved works on a copy of the pointer
 * and compares the value under the pointer with the anchor's value to decide whether the highlight
 * goes, a new one comes, or it stays; clickRemoves and afterRemoval both come down to qualifies on
 * the cursor cell.
 */
#include "game/pointer.h"

#include "game/board.h"

namespace board {

namespace {

// The value of no cell: it equals no cell's value, not even an empty one.
constexpr int kNoValue = -2;

bool onBoard(int width, int height, Cell cell)
{
    return cell.row >= 0 && cell.row < height && cell.column >= 0 && cell.column < width;
}

int valueAt(const int* cells, int width, int height, Cell cell)
{
    return onBoard(width, height, cell) ? cells[cell.row * width + cell.column] : kNoValue;
}

}  // namespace

bool qualifies(const int* cells, int width, int height, Cell cell)
{
    return onBoard(width, height, cell) && valueAt(cells, width, height, cell) != kEmpty &&
           hasSameNeighbour(cells, width, height, cell.row, cell.column) != 0;
}

Motion pointerMoved(const int* cells, int width, int height, const Pointer& pointer, Cell under)
{
    Motion result = {pointer, {}};
    Pointer& next = result.pointer;
    Redraw& redraw = result.redraw;
    // Off the board the cursor is kept, so a click afterwards still acts on the last cell pointed
    // at.
    if (!onBoard(width, height, under)) {
        if (next.marked) {
            redraw.clearHighlight = true;
            next.marked = false;
            next.anchor = kNoCell;
        }
        return result;
    }

    next.cursor = under;
    const int value = valueAt(cells, width, height, under);
    const int anchorValue = valueAt(cells, width, height, next.anchor);
    // Over cells of the anchor's value the highlight stays as it is.
    if (next.marked && value != anchorValue) {
        redraw.clearHighlight = true;
        next.marked = false;
    }
    if (qualifies(cells, width, height, under) && value != anchorValue) {
        redraw.highlight = under;
        next.marked = true;
    }
    next.anchor = under;
    return result;
}

bool clickRemoves(const int* cells, int width, int height, const Pointer& pointer)
{
    return qualifies(cells, width, height, pointer.cursor);
}

Redraw afterRemoval(const int* cells, int width, int height, const Pointer& pointer)
{
    Redraw redraw;
    if (qualifies(cells, width, height, pointer.cursor))
        redraw.highlight = pointer.cursor;
    else
        redraw.clearCurrent = true;
    return redraw;
}

}  // namespace board
