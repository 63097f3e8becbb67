// One game: the board and its rules, the drawing of the board, the score
// display, the game loop and the finish screen. The constructor plays the
// whole game; the object lives from the menu's "New game" until the game is
// over or left.
#pragma once

#include "common/owners.h"

#include <SDL.h>
#include <SDL_mixer.h>

class Config;

// Every cell of the board is a square of this many pixels.
inline constexpr int kCellSize = 42;

class Game {
  public:
    // Loads the pictures, sounds and music, plays the game to its end and
    // stops the music again. A missing picture ends the program.
    Game(int nrOfBalls, int width, int height, SDL_Surface* screen, Config* config);
    // Releases the pictures, the board arrays and the sound effects. A
    // game-over sound still playing is let finish first, waiting at most its
    // length and half a second; the other effects still playing are halted.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Loads the highlight picture and the five ball pictures; 0.
    int loadBalls();

    // The game loop: deal, build the screen, handle events until the game
    // ends or is left; always 0.
    int run();

    // The board rules on `board` (see board.h).
    // 1 when a neighbour of the cell holds its colour, else 0. Nothing in the
    // game calls it: the end test and the pointer ask board.h directly.
    int hasSameNeighbour(int row, int column);
    int removeGroup(int row, int column, int colour);
    int boardStatus();
    // Kickoff sound when effects are on, then falling and closing columns; 0.
    int applyGravity();
    // Exchanges two cells' values; 0. Nothing in the game calls it: the
    // balls fall in board::settle.
    int swapCells(int* a, int* b);

    // Redraws every cell from the background and the ball pictures; 0.
    int drawBoard();
    // Highlights the group joined to the cell on the work copy `markBoard`
    // and returns its size.
    int markGroup(int row, int column, int colour);
    // Draws the picture at (x, y) and pushes its rectangle to the display; 0.
    int blitAt(SDL_Surface* picture, int x, int y);

    // The score display: the six labels and the six value fields.
    void showLabels();
    int showTimer();
    int showTotalScore();
    // Sets currentScore to currentBalls squared and shows it.
    int showCurrentScore();
    int showCurrentBalls();
    int showLastScore();
    int showLastBalls();

    // The finish screen with the reason under its title, then the high
    // scores; 0, or -1 when the finish picture cannot be loaded.
    int finish(const char* reason);

    SDL_Color black;
    SDL_Color infoColor;
    SDL_Color scoreColor;
    SDL_Surface* screen;
    Config* config;
    SDL_Surface* background;
    int nrOfBalls;
    int totalScore;
    int currentScore;
    int lastScore;
    int lastBalls;
    int currentBalls;
    // The game music while it plays; halted and freed when the game is over.
    MusicPtr music;
    int loopRow;
    int loopColumn;
    SDL_Surface* ballPics[5];
    SDL_Surface* markedPic;
    int* board;
    int* markBoard;
    Mix_Chunk* gameoverSound;
    Mix_Chunk* kickoffSound;
    Mix_Chunk* nonoSound;
    char numberText[16];
    int width;
    int height;
    int originX;
    int originY;
    int mouseX;
    int mouseY;
    int clearBonus;
    int cursorColumn;
    int cursorRow;
    float cellX;
    float cellY;
    SDL_Event event;
};
