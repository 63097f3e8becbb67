/*
 * Checks the board helpers from game/board.h on small hand-written grids: the same-neighbour test,
 * group removal and its count, the board status, settling after a removal, and the cell swap. The
 * local Board struct parses rows of digits and dots into a flat row-major vector and renders it
 * back as strings. Each case can therefore state the board before and after an operation in a
 * readable form. Cases are tables checked in a loop, and each failure carries the case's
 * description.
 */
#include "harness.h"

#include "game/board.h"

#include <string>
#include <vector>

using namespace harness;

namespace {

// A small board written row by row: a digit is a ball of that colour, '.' an
// empty cell.
struct Board {
    // Width is reset from each row in turn, so the rows are expected to have equal length; cells
    // are indexed as r * width + c.
    int width = 0;
    int height = 0;
    std::vector<int> cells;

    Board(std::initializer_list<const char*> rows)
    {
        for (const char* row : rows) {
            std::string text(row);
            width = static_cast<int>(text.size());
            // A digit becomes its colour number and '.' becomes board::kEmpty, appended row after
            // row; for example "1.2" gives 1, kEmpty, 2.
            for (char c : text) cells.push_back(c == '.' ? board::kEmpty : c - '0');
            ++height;
        }
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < height; ++r) {
            std::string text;
            for (int c = 0; c < width; ++c) {
                int v = cells[static_cast<size_t>(r * width + c)];
                // The reverse of the constructor: kEmpty prints as '.' and any other value v as
                // the character '0' + v, so whole rows can be compared after an operation.
                text += v == board::kEmpty ? '.' : static_cast<char>('0' + v);
            }
            out.push_back(text);
        }
        return out;
    }

    int neighbour(int r, int c) const { return board::hasSameNeighbour(cells.data(), width, height, r, c); }
    // The group's colour is the one at the starting cell, read before anything is removed.
    int remove(int r, int c) { return board::removeGroup(cells.data(), width, height, r, c, at(r, c)); }
    int status() const { return board::boardStatus(cells.data(), width, height); }
    void settle() { board::settle(cells.data(), width, height); }
    int at(int r, int c) const { return cells[static_cast<size_t>(r * width + c)]; }
};

using Rows = std::vector<std::string>;

class BoardRules : public PlainTest {};

