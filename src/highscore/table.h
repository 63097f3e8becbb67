// The rules of one high-score table: its defaults, who earns a place, and
// the order of the slots. Pure: no drawing, no files.
#pragma once

#include "highscore/highscore.h"

namespace highscore {

constexpr int kPlaces = 10;  // slots 0 to 9 are the table
constexpr int kSlots = 11;   // slot 10 is the scratch slot of a new entry

using HighscoreSlots = HighscoreEntry[kSlots];

// Fills all eleven slots with the default table for the number of colours.
void fillDefaults(HighscoreSlots& entries, int nrOfBalls);

// A score earns a place when it is strictly greater than the score in the
// tenth place, as that slot stands.
bool earnsPlace(int score, const HighscoreSlots& entries);

// Orders the eleven slots by descending score. Entries of equal score are
// never exchanged with each other, though an exchange with a third may turn
// them round; when slots 0 to 9 are in order, a new entry in slot 10 ends
// below every entry of its own score.
void sortEntries(HighscoreSlots& entries);

// Copies a name into a slot, cut to what the slot holds.
void setName(HighscoreEntry& entry, const char* name);

}  // namespace highscore
