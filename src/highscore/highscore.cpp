/*
 * Defines the table's constructor, destructor, name entry, display and new-entry check as members
 * that only set their fields or return 0.
 */
#include "highscore/highscore.h"

// Placeholder until the high scores land.
HighscoreTable::HighscoreTable(SDL_Surface* displaySurface, int score, int colours)
    : numberText{}, black{}, textColor{}, entries{}, fileName{}, dirName{}, newScore(score),
      nrOfBalls(colours), screen(displaySurface)
{
}

HighscoreTable::~HighscoreTable() {}
int HighscoreTable::enterName() { return 0; }
int HighscoreTable::show() { return 0; }
int HighscoreTable::checkNewEntry() { return 0; }
