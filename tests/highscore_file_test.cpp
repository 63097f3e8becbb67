#include "file_calls.h"
#include "harness.h"
#include "test_support.h"

#include "highscore/file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace harness;
using namespace highscore;
using support::kTableHeader;

namespace {

struct Slot {
    int index;
    std::string name;
    int score;
};

class HighscoreFile : public PlainTest {
  protected:
    std::string path() const { return home + "/highscore.4"; }

    // The default table for four colours with the given slots replaced.
    static std::vector<std::pair<std::string, int>> defaultsWith(const std::vector<Slot>& changed)
    {
        HighscoreSlots slots{};
        fillDefaults(slots, 4);
        for (const Slot& s : changed) {
            setName(slots[s.index], s.name.c_str());
            slots[s.index].score = s.score;
        }
        return rows(slots);
    }

    static std::vector<std::pair<std::string, int>> rows(const HighscoreSlots& slots)
    {
        std::vector<std::pair<std::string, int>> r;
        for (const HighscoreEntry& e : slots) r.emplace_back(e.name, e.score);
        return r;
    }

    // The names in the directory: a save leaves nothing of its own behind.
    static std::vector<std::string> namesIn(const std::string& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HighscoreFile, PathsLieInTheHiddenDirectoryOfHome)
{
    struct Case {
        int colours;
        const char* file;
    };
    const Case cases[] = {{3, "/highscore.3"}, {4, "/highscore.4"}, {5, "/highscore.5"}, {6, "/highscore.0"}};
    for (const Case& c : cases) {
        char dirName[256];
        char fileName[255];
        Output o = capture([&] { highscorePaths(dirName, fileName, c.colours); });
        EXPECT_EQ(std::string(dirName), home + "/.corrivane");
        EXPECT_EQ(std::string(fileName), home + "/.corrivane" + c.file);
        EXPECT_EQ(o.err, "");
    }
    unsetenv("HOME");
    char dirName[256];
    char fileName[255];
    highscorePaths(dirName, fileName, 4);
    EXPECT_STREQ(dirName, "./.corrivane");
    EXPECT_STREQ(fileName, "./.corrivane/highscore.4");
}

// The directory's path has room for 255 characters, "/.corrivane" 11 of
// them, and the table's for 254, "/.corrivane/highscore.N" 23: a HOME up to
// 231 characters is used as it is; past that, both fall back to the current
// directory after one line that names the path that did not fit, and the
// tables of 3, 4 and 5 colours never share a name.
TEST_F(HighscoreFile, AHomeTooLongFallsBackToTheCurrentDirectoryWithOneLine)
{
    // Which path the line says did not fit.
    enum class TooLong { kNeither, kTheTablesPath, kTheDirectorysPath };
    auto line = [](const std::string& path) {
        return "HOME is too long for the path of " + path + "; using the current directory\n";
    };
    struct Case {
        size_t length;  // of HOME
        TooLong tooLong;
    };
    const Case cases[] = {
        {230, TooLong::kNeither},           {231, TooLong::kNeither},
        {232, TooLong::kTheTablesPath},     {244, TooLong::kTheTablesPath},
        {245, TooLong::kTheDirectorysPath}, {300, TooLong::kTheDirectorysPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string longHome = "/" + std::string(c.length - 1, 'h');
        setenv("HOME", longHome.c_str(), 1);
        std::set<std::string> names;
        for (int colours : {3, 4, 5}) {
            const std::string extension = "." + std::to_string(colours);
            char dirName[256];
            char fileName[255];
            Output o = capture([&] { highscorePaths(dirName, fileName, colours); });
            const std::string dir =
                c.tooLong == TooLong::kNeither ? longHome + "/.corrivane" : "./.corrivane";
            EXPECT_EQ(dirName, dir);
            EXPECT_EQ(fileName, dir + "/highscore" + extension);
            switch (c.tooLong) {
                case TooLong::kNeither: EXPECT_EQ(o.err, ""); break;
                case TooLong::kTheTablesPath:
                    EXPECT_EQ(o.err, line(".corrivane/highscore" + extension));
                    break;
                case TooLong::kTheDirectorysPath: EXPECT_EQ(o.err, line(".corrivane")); break;
            }
            EXPECT_EQ(o.out, "");
            names.insert(fileName);
        }
        EXPECT_EQ(names.size(), 3u) << "each number of colours has a table of its own";
    }
}

// A missing directory is made private, with its message; one that is there
// is left alone, and so is one another game makes just before; one that
// cannot be made is named on stderr once, with the real reason, beside the
// message on stdout.
TEST_F(HighscoreFile, MissingDirectoryIsMadePrivateWithItsMessage)
{
    writeFile(home + "/plain", "x");
    ASSERT_EQ(mkdir((home + "/open").c_str(), 0777), 0);
    ASSERT_EQ(chmod((home + "/open").c_str(), 0777), 0);
    const std::string made = home + "/.corrivane";
    struct Case {
        std::string dir;
        std::string out;
        std::string why;     // why it cannot be made, or "" when it is there after
        bool raced = false;  // another game makes it between the look and the making
    };
    const Case cases[] = {
        {made, support::kNoDir, ""},
        {made, "", ""},  // there now: left alone
        {home + "/raced", support::kNoDir, "", true},
        {home + "/gone/.corrivane", support::kNoDir + support::kDirFailed,
         "cannot open the directory " + home + "/gone: No such file or directory"},
        {home + "/plain/.corrivane", support::kNoDir + support::kDirFailed,
         home + "/plain is not a directory"},
        {home + "/open/.corrivane", support::kNoDir + support::kDirFailed,
         "the directory " + home + "/open may be written by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        std::optional<filecalls::AnotherGameMakesItFirst> race;
        if (c.raced) race.emplace();
        Output o = capture([&] { makeHighscoreDirectory(c.dir.c_str()); });
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.why.empty() ? "" : "Cannot make " + c.dir + ": " + c.why + "\n");
        struct stat st {};
        if (!c.why.empty()) {
            EXPECT_NE(lstat(c.dir.c_str(), &st), 0);
            continue;
        }
        ASSERT_EQ(stat(c.dir.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

TEST_F(HighscoreFile, WritesTheHeaderAndTheTenPlaces)
{
    HighscoreSlots slots{};
    fillDefaults(slots, 4);
    ASSERT_EQ(writeTable(path().c_str(), slots), 0);
    EXPECT_EQ(readFile(path()), support::tableFile(support::defaultRecords(4)));
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"highscore.4"});

    // Over an old file; a negative score keeps its sign, the scratch slot is
    // never written, and the table reads back as written.
    setName(slots[2], "");
    slots[2].score = -1;
    setName(slots[9], "abcdefghijklmno");
    slots[9].score = 2147483647;
    ASSERT_EQ(writeTable(path().c_str(), slots), 0);
    std::string bytes = readFile(path());
    EXPECT_NE(bytes.find("\nBrimwald;2250;\n;-1;\nTirra;1750;\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("none"), std::string::npos);
    HighscoreSlots back{};
    fillDefaults(back, 3);
    EXPECT_EQ(readTable(path().c_str(), back), kTableRead);
    for (int i = 0; i < kPlaces; ++i) {
        EXPECT_STREQ(back[i].name, slots[i].name) << i;
        EXPECT_EQ(back[i].score, slots[i].score) << i;
    }
}

TEST_F(HighscoreFile, AFailedWriteLeavesTheOldFileAsItWas)
{
    HighscoreSlots slots{};
    fillDefaults(slots, 4);
    const std::string old = kTableHeader + "Tirra;1750;\n";

    // No directory to write into.
    std::string nowhere = home + "/gone/highscore.4";
    std::string why;
    EXPECT_EQ(writeTable(nowhere.c_str(), slots, &why), -1);
    EXPECT_EQ(why, "cannot open the directory " + home + "/gone: No such file or directory");

    // The disk runs full while the new file is written.
    writeFile(path(), old);
    ChildResult full = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        int result = writeTable(path().c_str(), slots, &reason);
        std::printf("%d %s", result, reason.c_str());
    });
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out, "-1 cannot write the new file: File too large");
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(namesIn(home), std::vector<std::string>{"highscore.4"}) << "the new file is removed";

    // A directory where the table belongs is not replaced.
    std::string blocked = home + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    writeFile(blocked + "/keep", "x");
    EXPECT_EQ(writeTable(blocked.c_str(), slots, &why), -1);
    EXPECT_EQ(why, "it is a directory");
    EXPECT_EQ(readFile(blocked + "/keep"), "x");
    EXPECT_EQ(namesIn(home), (std::vector<std::string>{"blocked", "highscore.4"}));
}

TEST_F(HighscoreFile, AWriteProtectedTableIsLeftAsItWas)
{
    // The player's own directory, and a table in it that the player may read
    // but not write. Run as an ordinary user, so the protection holds.
    std::string dir = home + "/mine";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::string table = dir + "/highscore.4";
    const std::string old = kTableHeader + "Tirra;1750;\n";
    writeFile(table, old);
    ASSERT_EQ(chmod(table.c_str(), 0444), 0);
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(home.c_str(), 0711), 0);
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(table.c_str(), nobody, nobody), 0);
    }

