/*
 * Runs the high-score episode in order: the paths first, since the directory and the table read
 * use them, the defaults before prepareTable fills the slots, then the new-entry check and the
 * display.
 */
#include "highscore/file.h"
#include "highscore/highscore.h"
#include "highscore/store.h"
#include "highscore/table.h"

HighscoreTable::HighscoreTable(SDL_Surface* displaySurface, int score, int colours)
    : numberText{},
      black{},
      textColor{},
      entries{},
      fileName{},
      dirName{},
      newScore(score),
      nrOfBalls(colours),
      screen(displaySurface)
{
    highscore::highscorePaths(dirName, fileName, nrOfBalls);
    highscore::makeHighscoreDirectory(dirName);
    setDefaults();
    highscore::prepareTable(fileName, entries);
    checkNewEntry();
    show();
}

HighscoreTable::~HighscoreTable() {}

int HighscoreTable::checkNewEntry()
{
    // A score without a place gets neither a name entry nor a save.
    if (!highscore::earnsPlace(newScore, entries)) return 0;
    enterName();
    // The sort and the save, on the table as another game may have saved it
    // meanwhile.
    highscore::saveNewEntry(fileName, nrOfBalls, newScore, entries);
    return 0;
}
