/*
 * Runs whole highscore episodes by constructing and destroying a HighscoreTable for a total and a
 * number of colours, and checks what each episode leaves behind. The stdout messages, the stderr
 * reasons, the table file's bytes, the directory's mode and the logged SDL calls are all compared.
 * An episode makes the directory and the file when they are missing. It reads the table, offers
 * name entry only to a total above the tenth place, saves, and shows the table until a key is
 * pressed. Later episodes read back what earlier ones saved.
 */
#include "file_calls.h"
#include "highscore_screen_test.h"
#include "test_support.h"

#include "highscore/store.h"

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>
#include <optional>

using namespace harness;
using namespace highscore_test;
using namespace support;

namespace {

class HighscoreRun : public HighscoreScreen {
  protected:
    std::string file(int colours = 4) const
    {
        // Each number of colours has its own file in the hidden directory under HOME.
        return home + "/.corrivane/highscore." + std::to_string(colours);
    }

    // One whole episode, as the finish screen runs it.
    Output episode(int total, int colours = 4)
    {
        // Construction and destruction both run inside capture, so the output of the whole episode
        // is collected.
        return capture([&] {
            auto* table = new HighscoreTable(screen, total, colours);
            delete table;
        });
    }

    // The name drawn in a place of the table screen.
    bool placeShows(int place, const std::string& name)
    {
        // Place 1 is drawn at y 185 and each further place 27 pixels lower, so place 10 is at 185
        // + 243 = 428.
        std::string want = textRect(20, name, 260, 185 + 27 * (place - 1));
        for (const std::string& c : calls())
            if (c == want) return true;
        return false;
    }
};

std::vector<Step> typed(const std::string& name)
{
    std::vector<Step> steps;
    // Casting lowercase letters works because SDL's key codes for letters are their ASCII codes.
    for (char c : name) steps.push_back(key(static_cast<SDLKey>(c)));
    steps.push_back(key(SDLK_RETURN));
    return steps;
}

TEST_F(HighscoreRun, FirstEpisodeMakesDirectoryAndFileThenTakesTheName)
{
    std::vector<Step> input = typed("kim");
    input.push_back(key(SDLK_SPACE));  // leaves the table
    script(input);
    Output o = episode(300);
    EXPECT_EQ(o.out, kNoDir + kNoFile);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(remaining(), 0u);
    EXPECT_EQ(readFile(file()), tableFile(defaultRecords(4, 1, 9) + "kim;300;\n"));
    struct stat st {};
    ASSERT_EQ(stat((home + "/.corrivane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Two picture loads: one for name entry and one for the table screen.
    EXPECT_EQ(callsStartingWith("IMG_Load").size(), 2u) << "name entry, then the table";
    EXPECT_EQ(countCalls("SDL_EnableKeyRepeat 300 100"), 1u);
    EXPECT_TRUE(placeShows(10, "kim"));
    // The default tenth name is pushed out by the new score.
    EXPECT_FALSE(placeShows(10, "Krell"));
}

TEST_F(HighscoreRun, TheNextEpisodeReadsTheTableBack)
{
    script(typed("ann"));
    append({key(SDLK_SPACE)});
    episode(300);

    // 260 would beat the defaults, but not the 300 now in the tenth place.
    clearCalls();
    script({key(SDLK_SPACE)});
    // The directory and the file now exist, so no message is printed, and 260 does not earn name
    // entry: only one picture is loaded.
    Output o = episode(260);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(countCalls("IMG_Load"), 1u);
    EXPECT_TRUE(placeShows(10, "ann"));

    script(typed("bob"));
    append({key(SDLK_SPACE)});
    o = episode(1000);
    EXPECT_EQ(o.out, "");
    // 1000 goes below the seventh default record, which holds an equal score, and the tenth place,
    // ann, drops out.
    EXPECT_EQ(readFile(file()), tableFile(defaultRecords(4, 1, 7) + "bob;1000;\n" + defaultRecords(4, 8, 9)))
        << "below the equal score";
}

TEST_F(HighscoreRun, ATotalEqualToTheTenthPlaceLeavesTheFileAlone)
{
    ASSERT_EQ(mkdir((home + "/.corrivane").c_str(), 0700), 0);
    // Out of order, as a hand-edited file may be (the tenth place first):
    // shown as read.
    const std::string bytes = tableFile(defaultRecords(4, 10, 10) + defaultRecords(4, 1, 9));
    writeFile(file(), bytes);
    script({key(SDLK_a)});
    // 500 equals the score now shown in tenth place, and an equal total earns no place.
    Output o = episode(500);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(countCalls("IMG_Load"), 1u) << "no name entry";
    EXPECT_EQ(readFile(file()), bytes);
    EXPECT_FALSE(fileExists(file() + ".lock")) << "nothing to save, so no lock taken";
    EXPECT_TRUE(placeShows(1, "Krell"));
    EXPECT_TRUE(placeShows(10, "LorventBBS"));
}

TEST_F(HighscoreRun, EachNumberOfColoursKeepsItsOwnFile)
{
    for (int colours : {3, 5}) {
        script({key(SDLK_a)});
        // A total of 0 earns no place, yet the missing file is still written with that colour
        // count's defaults.
        episode(0, colours);
    }
    EXPECT_EQ(readFile(file(3)), tableFile(defaultRecords(3)));
    EXPECT_EQ(readFile(file(5)), tableFile(defaultRecords(5)));
    EXPECT_FALSE(fileExists(file(4)));
}

TEST_F(HighscoreRun, WithoutADirectoryTheGameGoesOnAndSaysItCouldNotSave)
{
    setenv("HOME", (home + "/missing").c_str(), 1);
    script(typed("zed"));
    append({key(SDLK_SPACE)});
    Output o = episode(5000);
    // Two saves fail in one episode, the first after the missing file is noted and the second
    // after the name is taken, and each prints kNotSaved.
    EXPECT_EQ(o.out, kNoDir + kDirFailed + kNoFile + kNotSaved + kNotSaved);
    const std::string notMade = "Cannot make " + home + "/missing/.corrivane: cannot open the directory " +
                                home + "/missing: No such file or directory\n";
    const std::string why = "Cannot save " + home +
                            "/missing/.corrivane/highscore.4: cannot open the directory " + home +
                            "/missing: No such file or directory\n";
    EXPECT_EQ(o.err, notMade + why + why) << "the directory and each failed save say why";
    EXPECT_EQ(remaining(), 0u);
    // The new score is still shown from memory, pushing the first default down to second place.
    EXPECT_TRUE(placeShows(1, "zed"));
    EXPECT_TRUE(placeShows(2, "Edvin"));
}

TEST_F(HighscoreRun, WithoutThePictureTheTableIsSavedWithoutTheNewScore)
{
    failOn(kPicture);
    Output o = episode(300);
    // The picture is missing for both name entry and the table screen, so its message appears
    // twice.
    EXPECT_EQ(o.err, kHighscorePictureMissing + kHighscorePictureMissing);
    EXPECT_EQ(o.out, kNoDir + kNoFile);
    EXPECT_EQ(countCalls("SDL_WaitEvent"), 0u);
    EXPECT_EQ(readFile(file()), tableFile(defaultRecords(4)));
}

// A table that cannot be read, or whose reading fails part-way, is shown as
// far as it was read, and a total that earns a place there is shown in it,
// but the file is left as it was.
TEST_F(HighscoreRun, AFileThatCannotBeReadIsNotWrittenOver)
{
    ASSERT_EQ(mkdir((home + "/.corrivane").c_str(), 0700), 0);
    const std::string elsewhere = home + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const std::string table = tableFile(defaultRecords(4));
    struct Case {
        const char* what;
        bool link;        // the file is a link to a directory; else the default table
        off_t readable;   // bytes of the file read before a read fails; -1: never
        std::string why;  // the file's trouble
    };
    const Case cases[] = {
        {"a link to a directory", true, -1, "it is a directory"},
        {"a read error after three records", false,
         static_cast<off_t>((kTableHeader + defaultRecords(4, 1, 3)).size()),
         "after line 8: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself rather than its target, so that each case starts clean.
        std::filesystem::remove(file());
        if (c.link)
            ASSERT_EQ(symlink(elsewhere.c_str(), file().c_str()), 0);
        else
            writeFile(file(), table);
        std::optional<filecalls::ReadFailsAfter> failing;
        if (c.readable >= 0) failing.emplace(file(), c.readable);

        const std::string why = "Cannot read " + file() + ": " + c.why + "; it is not saved over\n";
        script({key(SDLK_a)});
        Output o = episode(250);
        EXPECT_EQ(o.out, "") << "nothing to save for a total without a place";
        // 250 earns no place, so only the reading reports its trouble.
        EXPECT_EQ(o.err, why);

        clearCalls();
        script(typed("amy"));
        append({key(SDLK_SPACE)});
        o = episode(251);
        EXPECT_EQ(o.out, kNotSaved);
        // 251 earns the tenth place, but the save is refused, and the reason is not repeated.
        EXPECT_EQ(o.err, why) << "named once, when it is read";
        EXPECT_EQ(remaining(), 0u);
        EXPECT_TRUE(placeShows(10, "amy")) << "the table is shown from memory";
        // The injected failure is dropped first, so that the checks below read the file normally.
        failing.reset();
        struct stat st {};
        // lstat looks at the link itself, not at the directory it points to.
        ASSERT_EQ(lstat(file().c_str(), &st), 0);
        if (c.link) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the file is left as it was";
        } else {
            EXPECT_EQ(readFile(file()), table) << "the file is left as it was";
        }
    }
}

// Without SDL up, so that the child ends as the game would.
using HighscoreRunAlone = PlainTest;

TEST_F(HighscoreRunAlone, AFileGoneBetweenTheTwoTestsEndsTheProgram)
{
    std::unique_ptr<HighscoreTable> table;
    failOn(kPicture);
    // A null screen and a failing picture let the constructor make the directory and the file
    // without SDL.
    capture([&] { table = std::make_unique<HighscoreTable>(nullptr, 0, 4); });
    ASSERT_TRUE(fileExists(table->fileName));
    EXPECT_TRUE(highscore::readFoundTable(table->fileName, table->entries)) << "a file that is there is read";

    ASSERT_EQ(std::remove(table->fileName), 0);
    // The call ends its process, so it runs in a child; the parent keeps the test going and checks
    // the exit status and the output.
    ChildResult child = runInChild([&] { highscore::readFoundTable(table->fileName, table->entries); });
    EXPECT_EQ(child.status, 255);
    EXPECT_EQ(child.out,
              "\nUh, no permission to acces highscore file. We checked this before, but it now fails! \n");
    EXPECT_EQ(child.err, "");
}

}  // namespace
