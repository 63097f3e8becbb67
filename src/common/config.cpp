/*
 * Builds the settings record from the user's settings file and writes it back. The constructor
 * finds the file's path, then load either reports it missing (the constructor then applies
 * setDefaults) or applies the defaults itself and overwrites them with whatever known keys the
 * file sets. Lines are read through LineReader into a 255-byte buffer and split at the first '='
 * into a key and a value, with spaces dropped. save writes the five settings in the same "Key =
 * value" form, so load can read them back.
 */
#include "common/config.h"

#include "common/file_reader.h"
#include "common/paths.h"
#include "common/safe_file.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Passed to LineReader as the buffer size: a longer line stops the reading there, and every later
// line is ignored too.
constexpr size_t kLineLimit = 255;  // at most 254 characters of a line are read

// Appends one character to a NUL-terminated text in a buffer of the size.
void appendChar(char* text, size_t size, char c)
{
    // A character that would not fit is dropped, so a 256-byte key or value keeps at most 255
    // characters.
    size_t len = std::strlen(text);
    if (len + 1 < size) {
        text[len] = c;
        text[len + 1] = '\0';
    }
}

void copyText(char* dst, size_t size, const char* src)
{
    // snprintf cuts the text to size - 1 characters and always writes a terminating NUL.
    std::snprintf(dst, size, "%s", src);
}

}  // namespace

Config::Config(SDL_Surface* displaySurface)
    : ballScheme{},
      nrOfBalls(0),
      bonusTime(0),
      effects(false),
      sound(false),
      fileName{},
      screen(displaySurface),
      background(nullptr),
      bgColor{},
      optionColor{}
{
    // The path has to be known before load runs. A missing file (-1) is the only case that applies
    // the defaults here.
    corrivane::userFilePath(fileName, sizeof fileName, "corrivanerc");
    if (load() < 0) setDefaults();
}

// The settings file is not written here: leaving the settings screen did that.
// The settings screen's last background picture goes with the record.
Config::~Config()
{
    SDL_FreeSurface(background);
}

int Config::setDefaults()
{
    copyText(ballScheme, sizeof ballScheme, "shiny");
    nrOfBalls = 4;
    bonusTime = 100;
    effects = true;
    sound = true;
    return 0;
}

int Config::load()
{
    corrivane::FileDescriptor file;
    std::string why;
    corrivane::FileState state = corrivane::openForReading(fileName, file, why);
    if (state == corrivane::FileState::kMissing) {
        std::cout << "\nNo config file found. Loading defaults" << std::endl;
        return -1;
    }
    // The defaults go in first, so a key that the file leaves out keeps its default. An unreadable
    // file still counts as loaded (0).
    setDefaults();
    if (state == corrivane::FileState::kUnreadable) {
        std::cerr << "Cannot read " << fileName << ": " << why << "; using the default settings" << std::endl;
        return 0;
    }

    corrivane::LineReader in(file.get());
    char line[kLineLimit];
    while (in.next(line, sizeof line)) {
        char key[256] = "";
        char value[256] = "";
        bool seenEquals = false;
        // Spaces are dropped anywhere, '#' ends the line, and only the first '=' splits it. For
        // example, "Ball Scheme = my set=2 # x" gives key "BallScheme" and value "myset=2".
        for (const char* p = line; *p != '\0' && *p != '#'; ++p) {
            if (*p == ' ') continue;
            if (*p == '=' && !seenEquals) {
                seenEquals = true;
                continue;
            }
            if (seenEquals)
                appendChar(value, sizeof value, *p);
            else
                appendChar(key, sizeof key, *p);
        }
        // A line without '=' is skipped, and so is a key that none of the branches below matches.
        if (!seenEquals) continue;

        if (std::strcmp(key, "BallScheme") == 0) {
            copyText(ballScheme, sizeof ballScheme, value);
        } else if (std::strcmp(key, "Effects") == 0) {
            // Any value other than exactly "0" turns the setting on, the empty value included.
            effects = std::strcmp(value, "0") != 0;
        } else if (std::strcmp(key, "Sound") == 0) {
            sound = std::strcmp(value, "0") != 0;
        } else if (std::strcmp(key, "NrOfBalls") == 0) {
            if (std::strcmp(value, "3") == 0)
                nrOfBalls = 3;
            else if (std::strcmp(value, "5") == 0)
                nrOfBalls = 5;
            else
                nrOfBalls = 4;
        } else if (std::strcmp(key, "Time") == 0) {
            // An unknown Time value gives 200, even though setDefaults gives 100.
            if (std::strcmp(value, "500") == 0)
                bonusTime = 500;
            else if (std::strcmp(value, "100") == 0)
                bonusTime = 100;
            else if (std::strcmp(value, "50") == 0)
                bonusTime = 50;
            else
                bonusTime = 200;
        }
    }
    // Only a read error is reported. A line that is too long ends the reading silently, and every
    // setting read before it is kept.
    if (in.stop() == corrivane::LineReader::Stop::kError)
        std::cerr << "Cannot read " << fileName << " after line " << in.linesRead() << ": " << in.error()
                  << std::endl;
    return 0;
}

int Config::save()
{
    std::ostringstream out;
    out << corrivane::ownFileHeader("Setup file for corrivane");
    // The bools are written through the stream's default formatting, as 1 or 0, which load reads
    // back as on and off.
    out << "\nBallScheme = " << ballScheme << "\nEffects = " << effects << "\nSound = " << sound
        << "\nNrOfBalls = " << nrOfBalls << "\nTime = " << bonusTime;
    std::string why;
    if (!corrivane::replaceFile(fileName, out.str(), why)) {
        std::cerr << "Cannot save " << fileName << ": " << why << std::endl;
        return -1;
    }
    return 0;
}
