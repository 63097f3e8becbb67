// The rules of the board, on a plain array of cells stored row by row: the
// cell in row r and column c is cells[r * width + c]. A cell holds -1 when it
// is empty, else the colour of its ball (0 to 4). Nothing here draws or plays.
#pragma once

namespace board {

constexpr int kEmpty = -1;

// What boardStatus finds.
constexpr int kMovesLeft = 0;
constexpr int kNoConnections = 1;
constexpr int kCleared = 2;

// 1 when the cell above, to the left, below or to the right (tried in that
// order) holds the cell's own value, else 0. The value itself is not looked
// at, so callers test for an empty cell first.
int hasSameNeighbour(const int* cells, int width, int height, int row, int column);

// Empties the group of the colour joined to the cell (the cell itself is
// emptied whatever it holds) and returns the number of cells emptied. The
// colour must not be kEmpty.
int removeGroup(int* cells, int width, int height, int row, int column, int colour);

// kCleared for an empty board, kNoConnections when balls remain but no two
// neighbours share a colour, else kMovesLeft.
int boardStatus(const int* cells, int width, int height);

// Lets the balls of every column fall to its bottom, keeping their order, then
// closes the empty columns to the left, keeping the order of the others.
void settle(int* cells, int width, int height);

// Exchanges the values of the two cells; always 0.
int swapCells(int* a, int* b);

}  // namespace board
