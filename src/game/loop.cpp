/*
 * Runs one game from deal to end, turning SDL events into the board and pointer rules. run deals a
 * random board, draws the screen and the score fields, then waits: a motion becomes a board cell
 * for board::pointerMoved, a button press goes to clicked, and Escape or a close request leaves.
 * Each rule call yields a Redraw that show carries out, and the Pointer on run's stack is what
 * carries over between events.
 */
#include "game/game.h"

#include "common/config.h"
#include "game/board.h"
#include "game/pointer.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kClearBonus = 500;

// Refreshes both current fields; the score field shows the square of the
// balls.
void showCurrent(Game& game)
{
    game.showCurrentBalls();
    game.showCurrentScore();
}

// Boards are row-major: with width 10, row 2 column 3 is index 23.
int valueAt(const Game& game, board::Cell cell)
{
    return game.board[cell.row * game.width + cell.column];
}

// Shows what the pointer rule asks for, in its order.
void show(Game& game, const board::Redraw& redraw)
{
    if (redraw.clearHighlight) {
        game.currentBalls = 0;
        game.drawBoard();
        showCurrent(game);
    }
    if (redraw.clearCurrent) {
        game.currentBalls = 0;
        showCurrent(game);
    }
    // markGroup marks on markBoard, so markBoard is first refreshed from board to start from the
    // board as it stands now; the group size it returns becomes currentBalls.
    if (redraw.highlight != board::kNoCell) {
        const board::Cell cell = redraw.highlight;
        for (int i = 0; i < game.width * game.height; ++i) game.markBoard[i] = game.board[i];
        game.currentBalls = game.markGroup(cell.row, cell.column, valueAt(game, cell));
        showCurrent(game);
    }
}

void pointerMoved(Game& game, board::Pointer& pointer)
{
    SDL_GetMouseState(&game.mouseX, &game.mouseY);
    // Example: originX 100 and mouseX 190 give cellX 90/42, about 2.14, so column 2. The range
    // test is done on the floats because the cast would turn -0.47 into 0 and count a point left
    // of the board as column 0.
    game.cellX = static_cast<float>(game.mouseX - game.originX) / static_cast<float>(kCellSize);
    game.cellY = static_cast<float>(game.mouseY - game.originY) / static_cast<float>(kCellSize);
    const bool overBoard = game.cellX >= 0.0f && game.cellX < static_cast<float>(game.width) &&
                           game.cellY >= 0.0f && game.cellY < static_cast<float>(game.height);
    const board::Cell under =
        overBoard ? board::Cell{static_cast<int>(game.cellY), static_cast<int>(game.cellX)} : board::kNoCell;

    const board::Motion motion = board::pointerMoved(game.board, game.width, game.height, pointer, under);
    pointer = motion.pointer;
    game.cursorColumn = pointer.cursor.column;
    game.cursorRow = pointer.cursor.row;
    show(game, motion.redraw);
}

// Removes the group at the cursor cell. Returns true when that ended the
// game (the finish screen has then run).
bool clicked(Game& game, const board::Pointer& pointer)
{
    // A click before any motion has no cursor cell, so it is refused, with the refusal sound when
    // effects are on.
    if (!board::clickRemoves(game.board, game.width, game.height, pointer)) {
        if (game.config->effects) Mix_PlayChannel(-1, game.nonoSound, 0);
        return false;
    }

    const board::Cell cursor = pointer.cursor;
    const int removed = game.removeGroup(cursor.row, cursor.column, valueAt(game, cursor));
    game.lastBalls = removed;
    // A removal scores the square of its size: 4 balls give 16.
    game.lastScore = removed * removed;
    game.totalScore += removed * removed;
    game.applyGravity();
    game.drawBoard();
    game.showTotalScore();
    game.showLastScore();
    game.showLastBalls();

    // The status is checked after the fields are updated, so the last removal is already on screen
    // when the finish screen runs; for a cleared board the bonus is stored before finish.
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

    // Gravity may have brought another ball under the unmoved pointer; afterRemoval decides what
    // the cursor cell shows now.
    show(game, board::afterRemoval(game.board, game.width, game.height, pointer));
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
    // loopRow is used as a flat index over all width times height cells; each gets a value from 0
    // to nrOfBalls - 1.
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

    board::Pointer pointer;
    cursorColumn = pointer.cursor.column;
    cursorRow = pointer.cursor.row;

    for (;;) {
        // A failed wait can bring no more input: leave as on a close request.
        if (SDL_WaitEvent(&event) == 0) return 0;
        switch (event.type) {
            case SDL_MOUSEMOTION: pointerMoved(*this, pointer); break;
            case SDL_MOUSEBUTTONDOWN:
                if (clicked(*this, pointer)) return 0;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) return 0;
                break;
            case SDL_QUIT: return 0;
            default: break;
        }
    }
}
