// Feeds the high-score reader with arbitrary files and checks that every slot
// it fills holds a terminated name, and that the file written from the table
// reads back to the same ten entries.
#include "highscore/highscore.h"

#include "fuzz_home.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// The table's constructor runs the whole episode with its screens; the
// reader only needs the path and the slots, so the object is laid out in
// zeroed storage and given just those.
static_assert(std::is_standard_layout<HighscoreTable>::value, "the table is plain data");

struct Table {
    alignas(HighscoreTable) unsigned char storage[sizeof(HighscoreTable)];
    HighscoreTable* table;

    explicit Table(const std::string& path)
    {
        std::memset(storage, 0, sizeof storage);
        table = reinterpret_cast<HighscoreTable*>(storage);
        table->nrOfBalls = 4;
        std::snprintf(table->fileName, sizeof table->fileName, "%s", path.c_str());
        table->setDefaults();
    }
};

void checkTerminated(const HighscoreTable& t)
{
    for (const HighscoreEntry& e : t.entries) require(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
}

std::string tableFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string home = fuzzhome::makeHome();
    tableFile = home + "/highscore.4";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhome::writeBytes(tableFile, data, size);
    Table first(tableFile);
    first.table->load();
    checkTerminated(*first.table);

    require(first.table->save() == 0);
    Table second(tableFile);
    second.table->load();
    checkTerminated(*second.table);
    for (int i = 0; i < 10; ++i) {
        require(std::strcmp(first.table->entries[i].name, second.table->entries[i].name) == 0);
        require(first.table->entries[i].score == second.table->entries[i].score);
    }
    return 0;
}
