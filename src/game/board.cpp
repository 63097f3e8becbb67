/*
 * Implements the board rules on a flat array stored row by row, which the two at helpers index.
 * hasSameNeighbour backs boardStatus's search for a remaining move. removeGroup empties a joined
 * group by recursion. settle drops the balls in each column and then shifts the non-empty columns
 * left, moving cells with swapCells. No state is kept: every call gets the array and its size.
 */
#include "game/board.h"

namespace board {

namespace {

// The writable form of the lookup; the next one only reads. Neither checks bounds: row must lie in
// 0 to height-1 and column in 0 to width-1.
int& at(int* cells, int width, int row, int column)
{
    return cells[row * width + column];
}

int at(const int* cells, int width, int row, int column)
{
    return cells[row * width + column];
}

}  // namespace

int hasSameNeighbour(const int* cells, int width, int height, int row, int column)
{
    const int value = at(cells, width, row, column);
    // Each bounds test comes before its read, so edge and corner cells compare only with
    // neighbours that exist.
    if (row > 0 && at(cells, width, row - 1, column) == value) return 1;
    if (column > 0 && at(cells, width, row, column - 1) == value) return 1;
    if (row < height - 1 && at(cells, width, row + 1, column) == value) return 1;
    if (column < width - 1 && at(cells, width, row, column + 1) == value) return 1;
    return 0;
}

int removeGroup(int* cells, int width, int height, int row, int column, int colour)
{
    // Emptying the cell before recursing means a visited cell no longer matches the colour and is
    // never counted twice. A 2 by 2 block of one colour returns 4. The recursion goes as deep as
    // the group is large.
    at(cells, width, row, column) = kEmpty;
    int count = 1;
    if (row > 0 && at(cells, width, row - 1, column) == colour)
        count += removeGroup(cells, width, height, row - 1, column, colour);
    if (column > 0 && at(cells, width, row, column - 1) == colour)
        count += removeGroup(cells, width, height, row, column - 1, colour);
    if (row < height - 1 && at(cells, width, row + 1, column) == colour)
        count += removeGroup(cells, width, height, row + 1, column, colour);
    if (column < width - 1 && at(cells, width, row, column + 1) == colour)
        count += removeGroup(cells, width, height, row, column + 1, colour);
    return count;
}

int boardStatus(const int* cells, int width, int height)
{
    bool empty = true;
    bool noPair = true;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Empty cells are skipped because two empty neighbours would count as a pair. A board
            // with one lone ball gives kNoConnections.
            if (at(cells, width, row, column) == kEmpty) continue;
            empty = false;
            if (hasSameNeighbour(cells, width, height, row, column) != 0) noPair = false;
        }
    }
    if (empty) return kCleared;
    return noPair ? kNoConnections : kMovesLeft;
}

void settle(int* cells, int width, int height)
{
    // Falling: below the lowest hole of a column every ball already rests;
    // each ball above it drops into the hole, which then rises one row.
    for (int column = 0; column < width; ++column) {
        // The lowest empty row seen so far in this column, or -1 before one is found.
        int hole = -1;
        for (int row = height - 1; row >= 0; --row) {
            int& cell = at(cells, width, row, column);
            if (hole < 0) {
                if (cell == kEmpty) hole = row;
            } else if (cell != kEmpty) {
                swapCells(&cell, &at(cells, width, hole, column));
                --hole;
            }
        }
    }

    // Closing: a column whose bottom cell is empty is empty throughout.
    const int bottom = height - 1;
    int target = -1;
    for (int column = 0; column < width; ++column) {
        const bool columnEmpty = at(cells, width, bottom, column) == kEmpty;
        if (target < 0) {
            // target is the leftmost empty column so far. It never passes the column being read,
            // so copying never overwrites a column still to come.
            if (columnEmpty) target = column;
        } else if (!columnEmpty) {
            // Bottoms [X, -, Y, -]: column 1 becomes target, Y is copied into column 1, and target
            // moves to 2.
            for (int row = 0; row < height; ++row)
                at(cells, width, row, target) = at(cells, width, row, column);
            ++target;
        }
    }
    // No empty column means nothing moves. Otherwise every column from target on, including copied
    // sources, is emptied.
    if (target >= 0) {
        for (int column = target; column < width; ++column)
            for (int row = 0; row < height; ++row) at(cells, width, row, column) = kEmpty;
    }
}

int swapCells(int* a, int* b)
{
    const int value = *a;
    *a = *b;
    *b = value;
    return 0;
}

}  // namespace board