    HighscoreSlots slots{};
    fillDefaults(slots, 4);
    ChildResult r = runInChild([&] {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) std::_Exit(97);
        std::printf("%d", writeTable(table.c_str(), slots));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-1");
    EXPECT_EQ(readFile(table), old);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"highscore.4"});
}

TEST_F(HighscoreFile, ReadsRecordsByTheFileRules)
{
    const std::string line127 = "Tirra;1750;" + std::string(116, 'x');
    const std::string line128 = line127 + "x";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Slot> slots;
        ReadResult result = kTableRead;
        std::string why = "";  // the trouble of a file read in part
        off_t readable = -1;   // bytes of the file read before a read fails; -1: never
    };
    const std::vector<Case> cases = {
        {"a record", "Tirra;1750;\n", {{0, "Tirra", 1750}}},
        {"empty fields", "Tirra;;\n;1750;\n", {{0, "Tirra", 0}, {1, "", 1750}}},
        {"bad scores",
         "Tirra;17a0;\nVonni; 1750;\nHask;-5;\n",
         {{0, "Tirra", -1}, {1, "Vonni", -1}, {2, "Hask", -1}}},
        {"one ';' is no record", "Tirra;1750\nQuess;5;\n", {{0, "Quess", 5}}},
        {"after the second ';'", "Tirra;1750;xyz\nHask;3;\r\n", {{0, "Tirra", 1750}, {1, "Hask", 3}}},
        {"comments", "#Tirra;1750;\nTirra;17#50;\n\nHask;1750;#note\n", {{0, "Hask", 1750}}},
        {"only the header", kTableHeader, {}},
        {"a last record without its line end", "Tirra;1;\nHask;2;", {{0, "Tirra", 1}, {1, "Hask", 2}}},
        {"127 characters are a line", line127 + "\nHask;2;\n", {{0, "Tirra", 1750}, {1, "Hask", 2}}},
        {"128 characters end the reading",
         "Hask;2;\n" + line128 + "\nTirra;1;\n",
         {{0, "Hask", 2}},
         kTablePartial,
         "line 2 is longer than 127 characters"},
        {"a line of 200 ends the reading",
         "a;1;\nb;2;\nc;3;\n" + std::string(200, 'z') + "\nd;4;\ne;5;\nf;6;\ng;7;\nh;8;\ni;9;\nj;10;\n",
         {{0, "a", 1}, {1, "b", 2}, {2, "c", 3}},
         kTablePartial,
         "line 4 is longer than 127 characters"},
        {"128 characters at the very end",
         "Hask;2;\n" + line128,
         {{0, "Hask", 2}},
         kTablePartial,
         "line 2 is longer than 127 characters"},
        {"a long name is cut to 15", "abcdefghijklmnopqrstu;5;\n", {{0, "abcdefghijklmno", 5}}},
        {"scores beyond an int",
         "a;2147483647;\nb;2147483648;\nc;99999999999999999999999;\nd;00000000000000002147483647;\n",
         {{0, "a", 2147483647}, {1, "b", -1}, {2, "c", -1}, {3, "d", 2147483647}}},
        // A read that fails part-way: the records of the lines read whole are
        // taken, and the file is not taken as read.
        {"a read error at the first byte",
         "Tirra;1750;\nHask;2;\nQuess;3;\n",
         {},
         kTableUnreadable,
         "after line 0: Input/output error",
         0},
        {"a read error after two records",
         "Tirra;1750;\nHask;2;\nQuess;3;\n",
         {{0, "Tirra", 1750}, {1, "Hask", 2}},
         kTableUnreadable,
         "after line 2: Input/output error",
         20},
        {"a read error before a line end",
         "Tirra;1750;\nHask;2;\nQuess;3;\n",
         {{0, "Tirra", 1750}},
         kTableUnreadable,
         "after line 1: Input/output error",
         19},
    };
    for (const Case& c : cases) {
        writeFile(path(), c.bytes);
        HighscoreSlots slots{};
        fillDefaults(slots, 4);
        std::string why;
        std::optional<filecalls::ReadFailsAfter> failing;
        if (c.readable >= 0) failing.emplace(path(), c.readable);
        EXPECT_EQ(readTable(path().c_str(), slots, &why), c.result) << c.what;
        failing.reset();
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_EQ(rows(slots), defaultsWith(c.slots)) << c.what;
    }
}

