// Where a high-score table is kept and how it is written and read back.
// No drawing here.
#pragma once

#include "highscore/table.h"

#include <string>

namespace highscore {

// The directory $HOME/.corrivane (./.corrivane without HOME) and the file
// highscore.3, .4 or .5 in it (.0 for any other number of colours). When the
// file's path does not fit its buffer, both fall back to the current
// directory, after one line on stderr.
void highscorePaths(char (&dirName)[256], char (&fileName)[255], int nrOfBalls);

// Creates the directory with mode 0700 when it is missing, with the messages
// of both steps on stdout, through the game's safe walk: only in a directory
// of the player's own, a link at its name never followed. When it cannot be
// made, the reason goes to stderr. The game goes on whether or not it could be made.
void makeHighscoreDirectory(const char* dirName);

// Writes the header and slots 0 to 9 through the game's safe writer, so a
// failure never leaves a cut table behind and nothing is written where
// someone else could plant entries. Returns 0, or -1 when the table could
// not be saved (the old file is then as it was), with the reason in why.
int writeTable(const char* path, const HighscoreSlots& entries, std::string* why = nullptr);

// What reading a table file came to.
enum ReadResult {
    kTableRead = 0,        // every record the file holds, or none, was read
    kTableMissing = -1,    // no file at the path: the slots are untouched
    kTableUnreadable = 1,  // the file is there but could not be read
    kTablePartial = 2      // a line too long stopped the reading before the end
};

// Reads the records of the file into the slots from slot 0 on, in the file's
// order: lines of a name, ";", a score and ";" ('#' starts a comment). Slots
// the file does not supply keep what they held. Records after the eleventh
// are ignored, names are cut to 15 characters, and a line of more than 127
// characters ends the reading. Only a regular file is read, never blocking.
// For kTableUnreadable and kTablePartial, why tells the file's trouble.
ReadResult readTable(const char* path, HighscoreSlots& entries, std::string* why = nullptr);

// The value of the digits after the first character (the ";" that opened the
// field): 0 for no digits, -1 when any other character follows or the value
// does not fit an int.
int parseScoreText(const char* text);

}  // namespace highscore
