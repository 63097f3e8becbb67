#include "highscore/highscore.h"

// Placeholder until the high scores land.
HighscoreTable::HighscoreTable(SDL_Surface* displaySurface, int score, int colours)
    : numberText{}, black{}, textColor{}, entries{}, fileName{}, dirName{}, newScore(score),
      nrOfBalls(colours), screen(displaySurface)
{
}

HighscoreTable::~HighscoreTable() {}
int HighscoreTable::setDefaults() { return 0; }
int HighscoreTable::sort() { return 0; }
int HighscoreTable::save() { return 0; }
int HighscoreTable::load() { return -1; }
int HighscoreTable::parseScore(const char*) { return 0; }
int HighscoreTable::enterName() { return 0; }
int HighscoreTable::show() { return 0; }
int HighscoreTable::checkNewEntry() { return 0; }
