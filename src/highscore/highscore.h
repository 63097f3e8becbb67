// The high-score table of one number of colours, its file and its screens.
#pragma once

#include <SDL.h>

struct HighscoreEntry {
    char name[16];
    int score;
};

class HighscoreTable {
  public:
    // Runs the whole high-score episode of a finished game: prepares the
    // table for the number of colours, offers the name entry when the score
    // earns a place, saves and shows the table.
    HighscoreTable(SDL_Surface* screen, int newScore, int nrOfBalls);
    ~HighscoreTable();
    HighscoreTable(const HighscoreTable&) = delete;
    HighscoreTable& operator=(const HighscoreTable&) = delete;

    int setDefaults();
    // Sorts the eleven slots, highest score first; 0. Nothing in the game
    // calls it: the save sorts the table on disk (highscore::saveNewEntry).
    int sort();
    // Writes slots 0 to 9 through the safe writer: 0, or -1 when not saved.
    // Nothing in the game calls it: the run saves under the lock
    // (highscore::saveNewEntry).
    int save();
    // 0 when the file was read, -1 when there is no file, 1 when it is there
    // but could not be read, 2 when a line too long stopped the reading
    // (then it must not be written over either). Nothing in the game calls
    // it: the run reads through highscore::prepareTable.
    int load();
    // The value of a score field that begins with its ";", or -1 (see
    // highscore::parseScoreText, which the reader calls); nothing in the
    // game calls this one.
    int parseScore(const char* text);
    int enterName();
    int show();
    // For a score that earns a place: the name entry, then the sort and the
    // save of the table as it is on disk then. Always 0.
    int checkNewEntry();

    char numberText[16];
    SDL_Color black;
    SDL_Color textColor;
    HighscoreEntry entries[11];
    char fileName[255];
    char dirName[256];
    int newScore;
    int nrOfBalls;
    SDL_Surface* screen;

  private:
    // The colours both screens draw with.
    void setColours();
    int drawScreenText(int ptsize, const char* text, int x, int y);
};
