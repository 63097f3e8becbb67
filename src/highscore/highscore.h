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
    // 0 when the file was read, -1 when there is no file, 1 when it is there
    // but could not be read (then it must not be written over).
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

  private:
    // Tests reach the run's steps through this.
    friend struct HighscoreTableProbe;

    // Reads the file, or writes the defaults as a new one when there is none.
    // False when the file is there but could not be read.
    bool prepareFile();
    // Reads the file that was found; ends the program when it is gone since.
    // False when it is there but could not be read.
    bool readFoundFile();
    // The name entry, sort and save of a score that earns a place; the save is
    // left out when the file must not be written over.
    int takeNewEntry(bool mayWrite);
    // The colours both screens draw with.
    void setColours();
    int drawScreenText(int ptsize, const char* text, int x, int y);
};
