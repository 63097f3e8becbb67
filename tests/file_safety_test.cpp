// The game's own files against what a careless user, a second game on the
// same account or a hostile local user leaves in their place or beside them:
// whatever is there, nothing blocks, nothing is written through someone
// else's entry, a file that may not be saved keeps its bytes, and one that
// may keeps its link and its mode. Two games saving at once lose no score,
// and a settings save killed at any moment leaves a whole file.
//
// The writer's file calls that a case steers or watches are wrapped at link
// time (tests/CMakeLists.txt, FILE_WRAPPED): the bytes of the next temporary
// names, so that a case can plant at the very name the save will try; a
// directory sync or a group change that fails; and the mode the new file has
// when its permission bits are set.
#include "harness.h"
#include "test_support.h"

#include "common/config.h"
#include "highscore/file.h"
#include "highscore/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace harness;
using namespace highscore;
using support::kTableHeader;

namespace {

// What the wrapped file calls do: all pass through to the real ones unless a
// case asks otherwise.
struct FileCalls {
    int chosenNames = 0;  // getrandom calls that give kChosenBytes (-1: every one)
    bool failDirectorySync = false;
    bool failChown = false;
    std::string modesAtChmod;  // "0600 -> 0640 " for each fchmod: the file's mode then, and the new one
};

FileCalls& fileCalls()
{
    static FileCalls calls;
    return calls;
}

// The random bytes of a chosen temporary name, and the name's end they make.
constexpr unsigned char kChosenBytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const std::string kChosenEnd = ".tmp-abcdefgh";

}  // namespace

extern "C" {

ssize_t __real_getrandom(void* buffer, size_t length, unsigned int flags);
int __real_fsync(int fd);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_fchmod(int fd, mode_t mode);

ssize_t __wrap_getrandom(void* buffer, size_t length, unsigned int flags)
{
    FileCalls& calls = fileCalls();
    if (calls.chosenNames == 0) return __real_getrandom(buffer, length, flags);
    if (calls.chosenNames > 0) --calls.chosenNames;
    const size_t given = std::min(length, sizeof kChosenBytes);
    std::memcpy(buffer, kChosenBytes, given);
    return static_cast<ssize_t>(given);
}

int __wrap_fsync(int fd)
{
    struct stat st {};
    if (fileCalls().failDirectorySync && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_fchown(int fd, uid_t owner, gid_t group)
{
    if (fileCalls().failChown) {
        errno = EPERM;
        return -1;
    }
    return __real_fchown(fd, owner, group);
}

int __wrap_fchmod(int fd, mode_t mode)
{
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%04o -> %04o ", static_cast<unsigned>(st.st_mode & 07777),
                      static_cast<unsigned>(mode));
        fileCalls().modesAtChmod += text;
    }
    return __real_fchmod(fd, mode);
}

}  // extern "C"

namespace {

constexpr int kLimitSeconds = 10;  // a hang fails the case instead of blocking
const std::string kVictimBytes = "the player's own file, not the game's\n";
constexpr uid_t kNobody = 65534;

// Every entry of a directory by name: its kind, permission bits and
// contents (a link's target, a file's bytes); a directory that cannot be
// listed, as by a loop of links, by why under the empty name.
std::map<std::string, std::string> entriesOf(const std::string& dir)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    std::filesystem::directory_iterator listing(dir, error);
    if (error) entries[""] = error.message();
    for (const auto& entry : listing) {
        const std::string path = entry.path().string();
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string what;
        if (S_ISLNK(st.st_mode))
            what = "link to " + std::filesystem::read_symlink(path).string();
        else if (S_ISREG(st.st_mode))
            what = std::string("file ") + mode + " " + readFile(path);
        else if (S_ISDIR(st.st_mode))
            what = std::string("directory ") + mode;
        else
            what = std::string("other ") + mode;
        entries[entry.path().filename().string()] = what;
    }
    return entries;
}

