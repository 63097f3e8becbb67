// Each picture, sound and the font missing in turn, met where a player meets
// it: the whole program runs in a child and is driven to the screen that
// loads the file. A picture a screen cannot do without ends the program with
// its message and status 255; the others leave the screen's own fallback.
#include "harness.h"

#include "abuse_player.h"

#include "common/constants.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;
using namespace abuse;

namespace {

class AbusePictures : public PlainTest {
  protected:
    ChildResult run(const std::vector<std::string>& missing, std::vector<Step> steps)
    {
        for (const std::string& path : missing) failOn(path);
        setTime(kDealTime);
        return runProgram(std::move(steps));
    }
};

TEST_F(AbusePictures, PicturesAScreenCannotDoWithoutEndTheProgram)
{
    struct Case {
        std::string path;
        std::vector<Step> steps;
        std::string err;
    };
    std::vector<Case> cases = {
        {"pics/MenuePic.jpg", toSettingsAndOut(), kMenuPictureMissing},
        {"pics/LorventPic.jpg", toAboutAndOut(), kAboutPictureMissing},
        {"balls/marked.png", toGameAndOut(), kMarkedBallMissing},
        {"pics/GamePic.jpg", toGameAndOut(), kBackgroundMissing},
    };
    for (int i = 1; i <= 5; ++i)
        cases.push_back({"balls/shiny/ball" + std::to_string(i) + ".png", toGameAndOut(), kBallMissing});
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
    const Case cases[] = {
        // No icon: the window simply has none.
        {{"pics/icon.bmp"}, toSettingsAndOut(), kNoConfig + kFarewell, ""},
        // No okay pictures: the settings screen works and saves all the same.
        {{"pics/okay.png", "pics/okay-inverse.png"},
         {pointAtItem(kSettingsItem), clickOnItem(kSettingsItem), clickOnOkay(), key(SDLK_ESCAPE)},
         kNoConfig + kFarewell,
         ""},
        // No finish picture: the game ends without finish screen or high scores.
        {{"pics/FinishPic.png"}, wholeGameWithName(), kNoConfig + kFarewell, kFinishPictureMissing},
        // No high-score picture: neither the name entry nor the table shows,
        // the new score is lost, the table is saved as it was.
        {{"pics/HighscorePic.png"},
         wholeGameWithName(),
         kNoConfig + kNoDir + kNoFile + kFarewell,
         kHighscorePictureMissing + kHighscorePictureMissing},
        // No sound at all: a silent but whole game.
        {{"sounds/MenueMusic.it", "sounds/CreditsMusic.it", "sounds/GameMusic.it", "sounds/kickoff.wav",
          "sounds/nono.wav", "sounds/gameover.wav"},
         wholeGameWithName(),
         kNoConfig + kNoDir + kNoFile + kFarewell,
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
            EXPECT_EQ(readFile(tablePath), tableFile(defaultRecords(4)));
        }
    }
}

TEST_F(AbusePictures, WithoutTheFontEveryTextFailsAloudAndTheGameGoesOn)
{
    ChildResult r = run({corrivane::kFontFile}, wholeGameWithName());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kNoConfig + kNoDir + kNoFile + kFarewell);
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
