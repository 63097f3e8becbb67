/*
 * Turns a high-score table into file text and back. highscorePaths picks the directory and file
 * for a number of colours; writeTable renders the header and places through tableText and hands
 * the text to replaceFile; readTable opens the file, feeds each line to takeRecord and maps how
 * the line reader stopped onto a ReadResult. parseScoreText reads the score fields, and the
 * HighscoreTable members at the end pass straight through to these functions.
 */
#include "highscore/file.h"

#include "common/file_reader.h"
#include "common/paths.h"
#include "common/safe_file.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace highscore {

namespace {

constexpr size_t kLineSize = 128;  // at most 127 characters of a line are read

const char* extensionFor(int nrOfBalls)
{
    switch (nrOfBalls) {
        case 3: return ".3";
        case 4: return ".4";
        case 5: return ".5";
        default: return ".0";
    }
}

// Takes a record from one line: the name before the first ";", the score text
// from the first ";" up to the second. False when the second ";" does not
// come before the end of the line or a '#'.
bool takeRecord(const char* line, HighscoreEntry& entry)
{
    char name[sizeof entry.name] = "";
    size_t nameLength = 0;
    char scoreText[kLineSize] = "";
    size_t scoreLength = 0;
    int field = 1;
    for (const char* p = line; *p != '\0' && *p != '#'; ++p) {
        if (*p == ';') ++field;
        // Example: "bob;120;" puts bob in name and ";120" in scoreText, since the ';' that opens
        // field 2 is kept; the second ';' stores bob with 120. Each buffer keeps its last byte for
        // the terminator, so names stop at 15 characters.
        if (field == 1 && nameLength + 1 < sizeof name) name[nameLength++] = *p;
        if (field == 2 && scoreLength + 1 < sizeof scoreText) scoreText[scoreLength++] = *p;
        if (field == 3) {
            setName(entry, name);
            entry.score = parseScoreText(scoreText);
            return true;
        }
    }
    return false;
}

// The header and the ten places, as the file holds them.
std::string tableText(const HighscoreSlots& entries)
{
    char line[sizeof entries[0].name + 16];
    std::string text = corrivane::ownFileHeader("Highscorefile for corrivane");
    for (int i = 0; i < kPlaces; ++i) {
        // The precision reads at most the 16 bytes of the name array, so a name without a
        // terminator cannot run over; 16 name bytes, an int and the two ';' and newline fit in 32.
        std::snprintf(line, sizeof line, "%.*s;%d;\n", static_cast<int>(sizeof entries[i].name),
                      entries[i].name, entries[i].score);
        text += line;
    }
    return text;
}

}  // namespace

void highscorePaths(char (&dirName)[256], char (&fileName)[255], int nrOfBalls)
{
    const char* extension = extensionFor(nrOfBalls);
    corrivane::userFilePath(dirName, sizeof dirName, "corrivane");
    int needed = std::snprintf(fileName, sizeof fileName, "%s/highscore%s", dirName, extension);
    // snprintf returns the length it needed; a result as long as the buffer or longer means the
    // path was cut.
    if (needed >= 0 && static_cast<size_t>(needed) < sizeof fileName) return;
    std::fprintf(stderr,
                 "HOME is too long for the path of .corrivane/highscore%s; using the current directory\n",
                 extension);
    std::snprintf(dirName, sizeof dirName, "./.corrivane");
    std::snprintf(fileName, sizeof fileName, "%s/highscore%s", dirName, extension);
}

void makeHighscoreDirectory(const char* dirName)
{
    // Only a directory that is not there is made; one that cannot be looked
    // at is left to the file's own look.
    std::string why;
    if (corrivane::lookAt(dirName, why) != corrivane::FileState::kMissing) return;
    std::cout << "\nNo highscore-directory found. Creating new one." << std::endl;
    if (!corrivane::makeDirectory(dirName, why)) {
        std::cout << "\nCould not write highscoredirectory. Check directory-permissions" << std::endl;
        std::cerr << "Cannot make " << dirName << ": " << why << std::endl;
    }
}

int writeTable(const char* path, const HighscoreSlots& entries, std::string* why)
{
    std::string reason;
    if (corrivane::replaceFile(path, tableText(entries), reason)) return 0;
    if (why != nullptr) *why = reason;
    return -1;
}

ReadResult readTable(const char* path, HighscoreSlots& entries, std::string* why)
{
    corrivane::FileDescriptor file;
    std::string reason;
    switch (corrivane::openForReading(path, file, reason)) {
        case corrivane::FileState::kMissing: return kTableMissing;
        case corrivane::FileState::kUnreadable:
            if (why != nullptr) *why = reason;
            return kTableUnreadable;
        case corrivane::FileState::kThere: break;
    }

    corrivane::LineReader in(file.get());
    char line[kLineSize];
    int slot = 0;
    while (in.next(line, sizeof line))
        if (slot < kSlots && takeRecord(line, entries[slot])) ++slot;
    switch (in.stop()) {
        case corrivane::LineReader::Stop::kLongLine:
            if (why != nullptr)
                *why = "line " + std::to_string(in.linesRead() + 1) + " is longer than " +
                       std::to_string(kLineSize - 1) + " characters";
            return kTablePartial;
        case corrivane::LineReader::Stop::kError:
            if (why != nullptr) *why = "after line " + std::to_string(in.linesRead()) + ": " + in.error();
            return kTableUnreadable;
        default: return kTableRead;
    }
}

int parseScoreText(const char* text)
{
    size_t length = std::strlen(text);
    long long value = 0;
    for (size_t i = 1; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        // The first character is skipped as the field's ';'. Once the value passes INT_MAX it
        // stops growing, so the long long cannot overflow: ";99999999999" ends above INT_MAX and
        // gives -1, while "" and ";" give 0.
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    }
    return value <= INT_MAX ? static_cast<int>(value) : -1;
}

}  // namespace highscore

int HighscoreTable::save()
{
    return highscore::writeTable(fileName, entries);
}

int HighscoreTable::load()
{
    return highscore::readTable(fileName, entries);
}

int HighscoreTable::parseScore(const char* text)
{
    return highscore::parseScoreText(text);
}