mode_t currentUmask()
{
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The cases plant through this, so it is open to them.
enum class Saving { kSettings, kTable };

class FileSafety : public PlainTest {
  public:
    using PlainTest::home;

    void SetUp() override
    {
        PlainTest::SetUp();
        fileCalls() = FileCalls{};
        settingsHome = home;
        dir = home + "/.corrivane";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        elsewhere = makeTempDir();
        victim = makeTempDir() + "/victim";
        victimBytes = kVictimBytes;
        writeFile(victim, victimBytes);
    }

    std::string settings() const { return settingsHome + "/.corrivanerc"; }
    std::string table() const { return dir + "/highscore.4"; }

    // One save as the game makes it: the settings record written back with a
    // change, or the high-score run's own steps for a total of 5000. True
    // when it was made.
    bool saveAsTheGame(Saving saving) const
    {
        if (saving == Saving::kSettings) {
            Config config(nullptr);
            config.nrOfBalls = 5;
            return config.save() == 0;
        }
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        prepareTable(table().c_str(), slots);
        setName(slots[kPlaces], "planted");
        slots[kPlaces].score = 5000;
        return saveNewEntry(table().c_str(), 4, 5000, slots);
    }

    // The name of the new file that the next save of the file makes first;
    // the next `times` names tried are that one (-1: every name).
    static std::string nextTemporary(const std::string& file, int times = 1)
    {
        fileCalls().chosenNames = times;
        return file + kChosenEnd;
    }

    // The victim becomes a well-formed table, which a high-score save would
    // take in and write over when it got to it.
    void victimIsATable()
    {
        victimBytes = oldTable();
        writeFile(victim, victimBytes);
    }

    // A table of ten records of the given names and scores.
    static std::string tableOf(const std::vector<std::pair<std::string, int>>& rows)
    {
        std::string text = kTableHeader;
        for (const auto& [name, score] : rows) text += name + ";" + std::to_string(score) + ";\n";
        return text;
    }

    static std::string oldTable()
    {
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < 10; ++i) rows.emplace_back("old" + std::to_string(i), 1000 - 50 * i);
        return tableOf(rows);
    }

    std::string settingsHome;  // HOME for the settings file
    std::string dir;           // the high-score directory
    std::string elsewhere;     // a private directory of the player's, for files kept behind a link
    std::string victim;        // a file of the player's that a planted link points at
    std::string victimBytes;   // and what it holds
};

struct Planted {
    const char* what;
    Saving saving;
    std::function<void(FileSafety&)> plant;
    bool saved;          // the save must succeed; else nothing may be written
    const char* reason;  // what stderr must say when nothing is saved
};

class PlantedEntries : public FileSafety {
  protected:
    // Saves in a child under a time limit, as the game would: the settings
    // record read and written back with a change, or the high-score run's
    // own steps for a total of 5000. Then checks what must hold.
    void check(const Planted& c)
    {
        SCOPED_TRACE(c.what);
        c.plant(*this);
        const std::string file = c.saving == Saving::kSettings ? settings() : table();
        const std::string place = c.saving == Saving::kSettings ? settingsHome : dir;
        auto placeBefore = entriesOf(place);
        auto elsewhereBefore = entriesOf(elsewhere);
        struct stat before {};
        const bool existed = stat(file.c_str(), &before) == 0;
        const std::string target = existed ? std::filesystem::canonical(file).string() : file;

        ChildResult r = runInChild([&] {
            alarm(kLimitSeconds);
            setenv("HOME", settingsHome.c_str(), 1);
            std::exit(saveAsTheGame(c.saving) ? 0 : 1);
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, c.saved ? 0 : 1) << r.out << r.err;
        EXPECT_EQ(readFile(victim), victimBytes) << "the victim was written";

        auto placeAfter = entriesOf(place);
        auto elsewhereAfter = entriesOf(elsewhere);
        // Taking the lock may make the lock file, and nothing else is new.
        if (placeBefore.count("highscore.4.lock") == 0) placeAfter.erase("highscore.4.lock");
        if (!c.saved) {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(file), std::string::npos) << "stderr names the file: " << r.err;
            EXPECT_EQ(placeAfter, placeBefore) << "nothing may be written";
            EXPECT_EQ(elsewhereAfter, elsewhereBefore) << "nothing may be written";
            return;
        }
        EXPECT_EQ(r.err, "");
        // The file, or the file its link leads to, holds the new bytes with
        // the mode it had; everything else is as it was, the link included.
        struct stat after {};
        ASSERT_EQ(lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_mode & 07777, existed ? before.st_mode & 07777 : 0666 & ~currentUmask());
        const std::string bytes = readFile(target);
        EXPECT_NE(bytes.find(c.saving == Saving::kSettings ? "NrOfBalls = 5" : "planted;5000;"),
                  std::string::npos)
            << bytes;
        for (auto* entries : {&placeBefore, &placeAfter, &elsewhereBefore, &elsewhereAfter}) {
            entries->erase(std::filesystem::path(target).filename().string());
        }
        EXPECT_EQ(placeAfter, placeBefore);
        EXPECT_EQ(elsewhereAfter, elsewhereBefore);
    }
};

