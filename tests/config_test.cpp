/*
 * Checks how Config finds, reads and writes the settings file .corrivanerc. Each Config(nullptr)
 * works out its path from HOME and reads the file while it is being built, so the tests write the
 * bytes first, through loadFrom or writeFile, and then construct one; save() writes the fields
 * back. The cases pin down the path length limit, the exact parsing of each line, the line length
 * at which reading stops, the messages on stdout and stderr when the file is missing, unreadable
 * or unsavable, and that junk input leaves every value within its allowed set.
 * filecalls::ReadFailsAfter makes reads of the file fail after a given number of bytes for the
 * part-way cases.
 */
#include "file_calls.h"
#include "harness.h"
#include "test_support.h"

#include "common/config.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using namespace harness;
using support::kDefaultSettingsFile;

namespace {

class Settings : public PlainTest {
  protected:
    // Matches the path Config builds from the HOME the harness sets.
    std::string path() const { return home + "/.corrivanerc"; }
    // A Config read from a settings file holding exactly these bytes.
    Config loadFrom(const std::string& bytes)
    {
        writeFile(path(), bytes);
        // The constructor reads the file, so each call reflects the bytes just written.
        return Config(nullptr);
    }
};

void expectDefaults(const Config& c)
{
    EXPECT_STREQ(c.ballScheme, "shiny");
    EXPECT_EQ(c.nrOfBalls, 4);
    EXPECT_EQ(c.bonusTime, 100);
    EXPECT_TRUE(c.effects);
    EXPECT_TRUE(c.sound);
}

TEST_F(Settings, MissingFileSaysSoOnceAndUsesDefaultsWithoutCreatingIt)
{
    // A missing file is reported once on stdout and is not created by reading.
    Output o = capture([&] { expectDefaults(Config(nullptr)); });
    EXPECT_EQ(o.out, support::kNoConfig);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fileExists(path()));
}

TEST_F(Settings, PathIsInHomeOrTheCurrentDirectory)
{
    EXPECT_STREQ(Config(nullptr).fileName, path().c_str());
    unsetenv("HOME");
    // An unset HOME and an empty one both give the current directory, with no message checked
    // here.
    EXPECT_STREQ(Config(nullptr).fileName, "./.corrivanerc");
    setenv("HOME", "", 1);
    EXPECT_STREQ(Config(nullptr).fileName, "./.corrivanerc");
}

