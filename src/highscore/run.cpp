#include "highscore/file.h"
#include "highscore/highscore.h"
#include "highscore/table.h"

#include <unistd.h>
#include <cstdlib>
#include <iostream>

namespace {

void reportNotSaved()
{
    std::cout << "\nI was not able to save your highscorefile. Check file-permissions" << std::endl;
}

}  // namespace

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
    highscorePaths(dirName, fileName, nrOfBalls);
    makeHighscoreDirectory(dirName);
    setDefaults();
    bool mayWrite = prepareFile();
    takeNewEntry(mayWrite);
    show();
}

HighscoreTable::~HighscoreTable() {}

bool HighscoreTable::prepareFile()
{
    if (access(fileName, F_OK) != 0) {
        std::cout << "\nNo highscorefile found. Creating new one." << std::endl;
        if (save() != 0) reportNotSaved();
        return true;
    }
    return readFoundFile();
}

bool HighscoreTable::readFoundFile()
{
    int read = load();
    if (read == kTableMissing) {
        std::cout << "\nUh, no permission to acces highscore file. We checked this before, but it now fails! "
                  << std::endl;
        std::exit(-1);
    }
    return read == kTableRead;
}

int HighscoreTable::checkNewEntry()
{
    return takeNewEntry(true);
}

int HighscoreTable::takeNewEntry(bool mayWrite)
{
    if (!earnsPlace(newScore, entries)) return 0;
    enterName();
    sort();
    if (!mayWrite || save() != 0) reportNotSaved();
    return 0;
}
