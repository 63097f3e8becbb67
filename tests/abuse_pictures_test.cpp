// Each picture, sound and the font missing in turn, met where a player meets
// it: the whole program runs in a child and is driven to the screen that
// loads the file. A picture a screen cannot do without ends the program with
// its message and status 255; the others leave the screen's own fallback.
#include "harness.h"

#include "abuse_player.h"
#include "frontend/app.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;
using namespace abuse;

namespace {

std::vector<Step> toSettingsAndOut()
{
    return {motion(410, 328), button(410, 328), key(SDLK_ESCAPE), key(SDLK_ESCAPE)};
}

std::vector<Step> toAboutAndOut()
{
    return {motion(410, 388), button(410, 388), key(SDLK_x), key(SDLK_ESCAPE)};
}

std::vector<Step> toGameAndOut()
{
    return {motion(410, 268), button(410, 268), key(SDLK_ESCAPE), key(SDLK_ESCAPE)};
}

class AbusePictures : public PlainTest {
  protected:
    ChildResult run(const std::vector<std::string>& missing, std::vector<Step> steps)
    {
        for (const std::string& path : missing) failOn(path);
        script(std::move(steps));
        setTime(kDealTime);
        return runInChild([] { std::exit(corrivaneMain()); });
    }
};

TEST_F(AbusePictures, PicturesAScreenCannotDoWithoutEndTheProgram)
{
    struct Case {
        std::string path;
        std::vector<Step> steps;
        std::string err;
    };
    const std::string ballMissing = "ERROR: Ballpic not found\n";
    std::vector<Case> cases = {
        {"pics/MenuePic.jpg", toSettingsAndOut(),
         "Error : could not load title image : Couldn't open pics/MenuePic.jpg\n"},
        {"pics/LorventPic.jpg", toAboutAndOut(),
         "Error : could not load image tiles : Couldn't open pics/LorventPic.jpg\n"},
        {"balls/marked.png", toGameAndOut(), "ERROR: Marked-Ball-Pic not found\n"},
        {"pics/GamePic.jpg", toGameAndOut(), "Error: can not load background picture\n"},
    };
    for (int i = 1; i <= 5; ++i)
        cases.push_back({"balls/shiny/ball" + std::to_string(i) + ".png", toGameAndOut(), ballMissing});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        clearFailures();
        ChildResult r = run({c.path}, c.steps);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, kNoConfig);
    }
}

TEST_F(AbusePictures, PicturesWithAFallbackLeaveTheGameRunning)
{
    struct Case {
        std::vector<std::string> missing;
        std::vector<Step> steps;
        std::string out;
        std::string err;
    };
    const std::string defaults4 =
        "Edvin;3500;\nBrimwald;2250;\nQuess;2000;\nTirra;1750;\nVonni;1500;\nHask;1250;\nPellka;1000;\n"
        "Wenmar;750;\nLorventBBS;500;\nKrell;250;\n";
    const Case cases[] = {
        // No icon: the window simply has none.
        {{"pics/icon.bmp"}, toSettingsAndOut(), kNoConfig + farewell(), ""},
        // No okay pictures: the settings screen works and saves all the same.
        {{"pics/okay.png", "pics/okay-inverse.png"},
         {motion(410, 328), button(410, 328), button(570, 455), key(SDLK_ESCAPE)},
         kNoConfig + farewell(),
         ""},
        // No finish picture: the game ends without finish screen or high scores.
        {{"pics/FinishPic.png"},
         wholeGameWithName(),
         kNoConfig + farewell(),
         "Error: can not load finish-splash picture\n"},
        // No high-score picture: neither the name entry nor the table shows,
        // the new score is lost, the table is saved as it was.
        {{"pics/HighscorePic.png"},
         wholeGameWithName(),
         kNoConfig + kNoDir + kNoFile + farewell(),
         "Error: can not load highscore-splash picture\nError: can not load highscore-splash picture\n"},
        // No sound at all: a silent but whole game.
        {{"sounds/MenueMusic.it", "sounds/CreditsMusic.it", "sounds/GameMusic.it", "sounds/kickoff.wav",
          "sounds/nono.wav", "sounds/gameover.wav"},
         wholeGameWithName(),
         kNoConfig + kNoDir + kNoFile + farewell(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.front());
        clearFailures();
        std::string tablePath = home + "/.corrivane/highscore.4";
        std::remove(tablePath.c_str());
        std::remove((tablePath + ".lock").c_str());
        std::remove((home + "/.corrivanerc").c_str());
        rmdir((home + "/.corrivane").c_str());
        ChildResult r = run(c.missing, c.steps);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.missing.front() == "pics/HighscorePic.png") {
            EXPECT_EQ(readFile(tablePath), tableFile(defaults4));
        }
    }
}

TEST_F(AbusePictures, WithoutTheFontEveryTextFailsAloudAndTheGameGoesOn)
{
    ChildResult r = run({corrivane::kFontFile}, wholeGameWithName());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kNoConfig + kNoDir + kNoFile + farewell());
    // Only the text-drawing message, once per text the screens tried.
    std::istringstream lines(r.err);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        std::string prefix = "Couldn't load ";
        std::string suffix =
            std::string(" pt font from ") + corrivane::kFontFile + ": Couldn't open " + corrivane::kFontFile;
        ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
        ASSERT_GT(line.size(), prefix.size() + suffix.size()) << line;
        EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix) << line;
    }
    EXPECT_GT(count, 100);
    // The name was typed blind, and still saved.
    EXPECT_NE(readFile(home + "/.corrivane/highscore.4").find("\ntest;809;\n"), std::string::npos);
}

}  // namespace
