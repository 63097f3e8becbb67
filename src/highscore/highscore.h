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
    int sort();
    int save();
    int load();
    int parseScore(const char* text);
    int enterName();
    int show();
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
};
