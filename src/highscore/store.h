// How the high-score run keeps its table on disk: the first file, the read of
// a file that is there, and the save of a new entry. Two games on one account
// may do this at once, so the file is written only under the lock beside it,
// and a save puts its entry into the table as it is on disk then. The run's
// messages go to stdout as always; what went wrong with the file, to stderr.
#pragma once

#include "highscore/table.h"

namespace highscore {

// Looks for the table file. A file that is there is read (readFoundTable).
// When there is none, says so and writes the defaults that the slots hold as
// a new file, unless another game has made it in the meantime: then that
// table is read instead. A file that cannot be looked at is named on stderr
// and left alone.
void prepareTable(const char* path, HighscoreSlots& entries);

// Reads the table file that was found into the slots. Ends the program when
// it is gone since; a file that cannot be read, or only in part, is named on
// stderr with its trouble. True when it was read whole.
bool readFoundTable(const char* path, HighscoreSlots& entries);

// The save after the name entry, which has put the new entry into the
// scratch slot. Under the lock: reads the table as it is on disk now (over
// the defaults for the number of colours), and when newScore still earns a
// place in it, puts the entry in, sorts and writes it; the slots then hold
// that table, as saved. When the lock cannot be had, the table cannot be read
// whole or cannot be written, the file stays as it is, the entry is sorted
// into the slots, and the save message is printed. False when the entry
// was to be saved and was not.
bool saveNewEntry(const char* path, int nrOfBalls, int newScore, HighscoreSlots& entries);

}  // namespace highscore