TEST_F(BoardRules, SameNeighbourLooksOnlyAtTheFourNeighboursOnTheBoard)
{
    struct Case {
        Board board;
        int row, column, expected;
        const char* what;
    };
    // Each case expects 0 or 1. In "120","012" the 0 at (0,2) and the 0 at (1,0) sit next to each
    // other in the flat vector, yet they do not count as neighbours.
    const Case cases[] = {
        {{"01", "10"}, 0, 0, 0, "diagonal partner only"},
        {{"00", "12"}, 0, 0, 1, "corner with its right neighbour"},
        {{"01", "02"}, 0, 0, 1, "corner with the neighbour below"},
        {{"12", "10"}, 1, 1, 0, "bottom-right corner, partner only diagonal"},
        {{"120", "012"}, 0, 2, 0, "row end does not touch the next row's start"},
        {{"120", "012"}, 1, 0, 0, "row start does not touch the previous row's end"},
        {{"1", "2", "1"}, 0, 0, 0, "top and bottom rows do not wrap"},
        {{"212", "101", "212"}, 1, 1, 0, "middle cell with all four neighbours different"},
        {{"212", "111", "212"}, 1, 1, 1, "middle cell with its left and right partners"},
        {{"2.2", "...", "212"}, 0, 1, 1, "an empty cell beside empty cells counts too"},
        {{"3"}, 0, 0, 0, "a board of one cell"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.board.neighbour(c.row, c.column), c.expected) << c.what;
}

TEST_F(BoardRules, RemoveGroupEmptiesEveryJoinedCellOnceAndLeavesDiagonalOnes)
{
    struct Case {
        Board board;
        int row, column, count;
        Rows after;
        const char* what;
    };
    // In the first case, colour 1 at (2,0) joins (1,0) and (0,0) above it and (2,1), (2,2), (1,2)
    // and (1,3) to the right, seven cells in all. The ring cases reach cells by two paths, yet
    // each cell is counted once.
    const Case cases[] = {
        {{"1000", "1011", "1110"}, 2, 0, 7, {".000", ".0..", "...0"}, "L shape with a tail"},
        {{"1110", "1010", "1110", "0001"},
         0,
         0,
         8,
         {"...0", ".0.0", "...0", "0001"},
         "ring around a hole; the diagonal ball stays"},
        {{"1110", "1010", "1110"}, 1, 2, 8, {"...0", ".0.0", "...0"}, "ring entered from its right side"},
        {{"010", "101", "010"}, 0, 1, 1, {"0.0", "101", "010"}, "lone ball with diagonal partners"},
        {{"22", "22"}, 1, 1, 4, {"..", ".."}, "whole board"},
    };
    // Each case is copied because cases is const and remove changes the board in place.
    for (Case c : cases) {
        EXPECT_EQ(c.board.remove(c.row, c.column), c.count) << c.what;
        EXPECT_EQ(c.board.rows(), c.after) << c.what;
    }
}

TEST_F(BoardRules, StatusTellsClearedNoConnectionsAndMovesLeft)
{
    struct Case {
        Board board;
        int expected;
        const char* what;
    };
    // Empty cells never make a move: ".2." with empty neighbours is kNoConnections, unlike
    // hasSameNeighbour, which counts empty beside empty. kCleared needs every cell to be empty.
    const Case cases[] = {
        {{"...", "..."}, board::kCleared, "every cell empty"},
        {{"...", ".2."}, board::kNoConnections, "a single ball"},
        {{"12.", "21."}, board::kNoConnections, "partners touch only diagonally"},
        {{"120", "012"}, board::kNoConnections, "partners only across the row break"},
        {{"121", "212", "121", "..."}, board::kNoConnections, "checkerboard"},
        {{"121", "212", "122"}, board::kMovesLeft, "one pair in the last cells"},
        {{"11.", "..."}, board::kMovesLeft, "one pair at the top"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.board.status(), c.expected) << c.what;
}

TEST_F(BoardRules, SettleDropsBallsInOrderAndClosesEmptyColumnsToTheLeft)
{
    struct Case {
        Board board;
        Rows after;
        const char* what;
    };
    // Balls drop to the bottom of their column and keep their top-to-bottom order, and a column
    // closes only when it is entirely empty. In "fall first, then close", the right column first
    // drops to rows 2 and 3 and then moves to column 0.
    const Case cases[] = {
        {{".", "1", ".", "2", "."}, {".", ".", ".", "1", "2"}, "gaps inside a column"},
        {{"3", "1", "2"}, {"3", "1", "2"}, "full column stays"},
        {{".", ".", "1", "2"}, {".", ".", "1", "2"}, "empty cells only on top"},
        {{"1.2.3", "1.2.3"}, {"123..", "123.."}, "balls P, empty, Q, empty, R"},
        {{"1.2.3", "4.5.0"}, {"123..", "450.."}, "each column keeps its balls in their rows"},
        {{"1.", "2."}, {"1.", "2."}, "empty column at the right edge"},
        {{".1", ".2", "..", ".."}, {"..", "..", "1.", "2."}, "fall first, then close"},
        {{"...", "1.3", ".2."}, {"...", "...", "123"}, "every column falls"},
        {{"..", ".."}, {"..", ".."}, "empty board"},
        {{"..1", "..2"}, {"1..", "2.."}, "two empty columns before the last"},
    };
    // Copied for the same reason as above: settle changes the board in place.
    for (Case c : cases) {
        c.board.settle();
        EXPECT_EQ(c.board.rows(), c.after) << c.what;
    }
}

TEST_F(BoardRules, SwapCellsExchangesValues)
{
    int a = 3;
    int b = board::kEmpty;
    // swapCells reports 0 and exchanges an empty value just as it does a ball.
    EXPECT_EQ(board::swapCells(&a, &b), 0);
    EXPECT_EQ(a, board::kEmpty);
    EXPECT_EQ(b, 3);
}

}  // namespace
