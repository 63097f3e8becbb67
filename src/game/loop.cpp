#include "game/game.h"

#include "common/config.h"
#include "game/board.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kClearBonus = 500;

// The anchor's value when there is no anchor: it equals no cell's value,
// not even an empty one.
constexpr int kNoValue = -2;

struct Cell {
    int row;
    int column;
};
constexpr Cell kNoCell = {-1, -1};

// What the loop keeps between events: the cell of the last pointer motion
// over the board, and whether that motion's group is still highlighted.
struct Pointing {
    Cell anchor;
    bool marked;
};

bool onBoard(const Game& game, Cell cell)
{
    return cell.row >= 0 && cell.row < game.height && cell.column >= 0 && cell.column < game.width;
}

int valueAt(const Game& game, Cell cell)
{
    return onBoard(game, cell) ? game.board[cell.row * game.width + cell.column] : kNoValue;
}

// A ball with a neighbour of its colour: it can be highlighted and removed.
bool qualifies(Game& game, Cell cell)
{
    return onBoard(game, cell) && valueAt(game, cell) != board::kEmpty &&
           game.hasSameNeighbour(cell.row, cell.column) != 0;
}

void clearHighlight(Game& game)
{
    game.currentScore = 0;
    game.currentBalls = 0;
    game.drawBoard();
    game.showCurrentBalls();
    game.showCurrentScore();
}

void highlight(Game& game, Cell cell)
{
    for (int i = 0; i < game.width * game.height; ++i) game.markBoard[i] = game.board[i];
    game.currentBalls = game.markGroup(cell.row, cell.column, valueAt(game, cell));
    game.showCurrentBalls();
    game.showCurrentScore();
}

void pointerMoved(Game& game, Pointing& pointing)
{
    SDL_GetMouseState(&game.mouseX, &game.mouseY);
    game.cellX = static_cast<float>(game.mouseX - game.originX) / static_cast<float>(kCellSize);
    game.cellY = static_cast<float>(game.mouseY - game.originY) / static_cast<float>(kCellSize);
    const bool overBoard = game.cellX >= 0.0f && game.cellX < static_cast<float>(game.width) &&
                           game.cellY >= 0.0f && game.cellY < static_cast<float>(game.height);
    if (!overBoard) {
        if (pointing.marked) {
            clearHighlight(game);
            pointing.marked = false;
            pointing.anchor = kNoCell;
        }
        return;
    }

    const Cell cell = {static_cast<int>(game.cellY), static_cast<int>(game.cellX)};
    game.cursorColumn = cell.column;
    game.cursorRow = cell.row;
    const int value = valueAt(game, cell);
    const int anchorValue = valueAt(game, pointing.anchor);
    if (pointing.marked && value != anchorValue) {
        clearHighlight(game);
        pointing.marked = false;
    }
    if (qualifies(game, cell) && value != anchorValue) {
        highlight(game, cell);
        pointing.marked = true;
    }
    pointing.anchor = cell;
}

// Removes the group at the cursor cell. Returns true when that ended the
// game (the finish screen has then run).
bool clicked(Game& game)
{
    const Cell cursor = {game.cursorRow, game.cursorColumn};
    if (!qualifies(game, cursor)) {
        if (game.config->effects) Mix_PlayChannel(-1, game.nonoSound, 0);
        return false;
    }

    const int removed = game.removeGroup(cursor.row, cursor.column, valueAt(game, cursor));
    game.lastBalls = removed;
    game.lastScore = removed * removed;
    game.totalScore += removed * removed;
    game.applyGravity();
    game.drawBoard();
    game.showTotalScore();
    game.showLastScore();
    game.showLastBalls();

    const int status = game.boardStatus();
    if (status == board::kNoConnections) {
        game.finish("No more connections");
        return true;
    }
    if (status == board::kCleared) {
        game.clearBonus = kClearBonus;
        game.finish("Playfield cleared");
        return true;
    }

    // The pointer has not moved: what gravity brought under it is shown.
    if (qualifies(game, cursor)) {
        highlight(game, cursor);
    } else {
        game.currentScore = 0;
        game.currentBalls = 0;
        game.showCurrentBalls();
        game.showCurrentScore();
    }
    return false;
}

}  // namespace

int Game::run()
{
    totalScore = 0;
    lastBalls = 0;
    clearBonus = 0;
    currentBalls = 0;
    black = {0, 0, 0, 0};
    infoColor = {51, 204, 204, 0};
    scoreColor = {50, 50, 150, 0};

    // Two games started within the same second are dealt the same board.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (loopRow = 0; loopRow < width * height; ++loopRow) board[loopRow] = std::rand() % nrOfBalls;

    SDL_BlitSurface(background, nullptr, screen, nullptr);
    showLabels();
    SDL_Flip(screen);
    drawBoard();
    showTotalScore();
    showLastScore();
    showCurrentScore();
    showLastBalls();
    showCurrentBalls();
    showTimer();

    Pointing pointing = {{0, 0}, false};
    cursorColumn = kNoCell.column;
    cursorRow = kNoCell.row;

    for (;;) {
        // A failed wait can bring no more input: leave as on a close request.
        if (SDL_WaitEvent(&event) == 0) return 0;
        switch (event.type) {
            case SDL_MOUSEMOTION: pointerMoved(*this, pointing); break;
            case SDL_MOUSEBUTTONDOWN:
                if (clicked(*this)) return 0;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) return 0;
                break;
            case SDL_QUIT: return 0;
            default: break;
        }
    }
}