void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

void makeLink(const std::string& target, const std::string& path)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
}

void makeFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    writeFile(path, bytes);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

void makeDir(const std::string& path, mode_t mode)
{
    ASSERT_EQ(mkdir(path.c_str(), mode), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);  // whatever the umask
}

// Gives the entry itself, a link not followed, to someone else.
void giveAway(const std::string& path)
{
    ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
}

// The high-score directory becomes the player's own link to the target.
void dirIsALinkTo(FileSafety& f, const std::string& target)
{
    ASSERT_EQ(rmdir(f.dir.c_str()), 0);
    makeLink(target, f.dir);
}

TEST_F(PlantedEntries, WhateverIsPlantedNothingBlocksAndNothingElseIsWritten)
{
    const std::string oldSettings = "# kept\nNrOfBalls = 3\n";
    const std::string longLine =
        kTableHeader + std::string(200, 'x') + "\n" + oldTable().substr(kTableHeader.size());
    const Planted cases[] = {
        // The settings file, in the home directory.
        {"a link to a victim at the settings file's next temporary name", Saving::kSettings,
         [](FileSafety& f) { makeLink(f.victim, FileSafety::nextTemporary(f.settings())); }, true, ""},
        {"a stale read-only file at the settings file's next temporary name", Saving::kSettings,
         [](FileSafety& f) { makeFile(FileSafety::nextTemporary(f.settings()), "stale", 0444); }, true, ""},
        {"a FIFO as the settings file", Saving::kSettings, [](FileSafety& f) { makeFifo(f.settings()); },
         false, "is a FIFO"},
        {"a directory as the settings file", Saving::kSettings,
         [](FileSafety& f) { ASSERT_EQ(mkdir(f.settings().c_str(), 0700), 0); }, false, "is a directory"},
        {"a link to a victim as the settings file, in a home others may write", Saving::kSettings,
         [](FileSafety& f) {
             makeLink(f.victim, f.settings());
             ASSERT_EQ(chmod(f.home.c_str(), 0777), 0);
         },
         false, "may be written by others"},
        {"a 0600 settings file", Saving::kSettings,
         [&](FileSafety& f) { makeFile(f.settings(), oldSettings, 0600); }, true, ""},
        {"a settings file kept elsewhere behind a link", Saving::kSettings,
         [&](FileSafety& f) {
             makeFile(f.elsewhere + "/settings", oldSettings, 0640);
             makeLink(f.elsewhere + "/settings", f.settings());
         },
         true, ""},
        // The high-score table, in its directory.
        {"a link to a victim at the table's next temporary name, before the first save", Saving::kTable,
         [](FileSafety& f) { makeLink(f.victim, FileSafety::nextTemporary(f.table())); }, true, ""},
        {"a link to a victim at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeFile(f.table(), oldTable(), 0600);
             makeLink(f.victim, FileSafety::nextTemporary(f.table()));
         },
         true, ""},
        {"a FIFO at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFifo(FileSafety::nextTemporary(f.table()));
         },
         true, ""},
        {"a directory at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeDir(FileSafety::nextTemporary(f.table()), 0700);
         },
         true, ""},
        {"a file at every temporary name the save tries", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFile(FileSafety::nextTemporary(f.table(), -1), "taken", 0600);
         },
         false, "no free name for a new file in "},
        {"a link at the lock file's name, to a file not yet there", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeLink(f.elsewhere + "/made-through-the-lock", f.table() + ".lock");
         },
         false, "cannot open the lock file"},
        {"a FIFO as the table", Saving::kTable, [](FileSafety& f) { makeFifo(f.table()); }, false,
         "is a FIFO"},
        {"a FIFO as the lock file", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFifo(f.table() + ".lock");
         },
         false, "is a FIFO"},
        {"a directory as the table", Saving::kTable,
         [](FileSafety& f) { ASSERT_EQ(mkdir(f.table().c_str(), 0700), 0); }, false, "is a directory"},
        {"a link to a victim as the table, in a directory others may write", Saving::kTable,
         [](FileSafety& f) {
             makeLink(f.victim, f.table());
             ASSERT_EQ(chmod(f.dir.c_str(), 0777), 0);
         },
         false, "may be written by others"},
        {"a table in a directory others may write", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chmod(f.dir.c_str(), 0770), 0);
         },
         false, "may be written by others"},
        {"a table in a directory others may write, with the sticky bit", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chmod(f.dir.c_str(), 01777), 0);
         },
         true, ""},
        // The player's high-score directory kept in a shared directory, behind
        // a link: someone else who may write there swaps it for a link to a
        // private directory of the player's, which must not be written.
        {"a high-score directory in a shared directory others may write, swapped for a link", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = makeTempDir();
             makeDir(shared + "/scores", 0700);
             ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
             dirIsALinkTo(f, shared + "/scores");
             ASSERT_EQ(rename((shared + "/scores").c_str(), (shared + "/old").c_str()), 0);
             makeLink(f.elsewhere, shared + "/scores");
             f.victim = f.elsewhere + "/highscore.4";
             f.victimIsATable();
         },
         false, "may be written by others"},
        {"a high-score directory in a shared directory with the sticky bit, behind a link", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = makeTempDir();
             makeDir(shared + "/scores", 0700);
             makeFile(shared + "/scores/highscore.4", oldTable(), 0644);
             ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
             dirIsALinkTo(f, shared + "/scores");
         },
         true, ""},
        {"a loop of links as the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(rmdir(f.dir.c_str()), 0);
             makeLink(f.home + "/around", f.dir);
             makeLink(".corrivane/", f.home + "/around");
         },
         false, "too many links lead to"},
        {"a table kept in a private directory behind a link", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.elsewhere + "/scores", oldTable(), 0640);
             makeLink(f.elsewhere + "/scores", f.table());
         },
         true, ""},
        {"a 0600 table", Saving::kTable, [](FileSafety& f) { makeFile(f.table(), oldTable(), 0600); }, true,
         ""},
        {"a 0640 table", Saving::kTable, [](FileSafety& f) { makeFile(f.table(), oldTable(), 0640); }, true,
         ""},
        {"a line too long above ten records", Saving::kTable,
         [&](FileSafety& f) { makeFile(f.table(), longLine, 0644); }, false,
         "line 6 is longer than 127 characters"},
    };
    for (const Planted& c : cases) {
        check(c);
        // A fresh home for the next case.
        TearDown();
        SetUp();
    }
}

