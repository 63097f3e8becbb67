/*
 * Game's drawing. blitAt draws one picture and updates just its rectangle on the display.
 * drawBoard repaints every cell from the background and then its ball. markGroup walks a joined
 * group on markBoard, drawing the marked picture on each of its cells. drawBoard uses the members
 * loopRow and loopColumn as its counters and leaves them at height and width.
 */
#include "game/game.h"

#include "game/board.h"

int Game::blitAt(SDL_Surface* picture, int x, int y)
{
    SDL_Rect place;
    place.x = static_cast<Sint16>(x);
    place.y = static_cast<Sint16>(y);
    SDL_BlitSurface(picture, nullptr, screen, &place);
    SDL_UpdateRect(screen, x, y, static_cast<Uint32>(picture->w), static_cast<Uint32>(picture->h));
    return 0;
}

int Game::drawBoard()
{
    SDL_Rect cell;
    cell.w = kCellSize;
    cell.h = kCellSize;
    for (loopRow = 0; loopRow < height; ++loopRow) {
        for (loopColumn = 0; loopColumn < width; ++loopColumn) {
            const int x = originX + kCellSize * loopColumn;
            const int y = originY + kCellSize * loopRow;
            cell.x = static_cast<Sint16>(x);
            cell.y = static_cast<Sint16>(y);
            // The blit may clip the destination rectangle; the source stays.
            SDL_Rect target = cell;
            SDL_BlitSurface(background, &cell, screen, &target);
            const int value = board[loopRow * width + loopColumn];
            // An empty cell shows only its background square.
            if (value == board::kEmpty) {
                SDL_Rect pushed = cell;
                SDL_UpdateRects(screen, 1, &pushed);
            } else {
                blitAt(ballPics[value], x, y);
            }
        }
    }
    return 0;
}

int Game::markGroup(int row, int column, int colour)
{
    // The visited cell is emptied on markBoard, not on the board, so the group is not counted
    // twice. markBoard must hold the board's colours before the call, and colour must not be
    // board::kEmpty.
    markBoard[row * width + column] = board::kEmpty;
    blitAt(markedPic, originX + kCellSize * column, originY + kCellSize * row);
    int count = 1;
    if (row > 0 && markBoard[(row - 1) * width + column] == colour)
        count += markGroup(row - 1, column, colour);
    if (row < height - 1 && markBoard[(row + 1) * width + column] == colour)
        count += markGroup(row + 1, column, colour);
    if (column > 0 && markBoard[row * width + column - 1] == colour)
        count += markGroup(row, column - 1, colour);
    if (column < width - 1 && markBoard[row * width + column + 1] == colour)
        count += markGroup(row, column + 1, colour);
    // The number of cells marked, the same count removeGroup would return for the group.
    return count;
}