// The path has room for 255 characters, "/.corrivanerc" 13 of them: a HOME
// up to 242 characters is used as it is, a longer one falls back to the
// current directory after one line, never cut.
TEST_F(Settings, TooLongHomeFallsBackToTheCurrentDirectory)
{
    const std::string fallBack =
        "HOME is too long for the path of .corrivanerc; using the current directory\n";
    struct Case {
        size_t length;  // of HOME
        bool fits;
    };
    // 242 + 13 = 255 characters just fits; 243 + 13 = 256 does not.
    const Case cases[] = {{241, true}, {242, true}, {243, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // "/" plus length - 1 letters makes HOME exactly c.length characters long.
        const std::string longHome = "/" + std::string(c.length - 1, 'h');
        setenv("HOME", longHome.c_str(), 1);
        std::string fileName;
        Output o = capture([&] { fileName = Config(nullptr).fileName; });
        EXPECT_EQ(fileName, c.fits ? longHome + "/.corrivanerc" : "./.corrivanerc");
        EXPECT_EQ(o.err, c.fits ? "" : fallBack);
    }
}

TEST_F(Settings, WritesTheDefaultsByteForByteAndReadsThemBack)
{
    Config c(nullptr);
    // A default Config saved gives exactly kDefaultSettingsFile; reading it back prints nothing,
    // because the file now exists.
    c.save();
    EXPECT_EQ(readFile(path()), kDefaultSettingsFile);
    Output o = capture([&] { expectDefaults(Config(nullptr)); });
    EXPECT_EQ(o.out, "");
}

TEST_F(Settings, EveryChangeReadsBack)
{
    Config c(nullptr);
    // snprintf with the array's size keeps the copy inside ballScheme.
    std::snprintf(c.ballScheme, sizeof c.ballScheme, "woody");
    c.nrOfBalls = 5;
    c.bonusTime = 50;
    c.effects = false;
    c.sound = false;
    c.save();
    // settingsFile takes the scheme, effects, sound, number of balls and time, in that order.
    EXPECT_EQ(readFile(path()), support::settingsFile("woody", false, false, 5, 50));
    Config back(nullptr);
    EXPECT_STREQ(back.ballScheme, "woody");
    EXPECT_EQ(back.nrOfBalls, 5);
    EXPECT_EQ(back.bonusTime, 50);
    EXPECT_FALSE(back.effects);
    EXPECT_FALSE(back.sound);
}

TEST_F(Settings, EmptyOrCommentOnlyFilesGiveDefaultsSilently)
{
    // Lines without "=" or starting with "#" are skipped without a word.
    for (const char* bytes : {"", "# nothing here\n#\n\n", "just words\n"}) {
        SCOPED_TRACE(bytes);
        Output o = capture([&] { expectDefaults(loadFrom(bytes)); });
        EXPECT_EQ(o.out, "");
    }
}

struct LineCase {
    std::string line;
    std::string field;  // which field the expectation is about
    std::string want;   // its value as text
};

// Any field name other than the first four is taken as sound.
std::string fieldText(const Config& c, const std::string& field)
{
    if (field == "ballScheme") return c.ballScheme;
    if (field == "nrOfBalls") return std::to_string(c.nrOfBalls);
    if (field == "bonusTime") return std::to_string(c.bonusTime);
    if (field == "effects") return c.effects ? "true" : "false";
    return c.sound ? "true" : "false";
}

TEST_F(Settings, EachSettingsLineGivesItsValue)
{
    // Rules shown: spaces are dropped anywhere, tabs are not; names are case-sensitive; "#" ends
    // the line's content. Time takes only 50, 100, 200 or 500 and turns any other value into 200,
    // while a line not read as Time leaves 100. Effects and Sound are off only for exactly "0".
    // NrOfBalls takes 3 or 5 as written and otherwise stays 4. Example: "Time = 5#0" keeps "5",
    // which becomes 200.
    const LineCase cases[] = {
        {"Time = 75", "bonusTime", "200"},
        {"Time = ", "bonusTime", "200"},
        {"Time = 50", "bonusTime", "50"},
        {"Time = 500", "bonusTime", "500"},
        {"Time = 200", "bonusTime", "200"},
        {"Time = 100", "bonusTime", "100"},
        {"T i m e = 5 0", "bonusTime", "50"},
        {"Time=50", "bonusTime", "50"},
        {"Effects = 0", "effects", "false"},
        {"Effects = off", "effects", "true"},
        {"Effects = ", "effects", "true"},
        {"Effects = 00", "effects", "true"},
        {"Sound = 0", "sound", "false"},
        {"Sound = no", "sound", "true"},
        {"NrOfBalls = 3", "nrOfBalls", "3"},
        {"NrOfBalls = 5", "nrOfBalls", "5"},
        {"NrOfBalls = 6", "nrOfBalls", "4"},
        {"NrOfBalls = 05", "nrOfBalls", "4"},
        {"NrOfBalls = 3.0", "nrOfBalls", "4"},
        {"Nr Of Balls = 3", "nrOfBalls", "3"},
        {"BallScheme = glass", "ballScheme", "glass"},
        {"BallScheme = ", "ballScheme", ""},
        {"BallScheme = sm i ley", "ballScheme", "smiley"},
        {"ballscheme = woody", "ballScheme", "shiny"},
        {"Time: 50", "bonusTime", "100"},
        {"Time = 50 # fifty", "bonusTime", "50"},
        {"# Time = 50", "bonusTime", "100"},
        {"Time = 5#0", "bonusTime", "200"},
        {"Time\t= 50", "bonusTime", "100"},
        {"Time = 50\r", "bonusTime", "200"},
        {"BallScheme = woody\r", "ballScheme", "woody\r"},
        {"Time = 5=0", "bonusTime", "200"},
        {"Timer = 50", "bonusTime", "100"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The line alone, then with a line end, then as the last line of a file.
        EXPECT_EQ(fieldText(loadFrom(c.line), c.field), c.want);
        EXPECT_EQ(fieldText(loadFrom(c.line + "\n"), c.field), c.want);
        EXPECT_EQ(fieldText(loadFrom("# header\n\n" + c.line), c.field), c.want);
    }
}

TEST_F(Settings, LaterLinesWinAndNonSettingLinesChangeNothing)
{
    // The second NrOfBalls line overrides the first; the comment, blank and "=" -less lines leave
    // both fields alone.
    Config c = loadFrom("NrOfBalls = 3\nTime = 50\n# a comment\n\nno equals here\nNrOfBalls = 5\n");
    EXPECT_EQ(c.nrOfBalls, 5);
    EXPECT_EQ(c.bonusTime, 50);
}

TEST_F(Settings, CarriageReturnLineEndsStayInTheValues)
{
    // The "\r" stays in every value: "0\r" is not "0", "3\r" is not 3, "100\r" not 100, and the
    // scheme keeps it.
    Config c = loadFrom("Effects = 0\r\nNrOfBalls = 3\r\nTime = 100\r\nBallScheme = woody\r\n");
    EXPECT_TRUE(c.effects);
    EXPECT_EQ(c.nrOfBalls, 4);
    EXPECT_EQ(c.bonusTime, 200);
    EXPECT_STREQ(c.ballScheme, "woody\r");
}

TEST_F(Settings, LineLengthLimitEndsTheReading)
{
    // 254 characters are read whole; 255 end the reading there.
    std::string scheme254 = "BallScheme=" + std::string(254 - 11, 'x');
    Config fits = loadFrom("Time = 50\n" + scheme254 + "\nNrOfBalls = 3\n");
    EXPECT_EQ(std::strlen(fits.ballScheme), 243u);
    EXPECT_EQ(fits.nrOfBalls, 3);

    std::string line255 = "BallScheme=" + std::string(255 - 11, 'y');
    // At 255 characters reading stops: the Time line before it counts, this line and all after it
    // do not.
    Config cut = loadFrom("Time = 50\n" + line255 + "\nNrOfBalls = 3\n");
    EXPECT_EQ(cut.bonusTime, 50);
    EXPECT_STREQ(cut.ballScheme, "shiny");
    EXPECT_EQ(cut.nrOfBalls, 4);

    // Reading also stops at a far longer line: Sound before it is applied, Effects after it is
    // not.
    Config huge = loadFrom("Sound = 0\n" + std::string(100000, '=') + "\nEffects = 0\n");
    EXPECT_FALSE(huge.sound);
    EXPECT_TRUE(huge.effects);
}

TEST_F(Settings, LongestSchemeThatFitsALineRoundTrips)
{
    Config c(nullptr);
    // Written after the 13-character "BallScheme = ", 241 characters make a line of 254, the
    // longest read whole.
    std::string scheme(241, 's');
    std::snprintf(c.ballScheme, sizeof c.ballScheme, "%s", scheme.c_str());
    c.save();
    EXPECT_EQ(Config(nullptr).ballScheme, scheme);
}

TEST_F(Settings, BinaryJunkNeverOverflowsAndKeepsTheRanges)
{
    std::string junk;
    // 4096 bytes with every byte value in them, NUL included, around a long but valid scheme line.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xff);
    Config c = loadFrom(junk + "\nBallScheme=" + std::string(240, 'z') + "\n" + junk);
    // Whatever lines the junk forms, each field stays in its allowed set and the scheme stays
    // terminated within its array.
    EXPECT_TRUE(c.nrOfBalls >= 3 && c.nrOfBalls <= 5);
    EXPECT_TRUE(c.bonusTime == 500 || c.bonusTime == 200 || c.bonusTime == 100 || c.bonusTime == 50);
    EXPECT_LT(std::strlen(c.ballScheme), sizeof c.ballScheme);
}

// A file that cannot be opened as a regular file gives the defaults; one
// whose reading fails part-way gives the lines read whole before, and the
// defaults for the rest. Either way stderr says why, in one line.
TEST_F(Settings, AFileThatCannotBeReadSaysWhyAndGivesTheDefaultsForWhatWasNotRead)
{
    const std::string file = "NrOfBalls = 3\nTime = 500\n";
    auto aFile = [&](const std::string& p) {
        writeFile(p, file);
        return 0;
    };
    struct Case {
        const char* what;
        std::function<int(const std::string&)> plant;
        off_t readable;   // bytes of the file read before a read fails; -1: never
        std::string err;  // after "Cannot read <file>"
        int nrOfBalls;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0700); }, -1,
         ": it is a directory; using the default settings\n", 4},
        {"a link to itself", [](const std::string& p) { return symlink(p.c_str(), p.c_str()); }, -1,
         ": Too many levels of symbolic links; using the default settings\n", 4},
        {"a read error at the first byte", aFile, 0, " after line 0: Input/output error\n", 4},
        {"a read error after the first line", aFile, 14, " after line 1: Input/output error\n", 3},
        // "Time = 50" is not taken for a whole line.
        {"a read error in the middle of a line", aFile, 23, " after line 1: Input/output error\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each planter returns 0 on success.
        ASSERT_EQ(c.plant(path()), 0);
        std::optional<filecalls::ReadFailsAfter> failing;
        // Reads fail only for the plain-file cases, and only while failing is set.
        if (c.readable >= 0) failing.emplace(path(), c.readable);
        Config* made = nullptr;
        // Built with new inside capture so its output is caught; the unique_ptr below frees it
        // after the checks.
        Output o = capture([&] { made = new Config(nullptr); });
        // Reset right after construction, so the failing reads affect only this Config.
        failing.reset();
        std::unique_ptr<Config> config(made);
        EXPECT_EQ(o.out, "") << "it is there, so it is not missing";
        EXPECT_EQ(o.err, "Cannot read " + path() + c.err);
        EXPECT_EQ(config->nrOfBalls, c.nrOfBalls);
        EXPECT_EQ(config->bonusTime, 100);
        EXPECT_STREQ(config->ballScheme, "shiny");
        EXPECT_TRUE(config->effects);
        EXPECT_TRUE(config->sound);
        // The path must be gone before the next case, or mkdir and symlink would fail on it.
        std::filesystem::remove(path());
    }
}

TEST_F(Settings, AFailedSaveSaysWhyAndReturnsMinusOne)
{
    Config c(nullptr);
    // A directory at the path makes save return -1 and report the reason.
    ASSERT_EQ(mkdir(path().c_str(), 0700), 0);
    Output o = capture([&] { EXPECT_EQ(c.save(), -1); });
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Cannot save " + path() + ": it is a directory\n");

    setenv("HOME", (home + "/gone").c_str(), 1);
    // Built after HOME changes, so its path lies in the missing directory.
    Config gone(nullptr);
    o = capture([&] { EXPECT_EQ(gone.save(), -1); });
    EXPECT_EQ(o.err, "Cannot save " + home + "/gone/.corrivanerc: cannot open the directory " + home +
                         "/gone: No such file or directory\n");
}

}  // namespace
