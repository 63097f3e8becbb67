#include "highscore/store.h"

#include "common/fatal.h"
#include "common/file_reader.h"
#include "common/safe_file.h"
#include "highscore/file.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace highscore {

namespace {

void copySlots(const HighscoreSlots& from, HighscoreSlots& to)
{
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

// The save message, and why on stderr when there is a reason to give.
void reportNotSaved(const char* path, const std::string& why)
{
    std::cout << "\nI was not able to save your highscorefile. Check file-permissions" << std::endl;
    if (!why.empty()) std::cerr << "Cannot save " << path << ": " << why << std::endl;
}

void reportNotRead(const char* path, ReadResult read, const std::string& why)
{
    std::cerr << "Cannot read " << (read == kTablePartial ? "all of " : "") << path << ": " << why
              << "; it is not saved over" << std::endl;
}

}  // namespace

void prepareTable(const char* path, HighscoreSlots& entries)
{
    std::string why;
    switch (corrivane::lookAt(path, why)) {
        case corrivane::FileState::kThere: readFoundTable(path, entries); return;
        case corrivane::FileState::kUnreadable: reportNotRead(path, kTableUnreadable, why); return;
        case corrivane::FileState::kMissing: break;
    }
    std::cout << "\nNo highscorefile found. Creating new one." << std::endl;
    corrivane::FileDescriptor lock;
    if (!corrivane::lockBeside(path, lock, why)) {
        reportNotSaved(path, why);
        return;
    }
    // Another game may have saved its table since the look: that is kept.
    ReadResult read = readTable(path, entries, &why);
    if (read == kTableMissing) {
        if (writeTable(path, entries, &why) != 0) reportNotSaved(path, why);
    } else if (read != kTableRead) {
        reportNotRead(path, read, why);
    }
}

bool readFoundTable(const char* path, HighscoreSlots& entries)
{
    std::string why;
    ReadResult read = readTable(path, entries, &why);
    if (read == kTableMissing)
        corrivane::fatal(
            std::cout,
            "\nUh, no permission to acces highscore file. We checked this before, but it now fails! ");
    if (read != kTableRead) reportNotRead(path, read, why);
    return read == kTableRead;
}

bool saveNewEntry(const char* path, int nrOfBalls, int newScore, HighscoreSlots& entries)
{
    std::string why;
    corrivane::FileDescriptor lock;
    HighscoreSlots onDisk;
    fillDefaults(onDisk, nrOfBalls);
    ReadResult read = kTableUnreadable;
    if (corrivane::lockBeside(path, lock, why)) read = readTable(path, onDisk, &why);
    // A table that cannot be read whole has been named on stderr when it was
    // read for the run; one that has gone bad since has the message alone.
    if (!lock || read == kTableUnreadable || read == kTablePartial) {
        sortEntries(entries);
        reportNotSaved(path, lock ? std::string() : why);
        return false;
    }
    if (earnsPlace(newScore, onDisk)) {
        onDisk[kPlaces] = entries[kPlaces];
        sortEntries(onDisk);
        if (writeTable(path, onDisk, &why) != 0) {
            copySlots(onDisk, entries);
            reportNotSaved(path, why);
            return false;
        }
    }
    copySlots(onDisk, entries);
    return true;
}

}  // namespace highscore
