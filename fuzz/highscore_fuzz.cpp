// Feeds the high-score reader with arbitrary files and checks that every slot
// it fills holds a terminated name, and that the file written from the table
// (also from one read only in part) reads back whole to the same ten entries.
// It calls highscore::readTable (with parseScoreText for every score) and
// highscore::writeTable, through which the game's high-score run reads and
// saves a table (store.h: prepareTable, readFoundTable, saveNewEntry), here
// without the lock and the screens.
#include "highscore/file.h"
#include "highscore/table.h"

#include "fuzz_home.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace highscore;

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

void checkTerminated(const HighscoreSlots& slots)
{
    for (const HighscoreEntry& e : slots) require(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
}

std::string tableFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tableFile = fuzzhome::makeHome() + "/highscore.4";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhome::writeBytes(tableFile, data, size);
    HighscoreSlots first;
    fillDefaults(first, 4);
    const ReadResult read = readTable(tableFile.c_str(), first);
    require(read == kTableRead || read == kTablePartial);
    checkTerminated(first);

    // Every line of the file ends a record or is skipped, so the parser sees
    // every score text too: it must never overflow (the sanitizer watches).
    require(writeTable(tableFile.c_str(), first) == 0);
    HighscoreSlots second;
    fillDefaults(second, 4);
    require(readTable(tableFile.c_str(), second) == kTableRead);
    checkTerminated(second);
    for (int i = 0; i < kPlaces; ++i) {
        require(std::strcmp(first[i].name, second[i].name) == 0);
        require(first[i].score == second[i].score);
    }
    return 0;
}
