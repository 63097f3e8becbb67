// Whole games played to their end through corrivane::corrivaneMain() with
// hostile high-score files and homes: over-long lines, binary junk, CRLF line
// ends, huge numbers, long names, many records, a home or a high-score
// directory that is a file. Each run plays the same known deal, enters a
// name, and must end well, with the messages and the file the game promises.
#include "harness.h"

#include "abuse_player.h"

#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <vector>

using namespace harness;
using namespace abuse;

namespace {

class AbuseHighscore : public PlainTest {
  protected:
    std::string tablePath() const { return home + "/.corrivane/highscore.4"; }
    ChildResult play()
    {
        setTime(kDealTime);
        return runProgram(wholeGameWithName());
    }
};

TEST_F(AbuseHighscore, HostileFilesAreReadAsFarAsTheyGoAndReplacedWellFormed)
{
    std::string junk;
    for (int i = 0; i < 5000; ++i) {
        char c = static_cast<char>((i * 37 + 11) & 0xff);
        junk += c == ';' ? '\0' : c;
    }
    std::string many;
    for (int i = 1; i <= 14; ++i)
        many += "p" + std::to_string(i) + ";" + std::to_string(1500 - 100 * i) + ";\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string saved;  // the ten records written after the entry; empty: the file is kept
        int stopLine = 0;   // the line too long that stopped the reading
    };
    const Case cases[] = {
        {"an over-long line ends the reading, and the table read in part is kept",
         "a;5000;\nb;4000;\nc;3000;\n" + std::string(200, 'x') + "\nd;9000;\n", "", 4},
        {"binary junk without records, read in part and kept", junk, "", 2},
        // The records read stand in the first places, the defaults fill the
        // rest, and the entry takes its place among them.
        {"CRLF line ends", "x;3000;\r\ny;2000;\r\n",
         "x;3000;\ny;2000;\n" + defaultRecords(4, 3, 7) + "test;809;\n" + defaultRecords(4, 8, 9)},
        {"huge numbers", "big;99999999999;\nmax;2147483647;\n",
         "max;2147483647;\n" + defaultRecords(4, 3, 7) + "test;809;\n" + defaultRecords(4, 8, 10)},
        {"a name longer than a slot", "abcdefghijklmnopqrstuvwxyz;3000;\n",
         "abcdefghijklmno;3000;\n" + defaultRecords(4, 2, 7) + "test;809;\n" + defaultRecords(4, 8, 9)},
        {"fourteen records", many,
         "p1;1400;\np2;1300;\np3;1200;\np4;1100;\np5;1000;\np6;900;\ntest;809;\np7;800;\np8;700;\np9;600;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir((home + "/.corrivane").c_str(), 0700) == 0 || errno == EEXIST, true);
        writeFile(tablePath(), c.bytes);
        ChildResult r = play();
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.saved.empty()) {
            EXPECT_EQ(r.out, kNoConfig + kNotSaved + kFarewell);
            EXPECT_EQ(r.err, "Cannot read all of " + tablePath() + ": line " + std::to_string(c.stopLine) +
                                 " is longer than 127 characters; it is not saved over\n");
            EXPECT_EQ(readFile(tablePath()), c.bytes);
        } else {
            EXPECT_EQ(r.out, kNoConfig + kFarewell);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(readFile(tablePath()), tableFile(c.saved));
        }
    }
}

TEST_F(AbuseHighscore, FreshHomeGetsTheDirectoryTheFileAndTheEntry)
{
    ChildResult r = play();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kNoConfig + kNoDir + kNoFile + kFarewell);
    EXPECT_EQ(readFile(tablePath()),
              tableFile(defaultRecords(4, 1, 7) + "test;809;\n" + defaultRecords(4, 8, 9)));
}

TEST_F(AbuseHighscore, NowhereToKeepTheTableStillShowsItAndGoesOn)
{
    // Root-proof: nothing can be made under a regular file.
    writeFile(home + "/plain-file", "x");
    struct Case {
        const char* what;
        std::string homeValue;
        std::string setUp;  // a regular file put where the directory belongs
        std::string out;
        std::string why;      // why each of the two saves failed
        std::string notMade;  // the line that says why the directory was not made
    };
    const Case cases[] = {
        {"HOME is a regular file", home + "/plain-file", "",
         kNoConfig + kNoDir + kDirFailed + kNoFile + kNotSaved + kNotSaved + kFarewell,
         "cannot open the directory " + home + "/plain-file: Not a directory",
         "Cannot make " + home + "/plain-file/.corrivane: cannot open the directory " + home +
             "/plain-file: Not a directory\n"},
        {"the high-score directory is a regular file", home + "/other", home + "/other/.corrivane",
         kNoConfig + kNoFile + kNotSaved + kNotSaved + kFarewell,
         home + "/other/.corrivane is not a directory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setUp.empty()) {
            ASSERT_EQ(mkdir(c.homeValue.c_str(), 0700), 0);
            writeFile(c.setUp, "a file, not a directory\n");
        }
        setenv("HOME", c.homeValue.c_str(), 1);
        ChildResult r = play();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        const std::string line = "Cannot save " + c.homeValue + "/.corrivane/highscore.4: " + c.why + "\n";
        EXPECT_EQ(r.err, c.notMade + line + line);
        if (!c.setUp.empty()) {
            EXPECT_EQ(readFile(c.setUp), "a file, not a directory\n");
        }
    }
    EXPECT_EQ(readFile(home + "/plain-file"), "x");
}

TEST_F(AbuseHighscore, UnreadableTableIsNotWrittenOver)
{
    // A directory where the file belongs: it is there but cannot be read.
    ASSERT_EQ(mkdir((home + "/.corrivane").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(tablePath().c_str(), 0700), 0);
    ChildResult r = play();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kNoConfig + kNotSaved + kFarewell);
    EXPECT_EQ(r.err, "Cannot read " + tablePath() + ": it is a directory; it is not saved over\n");
    struct stat st {};
    ASSERT_EQ(stat(tablePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