TEST_F(PlantedEntries, AHighScoreDirectoryOfSomeoneElseIsNotWrittenTo)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the directory to someone else";
    check({"a directory that belongs to nobody", Saving::kTable,
           [](FileSafety& f) {
               makeFile(f.table(), oldTable(), 0644);
               ASSERT_EQ(chown(f.dir.c_str(), kNobody, kNobody), 0);
               ASSERT_EQ(chmod(f.dir.c_str(), 0755), 0);
           },
           false, "belongs to someone else"});
}

// Someone else's links and directories on the way to the file, at its name,
// on the way to its directory or in a link's target, are not followed or
// looked in: each victim is a well-formed table, which the save would take in
// and write over if it got to it.
TEST_F(PlantedEntries, LinksAndDirectoriesOfSomeoneElseOnTheWayAreNotFollowed)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link or a directory to someone else";
    const Planted cases[] = {
        {"a link of someone else's as the table, to a victim", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeLink(f.victim, f.table());
             giveAway(f.table());
         },
         false, "is a link that belongs to someone else"},
        {"a link of someone else's as the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             f.victim = f.elsewhere + "/highscore.4";
             f.victimIsATable();
             dirIsALinkTo(f, f.elsewhere);
             giveAway(f.dir);
         },
         false, "is a link that belongs to someone else"},
        {"a link of someone else's on the way to the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             makeDir(f.elsewhere + "/.corrivane", 0700);
             f.victim = f.elsewhere + "/.corrivane/highscore.4";
             f.victimIsATable();
             makeLink(f.elsewhere, f.home + "/via");
             giveAway(f.home + "/via");
             f.dir = f.home + "/via/.corrivane";
         },
         false, "is a link that belongs to someone else"},
        {"a link of someone else's in a chain of links from the table", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeLink(f.victim, f.elsewhere + "/next");
             giveAway(f.elsewhere + "/next");
             makeLink(f.elsewhere + "/next", f.table());
         },
         false, "is a link that belongs to someone else"},
        // The table is the player's link to a file in someone else's
        // directory, who swaps that directory for a link into the player's
        // home.
        {"a directory in a link's target swapped for a link of someone else's", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = makeTempDir();
             makeDir(f.home + "/private", 0700);
             f.victim = f.home + "/private/highscore.4";
             f.victimIsATable();
             makeLink(shared + "/alice/private/highscore.4", f.table());
             makeLink(f.home, shared + "/alice");
             giveAway(shared + "/alice");
         },
         false, "is a link that belongs to someone else"},
        {"a HOME ending in a slash, at a link of someone else's", Saving::kSettings,
         [](FileSafety& f) {
             makeLink(f.elsewhere, f.home + "/via");
             giveAway(f.home + "/via");
             f.settingsHome = f.home + "/via/";
         },
         false, "is a link that belongs to someone else"},
        {"a directory of someone else's on the way to the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             makeDir(f.home + "/theirs", 0755);
             makeDir(f.home + "/theirs/.corrivane", 0700);
             f.dir = f.home + "/theirs/.corrivane";
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chown((f.home + "/theirs").c_str(), kNobody, kNobody), 0);
         },
         false, "belongs to someone else"},
    };
    for (const Planted& c : cases) {
        check(c);
        TearDown();
        SetUp();
    }
}