TEST_F(HighscoreFile, TheEleventhRecordFillsTheScratchSlotAndNoMore)
{
    std::string bytes = kTableHeader;
    std::vector<Slot> want;
    for (int i = 0; i < 13; ++i) {
        std::string name = "p" + std::to_string(i);
        bytes += name + ";" + std::to_string(1000 - i) + ";\n";
        if (i < kSlots) want.push_back({i, name, 1000 - i});
    }
    writeFile(path(), bytes);
    // Whatever lies right after the eleven slots must stay as it was: a
    // reader that stores a twelfth record there is caught here.
    struct {
        HighscoreSlots slots;
        HighscoreEntry after[2];
    } guarded{};
    static_assert(sizeof guarded == sizeof(HighscoreEntry) * (kSlots + 2),
                  "the guard lies right after the slots");
    fillDefaults(guarded.slots, 4);
    for (HighscoreEntry& e : guarded.after) {
        setName(e, "guard");
        e.score = 4242;
    }
    EXPECT_EQ(readTable(path().c_str(), guarded.slots), kTableRead);
    EXPECT_EQ(rows(guarded.slots), defaultsWith(want));
    for (const HighscoreEntry& e : guarded.after) {
        EXPECT_STREQ(e.name, "guard");
        EXPECT_EQ(e.score, 4242);
    }
}

TEST_F(HighscoreFile, AMissingOrUnreadableFileLeavesTheSlots)
{
    HighscoreSlots slots{};
    fillDefaults(slots, 4);
    EXPECT_EQ(readTable(path().c_str(), slots), kTableMissing);
    EXPECT_EQ(rows(slots), defaultsWith({}));

    // Something is there, but no table can be read from it.
    std::string dir = home + "/somewhere";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.c_str(), path().c_str()), 0);
    std::string why;
    EXPECT_EQ(readTable(path().c_str(), slots, &why), kTableUnreadable);
    EXPECT_EQ(why, "it is a directory");
    EXPECT_EQ(rows(slots), defaultsWith({}));
}

TEST_F(HighscoreFile, ParsesTheDigitsAfterTheSemicolon)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},
        {";", 0},
        {";0", 0},
        {";1750", 1750},
        {";007", 7},
        {";17a0", -1},
        {"; 1750", -1},
        {";-5", -1},
        {";+5", -1},
        {";5 ", -1},
        {"x12", 12},
        {";2147483647", 2147483647},
        {";2147483648", -1},
        {";4294967297", -1},
        {";99999999999999999999999", -1},
        {";0000000000000000000042", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(parseScoreText(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
