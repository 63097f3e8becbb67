/*
 * Holds the default table, the earn test and the sort over the eleven slots;
 * HighscoreTable::setDefaults and sort hand their own entries and nrOfBalls to these and always
 * return 0.
 */
#include "highscore/table.h"

#include <cstdio>
#include <utility>

namespace highscore {

namespace {

struct DefaultEntry {
    const char* name;
    int base;  // divided by the number of colours
};

constexpr DefaultEntry kDefaults[kPlaces] = {
    {"Edvin", 14000}, {"Brimwald", 9000}, {"Quess", 8000},  {"Tirra", 7000},      {"Vonni", 6000},
    {"Hask", 5000},   {"Pellka", 4000},   {"Wenmar", 3000}, {"LorventBBS", 2000}, {"Krell", 1000},
};

}  // namespace

void setName(HighscoreEntry& entry, const char* name)
{
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
}

void fillDefaults(HighscoreSlots& entries, int nrOfBalls)
{
    for (int i = 0; i < kPlaces; ++i) {
        setName(entries[i], kDefaults[i].name);
        // Integer division, so nrOfBalls must not be zero: with four colours the first default
        // score is 14000 / 4 = 3500.
        entries[i].score = kDefaults[i].base / nrOfBalls;
    }
    setName(entries[kPlaces], "none");
    entries[kPlaces].score = 100;
}

bool earnsPlace(int score, const HighscoreSlots& entries)
{
    return score > entries[kPlaces - 1].score;
}

void sortEntries(HighscoreSlots& entries)
{
    // Each pass leaves in slot i the lowest score of slots 0 to i, since every earlier slot with a
    // lower score trades places with it; eleven slots take 55 comparisons.
    for (int i = kSlots - 1; i >= 0; --i)
        for (int j = 0; j < i; ++j)
            if (entries[j].score < entries[i].score) std::swap(entries[j], entries[i]);
}

}  // namespace highscore

int HighscoreTable::setDefaults()
{
    highscore::fillDefaults(entries, nrOfBalls);
    return 0;
}

int HighscoreTable::sort()
{
    highscore::sortEntries(entries);
    return 0;
}