// A table is read without blocking and, from a directory the player cannot
// search, is not taken for a missing one.
TEST_F(FileSafety, ATableThatCannotBeLookedAtIsNotTakenForAMissingOne)
{
    writeFile(table(), oldTable());
    ASSERT_EQ(chmod(dir.c_str(), 0600), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    }
    ChildResult r = runInChild([&] {
        alarm(kLimitSeconds);
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(97);
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        prepareTable(table().c_str(), slots);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << "no \"No highscorefile found\", and no new file";
    EXPECT_EQ(r.err, "Cannot read " + table() + ": Permission denied; it is not saved over\n");
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
}

// The settings and a high score are saved wherever HOME names the player's
// home, however it is written, and without HOME in the current directory.
TEST_F(FileSafety, EveryWayOfNamingTheHomeIsSavedIn)
{
    struct Case {
        const char* what;
        std::function<std::string(const std::string& top)> home;  // HOME in the directory `top`
        const char* where;                                        // the home, from `top`
    };
    const Case cases[] = {
        {"no HOME: the current directory", nullptr, "."},
        {"a relative HOME", [](const std::string&) { return std::string("home"); }, "home"},
        {"a HOME with \".\" and \"..\" steps",
         [](const std::string& top) { return top + "/./home/../home/."; }, "home"},
        {"a relative HOME with a \"..\" step", [](const std::string&) { return std::string("home/../home"); },
         "home"},
        {"a HOME ending in a slash", [](const std::string& top) { return top + "/home/"; }, "home"},
        {"a HOME with doubled slashes", [](const std::string& top) { return top + "//home//"; }, "home"},
        {"a HOME behind the player's own link, ending in a slash",
         [](const std::string& top) {
             makeLink(top + "/home", top + "/link");
             return top + "/link/";
         },
         "home"},
        {"a home in a directory others may write, with the sticky bit",
         [](const std::string& top) {
             makeDir(top + "/shared", 01777);
             makeDir(top + "/shared/home", 0755);
             return top + "/shared/home";
         },
         "shared/home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = makeTempDir();
        makeDir(top + "/home", 0755);
        const std::string homeValue = c.home ? c.home(top) : std::string();
        ChildResult r = runInChild([&] {
            alarm(kLimitSeconds);
            if (chdir(top.c_str()) != 0) std::_Exit(97);
            if (c.home)
                setenv("HOME", homeValue.c_str(), 1);
            else
                unsetenv("HOME");
            Config config(nullptr);
            config.nrOfBalls = 5;
            char dirName[256];
            char fileName[255];
            highscorePaths(dirName, fileName, 4);
            makeHighscoreDirectory(dirName);
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            prepareTable(fileName, slots);
            setName(slots[kPlaces], "planted");
            slots[kPlaces].score = 5000;
            const bool saved = saveNewEntry(fileName, 4, 5000, slots);
            std::exit(config.save() == 0 && saved ? 0 : 1);
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        const std::string savedIn = top + "/" + c.where;
        EXPECT_NE(readFile(savedIn + "/.corrivanerc").find("NrOfBalls = 5"), std::string::npos);
        EXPECT_NE(readFile(savedIn + "/.corrivane/highscore.4").find("planted;5000;"), std::string::npos);
        EXPECT_TRUE(fileExists(savedIn + "/.corrivane/highscore.4.lock"));
    }
}

// The new copy of a file is made open to the player alone, and only then
// given the old file's bits: no one the old file was closed to may open it
// meanwhile, whatever the umask. A new file gets 0666 less the umask.
TEST_F(FileSafety, ANewCopyIsNeverMoreOpenThanTheFileItReplaces)
{
    struct Case {
        const char* what;
        int mode;  // the table's, or -1 for no table
        mode_t mask;
        const char* modesAtChmod;  // the new file's mode when its bits were set, and those bits
        mode_t after;
    };
    const Case cases[] = {
        {"a 0600 table, with the umask 0", 0600, 0, "0600 -> 0600 ", 0600},
        {"a 0640 table", 0640, 022, "0600 -> 0640 ", 0640},
        {"a 0666 table, with the umask 077", 0666, 077, "0600 -> 0666 ", 0666},
        {"no table yet", -1, 022, "", 0644},
        {"no table yet, with the umask 0", -1, 0, "", 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(table().c_str());
        if (c.mode >= 0) makeFile(table(), oldTable(), static_cast<mode_t>(c.mode));
        ChildResult r = runInChild([&] {
            alarm(kLimitSeconds);
            umask(c.mask);
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            if (writeTable(table().c_str(), slots) != 0) std::_Exit(1);
            std::printf("%s", fileCalls().modesAtChmod.c_str());
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.modesAtChmod);
        struct stat st {};
        ASSERT_EQ(stat(table().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// A save whose new file has taken the old one's place is made, even when the
// directory cannot be synced after: that is said, and the save is not
// reported as failed.
TEST_F(FileSafety, ASaveIsMadeWhenItsDirectoryCannotBeSyncedAfter)
{
    makeFile(settings(), "NrOfBalls = 3\n", 0644);
    makeFile(table(), oldTable(), 0644);
    struct Case {
        Saving saving;
        std::string file;
        std::string dir;
        const char* saved;  // what the file holds after
    };
    const Case cases[] = {
        {Saving::kSettings, settings(), home, "NrOfBalls = 5"},
        {Saving::kTable, table(), dir, "planted;5000;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ChildResult r = runInChild([&] {
            alarm(kLimitSeconds);
            fileCalls().failDirectorySync = true;
            std::exit(saveAsTheGame(c.saving) ? 0 : 1);
        });
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "Saved " + c.file + ", but the directory " + c.dir +
                      " could not be synced, so the save may not survive a crash: Input/output error\n");
        EXPECT_NE(readFile(c.file).find(c.saved), std::string::npos);
        for (const auto& entry : entriesOf(c.dir)) {
            EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos)
                << "the new file is in place: " << entry.first;
        }
    }
}

// In a directory that gives new files its own group (setgid), the new copy
// of a table gets the old one's group back; where it cannot, the old group's
// permission bits are not given to the directory's group.
TEST_F(FileSafety, ASavedFileKeepsItsGroupOrGivesItsBitsToNoOtherGroup)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the directory and the table groups of its choice";
    struct Case {
        const char* what;
        mode_t mode;
        bool chownFails;
        gid_t group;  // the table's group after the save
        mode_t after;
        std::string err;
    };
    const Case cases[] = {
        {"the old group given back", 0640, false, 0, 0640, ""},
        {"a group that cannot be given back", 0640, true, kNobody, 0600,
         "Saved " + table() +
             " without the permissions of its group: cannot give it group 0 again: Operation not "
             "permitted\n"},
        {"a group that cannot be given back, and had no permissions", 0604, true, kNobody, 0604, ""},
    };
    ASSERT_EQ(chown(dir.c_str(), 0, kNobody), 0);
    ASSERT_EQ(chmod(dir.c_str(), 02700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(table(), oldTable(), c.mode);
        ASSERT_EQ(chown(table().c_str(), 0, 0), 0);
        ChildResult r = runInChild([&] {
            alarm(kLimitSeconds);
            fileCalls().failChown = c.chownFails;
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            std::exit(writeTable(table().c_str(), slots) == 0 ? 0 : 1);
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        struct stat st {};
        ASSERT_EQ(stat(table().c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_NE(readFile(table()).find("Edvin;"), std::string::npos) << "the new table is in place";
    }
}

// The save after the name entry, against a table another game changed since
// this one was read.
TEST_F(FileSafety, ASaveTakesInTheTableAsItIsOnDiskThen)
{
    struct Case {
        const char* what;
        int score;
        bool entered;  // the entry is in the saved table
    };
    const Case cases[] = {
        {"a score that still earns a place", 8650, true},
        {"a score that earned a place against the table as read, and no longer does", 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read as the run read it; another game saves two better scores.
        writeFile(table(), oldTable());
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        ASSERT_TRUE(readFoundTable(table().c_str(), slots));
        ASSERT_TRUE(earnsPlace(c.score, slots));
        HighscoreSlots other;
        fillDefaults(other, 4);
        ASSERT_EQ(readTable(table().c_str(), other), kTableRead);
        for (int s : {8700, 8600}) {
            setName(other[kPlaces], "other");
            other[kPlaces].score = s;
            sortEntries(other);
        }
        ASSERT_EQ(writeTable(table().c_str(), other), 0);
        const std::string theirs = readFile(table());

        setName(slots[kPlaces], "mine");
        slots[kPlaces].score = c.score;
        bool saved = false;
        Output o = capture([&] { saved = saveNewEntry(table().c_str(), 4, c.score, slots); });
        EXPECT_TRUE(saved);
        EXPECT_EQ(o.out + o.err, "");
        HighscoreSlots onDisk;
        fillDefaults(onDisk, 4);
        ASSERT_EQ(readTable(table().c_str(), onDisk), kTableRead);
        for (int i = 0; i < kPlaces; ++i) {
            EXPECT_STREQ(slots[i].name, onDisk[i].name) << "the slots show what was saved, place " << i + 1;
            EXPECT_EQ(slots[i].score, onDisk[i].score) << i + 1;
        }
        const std::string bytes = readFile(table());
        EXPECT_NE(bytes.find("other;8700;\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("other;8600;\n"), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("mine;"),
                  c.entered ? bytes.find("mine;" + std::to_string(c.score) + ";\n") : std::string::npos)
            << bytes;
        if (!c.entered) {
            EXPECT_EQ(bytes, theirs) << "nothing to write";
        }
    }
}

// Runs each function in a child process of its own, all let go at the same
// moment, with their output muted, and calls `meanwhile` until all have
// ended. The children's exit statuses (128 + the signal when one was killed,
// as by its time limit).
std::vector<int> runTogether(const std::vector<std::function<int()>>& children,
                             const std::function<void()>& meanwhile)
{
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (const auto& child : children) {
        pid_t pid = fork();
        if (pid == 0) {
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(90);
            alarm(kLimitSeconds * 3);
            _exit(child());
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // all start
    std::vector<int> status(pids.size(), -1);
    for (size_t running = pids.size(); running > 0;) {
        meanwhile();
        usleep(200);
        for (size_t i = 0; i < pids.size(); ++i) {
            int st = 0;
            if (status[i] == -1 && waitpid(pids[i], &st, WNOHANG) == pids[i]) {
                status[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                --running;
            }
        }
    }
    return status;
}

// Exactly ten records of a name of letters and digits, ";", a score of
// digits, ";" and a line end each.
bool tenRecords(const std::string& text)
{
    auto run = [&](size_t& at, auto wanted) {
        const size_t start = at;
        while (at < text.size() && wanted(static_cast<unsigned char>(text[at]))) ++at;
        return at > start;
    };
    size_t at = 0;
    for (int record = 0; record < 10; ++record) {
        if (!run(at, [](unsigned char c) { return std::isalnum(c) != 0; }) || text.compare(at, 1, ";") != 0)
            return false;
        ++at;
        if (!run(at, [](unsigned char c) { return std::isdigit(c) != 0; }) || text.compare(at, 2, ";\n") != 0)
            return false;
        at += 2;
    }
    return at == text.size();
}

// Two games on one account finish again and again at the same moment: every
// score they save is in the table afterwards, a save is never reported failed
// when it was made, and whoever reads the table meanwhile finds it whole.
TEST_F(FileSafety, TwoGamesSavingAtOnceLoseNothing)
{
    constexpr int kRounds = 12;
    constexpr int kSaves = 5;  // by each game: the ten scores fill the table
    const std::string header = kTableHeader;
    int wholeReads = 0;
    auto readWhole = [&] {
        int fd = open(table().c_str(), O_RDONLY);
        if (fd < 0) return;  // not made yet
        close(fd);
        const std::string bytes = readFile(table());
        EXPECT_TRUE(bytes.compare(0, header.size(), header) == 0 &&
                    tenRecords(bytes.substr(std::min(header.size(), bytes.size()))))
            << "a read between the saves found:\n"
            << bytes;
        ++wholeReads;
    };
    // A game: its finishes through the run's own steps, with scores that
    // interleave with the other's. The number of saves not made, or made and
    // not shown.
    auto game = [&](int g) {
        return [&, g] {
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) {
                const int score = 5000 + 10 * i + 5 * g;
                char name[3] = {static_cast<char>('a' + g), static_cast<char>('0' + i), '\0'};
                HighscoreSlots slots;
                fillDefaults(slots, 4);
                prepareTable(table().c_str(), slots);
                setName(slots[kPlaces], name);
                slots[kPlaces].score = score;
                bool shown = false;
                if (earnsPlace(score, slots) && saveNewEntry(table().c_str(), 4, score, slots))
                    for (int p = 0; p < kPlaces; ++p) shown = shown || slots[p].score == score;
                if (!shown) ++failures;
            }
            return failures;
        };
    };
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::remove(table().c_str());
        EXPECT_EQ(runTogether({game(0), game(1)}, readWhole), (std::vector<int>{0, 0}));

        HighscoreSlots slots;
        fillDefaults(slots, 4);
        ASSERT_EQ(readTable(table().c_str(), slots), kTableRead);
        for (int p = 0; p < kPlaces; ++p) {
            // 5045 (b4), 5040 (a4), 5035 (b3) ... 5000 (a0).
            const int score = 5045 - 5 * p;
            const std::string name =
                std::string(1, p % 2 == 0 ? 'b' : 'a') + std::to_string((score - 5000) / 10);
            EXPECT_STREQ(slots[p].name, name.c_str()) << "place " << p + 1;
            EXPECT_EQ(slots[p].score, score) << "place " << p + 1;
        }
    }
    EXPECT_GT(wholeReads, 0);
}

// Two processes writing their own tables at once, without the lock: the file
// is always one of the two, never a mix.
TEST_F(FileSafety, TwoWritersAtOnceNeverMixTheirTables)
{
    std::string tables[2];
    HighscoreSlots slots[2];
    for (int w = 0; w < 2; ++w) {
        fillDefaults(slots[w], 3 + 2 * w);
        ASSERT_EQ(writeTable(table().c_str(), slots[w]), 0);
        tables[w] = readFile(table());
    }
    auto writer = [&](int w) {
        return [&, w] {
            int failures = 0;
            for (int i = 0; i < 50; ++i) failures += writeTable(table().c_str(), slots[w]) == 0 ? 0 : 1;
            return failures;
        };
    };
    auto readOne = [&] {
        const std::string bytes = readFile(table());
        EXPECT_TRUE(bytes == tables[0] || bytes == tables[1]) << bytes;
    };
    EXPECT_EQ(runTogether({writer(0), writer(1)}, readOne), (std::vector<int>{0, 0}));
    readOne();
    std::filesystem::remove(table());
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no new file is left behind";
}

// The settings are saved again and again, and the saving process is killed
// at a different moment each time: the file is always the old one or the
// new one, whole.
TEST_F(FileSafety, ASettingsSaveKilledAtAnyMomentLeavesAWholeFile)
{
    Config* made = nullptr;
    capture([&] { made = new Config(nullptr); });
    std::unique_ptr<Config> owned(made);
    Config& config = *made;
    const std::string longScheme(200, 'w');
    std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s", longScheme.c_str());
    ASSERT_EQ(config.save(), 0);
    const std::string longFile = readFile(settings());
    std::snprintf(config.ballScheme, sizeof config.ballScheme, "s");
    ASSERT_EQ(config.save(), 0);
    const std::string shortFile = readFile(settings());

    for (int round = 0; round < 40; ++round) {
        pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            alarm(kLimitSeconds);
            for (bool isLong = true;; isLong = !isLong) {
                std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s",
                              isLong ? longScheme.c_str() : "s");
                config.save();
            }
        }
        usleep(static_cast<useconds_t>(300 + (round * 1237) % 6000));
        kill(saver, SIGKILL);
        int st = 0;
        waitpid(saver, &st, 0);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "round " << round;
        const std::string bytes = readFile(settings());
        EXPECT_TRUE(bytes == longFile || bytes == shortFile) << "round " << round << ":\n" << bytes;
    }
}

}  // namespace
