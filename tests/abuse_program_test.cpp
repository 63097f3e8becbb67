// The whole program under hostile surroundings: a home directory that is not
// one, no sound device, settings files that are not settings files. Each run
// goes through corrivane::corrivaneMain() in a child process, as the player
// starts it.
#include "harness.h"

#include "abuse_player.h"

#include <sys/stat.h>
#include <cstdlib>
#include <string>

using namespace harness;
using namespace abuse;

namespace {

using AbuseProgram = PlainTest;

// For each unusable HOME the program still ends with status 0 and the usual output, and writes one
// line to stderr naming the settings path and why saving failed. The plain file must come through
// unchanged.
TEST_F(AbuseProgram, HomeThatCannotHoldFilesLeavesTheGamePlayable)
{
    // Root may write anywhere, but nobody can make a file under a regular
    // file or in a directory that does not exist.
    struct Case {
        const char* what;
        std::string homeValue;
        std::string why;  // why leaving the settings could not save them
    };
    // This regular file is HOME itself in one case and the parent of HOME in another.
    writeFile(home + "/plain-file", "not a directory\n");
    const Case cases[] = {
        {"HOME is a regular file", home + "/plain-file",
         "cannot open the directory " + home + "/plain-file: Not a directory"},
        {"HOME lies under a regular file", home + "/plain-file/home",
         "cannot open the directory " + home + "/plain-file/home: Not a directory"},
        {"HOME does not exist", home + "/gone/away",
         "cannot open the directory " + home + "/gone/away: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwriting HOME before runProgram gives the child this case's value; each case replaces
        // the last one.
        setenv("HOME", c.homeValue.c_str(), 1);
        ChildResult r = runProgram(toSettingsAndOut());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kNoConfig + kFarewell);
        // Traced for the first case: "Cannot save <home>/plain-file/.corrivanerc: cannot open the
        // directory <home>/plain-file: Not a directory".
        EXPECT_EQ(r.err, "Cannot save " + c.homeValue + "/.corrivanerc: " + c.why + "\n");
        EXPECT_EQ(readFile(home + "/plain-file"), "not a directory\n");
    }
}

TEST_F(AbuseProgram, SettingsPathThatIsADirectoryIsNeitherReadNorReplaced)
{
    // A directory where the settings file should be; it exists, so kNoConfig is not printed.
    ASSERT_EQ(mkdir((home + "/.corrivanerc").c_str(), 0700), 0);
    ChildResult r = runProgram(toSettingsAndOut());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kFarewell);
    const std::string file = home + "/.corrivanerc";
    // Two lines in order: the failed read at start, then the failed save on leaving.
    EXPECT_EQ(r.err, "Cannot read " + file + ": it is a directory; using the default settings\nCannot save " +
                         file + ": it is a directory\n");
    struct stat st {};
    ASSERT_EQ(stat((home + "/.corrivanerc").c_str(), &st), 0);
    // The directory is still a directory after the run, neither removed nor replaced.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(AbuseProgram, HostileSettingsFilesAreReadAndReplacedByAWellFormedOne)
{
    std::string junk;
    // 70000 bytes; as 131 is odd, each run of 256 consecutive i gives every byte value once, NUL
    // among them.
    for (int i = 0; i < 70000; ++i) junk += static_cast<char>((i * 131 + 7) & 0xff);
    struct Case {
        const char* what;
        std::string bytes;
        std::string saved;  // the file written on leaving
    };
    // Each saved file follows the reading rules: huge values give 4 balls and time 200, CRLF
    // values keep the "\r", an over-long line stops reading after "Sound = 0", and the last of a
    // thousand lines, i = 999, sets 3 balls.
    const Case cases[] = {
        {"binary junk with NUL bytes", junk, kDefaultSettingsFile},
        {"huge numbers", "NrOfBalls = 99999999999999999999999\nTime = -2147483649\nEffects = 1e400\n",
         settingsFile("shiny", true, true, 4, 200)},
        {"CRLF line ends", "BallScheme = woody\r\nSound = 0\r\nNrOfBalls = 3\r\nTime = 50\r\n",
         settingsFile("woody\r", true, true, 4, 200)},
        {"an over-long line stops the reading",
         "Sound = 0\n" + std::string(100000, 'x') + "\nNrOfBalls = 5\n",
         settingsFile("shiny", true, false, 4, 100)},
        {"a thousand settings lines",
         [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += (i % 2 ? "NrOfBalls = 3\n" : "NrOfBalls = 5\n");
             return s;
         }(),
         settingsFile("shiny", true, true, 3, 100)},
        {"a ball set name of 241 characters", "BallScheme = " + std::string(241, 'n') + "\n",
         settingsFile(std::string(241, 'n'), true, true, 4, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(home + "/.corrivanerc", c.bytes);
        ChildResult r = runProgram(toSettingsAndOut());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kFarewell);
        // However hostile the bytes, nothing is reported on stderr.
        EXPECT_EQ(r.err, "");
        // The settings file written on leaving replaces the bad one with the values that were
        // read.
        EXPECT_EQ(readFile(home + "/.corrivanerc"), c.saved);
    }
}

TEST_F(AbuseProgram, NoSoundDeviceLeavesASilentButWholeGame)
{
    // With the audio device failing, kNoAudio is printed first and the rest of the run is
    // unchanged.
    failOn("Mix_OpenAudio");
    ChildResult r = runProgram(toSettingsAndOut());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kNoAudio + kNoConfig + kFarewell);
    EXPECT_EQ(r.err, "");
}

}  // namespace
