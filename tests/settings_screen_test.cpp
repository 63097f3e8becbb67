/*
 * Tests the settings screen that Config::setupScreen draws and runs. The tests cover what it
 * draws, which option of each row it shows selected and how presses change the record and redraw a
 * row. They also cover which ways out save the settings file and flash the okay button, and what
 * happens when pictures cannot be loaded. The fixture enters a folder of one-colour pictures,
 * builds a Config there and clears the log. run then scripts events, calls setupScreen and splits
 * the call log per event read. Because each picture, the frame, the panel and both option states
 * have distinct colours, single pixels tell what was drawn where.
 */
#include "harness.h"
#include "test_support.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/owners.h"

#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace harness;
using namespace support;

namespace {

// The pictures of these tests: a brown background, a yellow okay button of
// 100 by 30 and a smaller blue inverse one, so that every pixel tells which
// picture put it there.
constexpr Uint8 kBgR = 90, kBgG = 60, kBgB = 30;

// The five settings as one text, to compare in one go.
std::string describe(const Config& c)
{
    // Puts the ball set, bonus time and ball count first, then effects and music as on or off. The
    // defaults read "shiny 100 4 fx on music on".
    return std::string(c.ballScheme) + " " + std::to_string(c.bonusTime) + " " + std::to_string(c.nrOfBalls) +
           " fx " + (c.effects ? "on" : "off") + " music " + (c.sound ? "on" : "off");
}

class SettingsScreen : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The background covers the whole 800 by 600 screen. The okay picture (100 by 30) is one
        // pixel smaller each way than the 101 by 31 hit box, and the inverse one is smaller still,
        // so a flash leaves okay-coloured pixels at its right and bottom.
        enterPictureFolder({{"pics/MenuePic.jpg", 800, 600, {kBgR, kBgG, kBgB}},
                            {"pics/okay.png", 100, 30, {240, 240, 0}},
                            {"pics/okay-inverse.png", 90, 28, {0, 0, 240}}});
        // The record is built inside capture, and the output it prints is dropped.
        capture([&] { config = std::make_unique<Config>(screen); });
        clearCalls();
    }
    void TearDown() override
    {
        config.reset();  // the record gives back the latest background
        ScreenTest::TearDown();
    }
    // The settings file the record writes, under the test's home directory.
    std::string file() const { return home + "/.corrivanerc"; }
    // Runs the screen on the script and returns the call log of each event:
    // entry [0] holds the drawing before the first wait.
    std::vector<std::vector<std::string>> run(std::vector<Step> steps)
    {
        // The log is cleared after scripting, so only setupScreen's own calls are split; every way
        // out must return 0.
        script(std::move(steps));
        clearCalls();
        EXPECT_EQ(config->setupScreen(), 0);
        return callsPerEvent();
    }
    // Which option of the row is drawn in the selected red: its index, -1
    // for none; fails on an option in neither colour or in both.
    int selectedIn(size_t row)
    {
        // Counts red (255, 0, 0) and plain (51, 204, 204) pixels in the 62 by 28 box at each
        // option's x and y; exactly one of the two colours must be present.
        int selected = -1;
        for (size_t i = 0; i < kSettingsOptions[row].size(); ++i) {
            SDL_Rect r{static_cast<Sint16>(kSettingsOptions[row][i].x),
                       static_cast<Sint16>(kSettingsOptions[row][i].y), 62, 28};
            int red = countColour(screen, r, 255, 0, 0);
            int plain = countColour(screen, r, 51, 204, 204);
            EXPECT_TRUE((red > 0) != (plain > 0)) << "row " << row << " option " << i;
            if (red > 0) {
                EXPECT_EQ(selected, -1) << "two options selected in row " << row;
                selected = static_cast<int>(i);
            }
        }
        return selected;
    }
    std::vector<int> selectedInEveryRow()
    {
        std::vector<int> s;
        // One entry per row in row order, to compare with the five-element vectors below.
        for (size_t row = 0; row < kSettingsOptions.size(); ++row) s.push_back(selectedIn(row));
        return s;
    }
    std::unique_ptr<Config> config;
};

TEST_F(SettingsScreen, DrawsBackgroundFramePanelOkayTitleAndVersion)
{
    // The close request ends the screen at once, so log[0] holds the whole first drawing, which
    // begins with loading the background, okay and inverse pictures in that order.
    auto log = run({quit()});
    EXPECT_EQ(std::vector<std::string>(log[0].begin(), log[0].begin() + 3),
              (std::vector<std::string>{"IMG_Load pics/MenuePic.jpg", "IMG_Load pics/okay.png",
                                        "IMG_Load pics/okay-inverse.png"}));
    EXPECT_EQ(countCalls("SDL_Flip"), 1u);

    struct Pixel {
        int x, y;
        Uint8 r, g, b;
        const char* what;
    };
    // The black frame is one pixel wide around the panel (150, 200) to (649, 499), with the
    // background just outside it. The okay picture covers (520, 440) to (619, 469), which is 100
    // by 30.
    const Pixel pixels[] = {
        {0, 0, kBgR, kBgG, kBgB, "background"},
        {148, 300, kBgR, kBgG, kBgB, "background left of the frame"},
        {651, 300, kBgR, kBgG, kBgB, "background right of the frame"},
        {400, 198, kBgR, kBgG, kBgB, "background above the frame"},
        {400, 501, kBgR, kBgG, kBgB, "background below the frame"},
        {149, 199, 0, 0, 0, "frame, top left"},
        {650, 500, 0, 0, 0, "frame, bottom right"},
        {149, 350, 0, 0, 0, "frame, left"},
        {650, 350, 0, 0, 0, "frame, right"},
        {400, 199, 0, 0, 0, "frame, top"},
        {400, 500, 0, 0, 0, "frame, bottom"},
        {150, 200, 0, 100, 255, "panel, top left"},
        {649, 499, 0, 100, 255, "panel, bottom right"},
        {520, 440, 240, 240, 0, "okay, top left"},
        {619, 469, 240, 240, 0, "okay, bottom right"},
        {620, 469, 0, 100, 255, "panel right of okay"},
        {519, 440, 0, 100, 255, "panel left of okay"},
    };
    for (const Pixel& p : pixels) EXPECT_TRUE(sameColour(screen, p.x, p.y, p.r, p.g, p.b)) << p.what;

    // The white title sits at (350, 220), and five white labels sit 40 apart from y 300.
    EXPECT_GT(countColour(screen, SDL_Rect{350, 220, 150, 45}, 255, 255, 255), 50) << "title";
    for (int y : {300, 340, 380, 420, 460})
        EXPECT_GT(countColour(screen, SDL_Rect{200, static_cast<Sint16>(y), 120, 28}, 255, 255, 255), 20)
            << "label at " << y;
    EXPECT_GT(countColour(screen, SDL_Rect{640, 560, 100, 35}, 200, 0, 33), 50) << "version";
    // The trailing space makes the prefix match y 560 exactly, so each version text is updated
    // exactly once.
    EXPECT_EQ(countCalls("SDL_UpdateRects 1 640 560 "), 1u);
    EXPECT_EQ(countCalls("SDL_UpdateRects 1 670 560 "), 1u);
}

TEST_F(SettingsScreen, SelectionFollowsTheRecord)
{
    struct Case {
        const char* ballScheme;
        int bonusTime, nrOfBalls;
        bool effects, sound;
        std::vector<int> selected;  // per row; -1 for none
    };
    const Case cases[] = {
        {"shiny", 100, 4, true, true, {1, 2, 1, 0, 0}},      {"clear", 500, 3, false, false, {0, 0, 0, 1, 1}},
        {"woody", 200, 5, true, false, {2, 1, 2, 0, 1}},     {"smiley", 50, 4, false, true, {3, 3, 1, 1, 0}},
        {"shinyballs", 100, 4, true, true, {1, 2, 1, 0, 0}},  // a set name that begins the text counts
        {"smileys", 100, 4, true, true, {3, 2, 1, 0, 0}},    {"smile", 100, 4, true, true, {-1, 2, 1, 0, 0}},
        {"Clear", 100, 4, true, true, {-1, 2, 1, 0, 0}},     {"", 100, 4, true, true, {-1, 2, 1, 0, 0}},
        {"shiny", 0, 0, true, true, {1, -1, -1, 0, 0}},      {"shiny", 150, 6, true, true, {1, -1, -1, 0, 0}},
    };
    // Row 0 holds clear, shiny, woody and smiley; row 1 holds 500, 200, 100 and 50 seconds; row 2
    // holds 3, 4 and 5 balls; rows 3 and 4 hold on and off. A set name that begins the text is
    // selected, as in "smileys", but not a shorter, differently cased or empty text. A time or
    // count that matches no option selects nothing in its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ballScheme);
        std::snprintf(config->ballScheme, sizeof config->ballScheme, "%s", c.ballScheme);
        config->bonusTime = c.bonusTime;
        config->nrOfBalls = c.nrOfBalls;
        config->effects = c.effects;
        config->sound = c.sound;
        run({quit()});
        EXPECT_EQ(selectedInEveryRow(), c.selected);
        EXPECT_STREQ(config->ballScheme, c.ballScheme) << "kept as it was";
        // Leaving by close still writes the file with the record's values unchanged, even values
        // that match no option.
        EXPECT_EQ(readFile(file()), settingsFile(c.ballScheme, c.effects, c.sound, c.nrOfBalls, c.bonusTime));
    }
}

// Hit boxes: low edges exclusive, high edges inclusive.
TEST_F(SettingsScreen, PressHitsTheBoxesAtTheirEdges)
{
    struct Case {
        int x, y;
        int row;  // the row whose options a press redraws; -1 for none
    };
    std::vector<Case> cases;
    for (size_t row = 0; row < kSettingsOptions.size(); ++row)
        for (const Option& o : kSettingsOptions[row]) {
            int r = static_cast<int>(row);
            // A press on the option's corner, or on the other three corners up to 60 right and 30
            // down, redraws the option's row. A press one pixel further out on any side redraws
            // nothing.
            for (auto [x, y] : {std::pair{o.x, o.y}, {o.x + 60, o.y + 30}, {o.x + 60, o.y}, {o.x, o.y + 30}})
                cases.push_back({x, y, r});
            for (auto [x, y] : {std::pair{o.x - 1, o.y}, {o.x, o.y - 1}, {o.x + 61, o.y}, {o.x, o.y + 31}})
                cases.push_back({x, y, -1});
        }
    const Case more[] = {
        {519, 450, -1}, {621, 450, -1}, {530, 439, -1}, {530, 471, -1},  // just off the okay button
        {330, 335, -1}, {350, 339, -1}, {395, 310, -1}, {399, 310, -1},  // gaps between boxes
        {601, 300, -1}, {470, 420, -1}, {250, 300, -1}, {10, 10, -1},    // beside the rows
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));

    std::vector<Step> steps;
    // All presses go into one run and end with a close request, so the log holds the first
    // drawing, one entry per press and the close: cases plus 2.
    for (const Case& c : cases) steps.push_back(button(c.x, c.y));
    steps.push_back(quit());
    auto log = run(steps);
    ASSERT_EQ(log.size(), cases.size() + 2);

    // Options are drawn at point size 19.
    const std::string font = std::string("TTF_OpenFont ") + corrivane::kFontFile + " 19";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<std::string> want;
        if (c.row >= 0)
            for (const Option& o : kSettingsOptions[static_cast<size_t>(c.row)]) {
                want.push_back(font);
                want.push_back("SDL_UpdateRects 1 " + std::to_string(o.x) + " " + std::to_string(o.y));
            }
        std::vector<std::string> got = log[i + 1];
        for (std::string& g : got)
            if (g.rfind("SDL_UpdateRects 1 ", 0) == 0) g = g.substr(0, g.find(' ', g.find(' ', 18) + 1));
        EXPECT_EQ(got, want) << "press at " << c.x << ", " << c.y;
    }
}

TEST_F(SettingsScreen, PressStoresTheOptionAndRedrawsItsRow)
{
    struct Case {
        size_t row, option;
        Uint8 which;
        const char* after;
    };
    const Case cases[] = {
        {0, 0, SDL_BUTTON_LEFT, "clear 100 4 fx on music on"},
        {0, 1, SDL_BUTTON_RIGHT, "shiny 100 4 fx on music on"},
        {0, 2, SDL_BUTTON_MIDDLE, "woody 100 4 fx on music on"},
        {0, 3, SDL_BUTTON_LEFT, "smiley 100 4 fx on music on"},
        {1, 0, SDL_BUTTON_LEFT, "shiny 500 4 fx on music on"},
        {1, 1, SDL_BUTTON_LEFT, "shiny 200 4 fx on music on"},
        {1, 2, SDL_BUTTON_LEFT, "shiny 100 4 fx on music on"},
        {1, 3, SDL_BUTTON_LEFT, "shiny 50 4 fx on music on"},
        {2, 0, SDL_BUTTON_LEFT, "shiny 100 3 fx on music on"},
        {2, 1, SDL_BUTTON_LEFT, "shiny 100 4 fx on music on"},
        {2, 2, SDL_BUTTON_LEFT, "shiny 100 5 fx on music on"},
        {3, 0, SDL_BUTTON_LEFT, "shiny 100 4 fx on music on"},
        {3, 1, SDL_BUTTON_LEFT, "shiny 100 4 fx off music on"},
        {4, 0, SDL_BUTTON_LEFT, "shiny 100 4 fx on music on"},
        {4, 1, SDL_BUTTON_LEFT, "shiny 100 4 fx on music off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Each case starts from the defaults, so only the pressed row can differ; pressing the
        // option already held changes nothing, and any button works.
        config->setDefaults();
        // The second close request stays unread, which shows the press kept the screen open and
        // the first close request ended it.
        auto log = run({clickOnOption(c.row, c.option, c.which), quit(), quit()});
        EXPECT_EQ(remaining(), 1u) << "a press leaves the screen open";
        EXPECT_EQ(describe(*config), c.after);
        EXPECT_EQ(selectedIn(c.row), static_cast<int>(c.option));
        // The press's event holds a font opening and an update for each option of the row.
        EXPECT_EQ(log[1].size(), 2 * kSettingsOptions[c.row].size())
            << "the row's options, and nothing else, redrawn";
    }
}

TEST_F(SettingsScreen, NameOfTheSetIsReplacedOnlyByAPress)
{
    std::snprintf(config->ballScheme, sizeof config->ballScheme, "%s", "shinyballs");
    // (335, 335) lies in a gap between boxes, so the long name is kept; the press at (405, 305)
    // then replaces the whole text with "shiny".
    run({button(335, 335), quit()});
    EXPECT_STREQ(config->ballScheme, "shinyballs");
    run({button(405, 305), quit()});
    EXPECT_STREQ(config->ballScheme, "shiny");
}

TEST_F(SettingsScreen, EveryWayOutSavesAndOnlyOkayAndEscapeFlash)
{
    struct Case {
        const char* what;
        Step out;
        bool flash;
    };
    setPointer(335, 305);  // Escape with the pointer resting on "clear"
    const Case cases[] = {
        {"okay, top left", button(520, 440), true},
        {"okay, bottom right, right button", button(620, 470, SDL_BUTTON_RIGHT), true},
        {"Escape", key(SDLK_ESCAPE), true},
        {"close request", quit(), false},
        {"failed wait", waitFailure(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->setDefaults();
        std::remove(file().c_str());
        // Music off, 5 balls, 50 seconds, then 3 balls: the last press in a row decides.
        run({button(405, 465), button(475, 385), button(545, 345), motion(10, 10), button(335, 385), c.out,
             quit()});
        // The final close request stays unread, so each way out ended the screen at once.
        EXPECT_EQ(remaining(), 1u) << "left right after the way out";
        EXPECT_EQ(readFile(file()), settingsFile("shiny", true, false, 3, 50));
        std::vector<std::string> tail(calls().end() - 3, calls().end());
        // A flash ends with one update of the inverse picture's 90 by 28 area at (520, 440) and a
        // 200 ms pause. The inverse colour then covers up to (609, 467), and the okay colour still
        // shows at (610, 468). A close request or a failed wait leaves without drawing or pausing.
        if (c.flash) {
            EXPECT_EQ(tail, (std::vector<std::string>{"SDL_WaitEvent", "SDL_UpdateRects 1 520 440 90 28",
                                                      "SDL_Delay 200"}));
            EXPECT_TRUE(sameColour(screen, 520, 440, 0, 0, 240)) << "the inverse picture shows";
            EXPECT_TRUE(sameColour(screen, 609, 467, 0, 0, 240));
            EXPECT_TRUE(sameColour(screen, 610, 468, 240, 240, 0));
        } else {
            EXPECT_EQ(calls().back(), "SDL_WaitEvent");
            EXPECT_EQ(countCalls("SDL_Delay"), 0u);
            EXPECT_TRUE(sameColour(screen, 520, 440, 240, 240, 0));
        }
    }
}

TEST_F(SettingsScreen, LeavingWithoutChangeStillWritesTheFile)
{
    writeFile(file(), "BallScheme = woody\nTime = 500\n");
    // The old record is destroyed before the new one reads the two-key file; the keys the file
    // lacks take their defaults.
    config = nullptr;
    config = std::make_unique<Config>(screen);
    run({key(SDLK_ESCAPE)});
    // Escape with no press writes the full file: woody and 500 from the file, with 4 balls and
    // both sounds on from the defaults.
    EXPECT_EQ(readFile(file()), settingsFile("woody", true, true, 4, 500));
}

TEST_F(SettingsScreen, OtherEventsChangeNothing)
{
    run({quit()});
    // The first run only draws the screen, so that the second can be compared with it.
    SDL_Surface* before = snapshot(screen);
    auto log = run({motion(335, 305), buttonUp(335, 305), keyUp(SDLK_ESCAPE), key(SDLK_a), key(SDLK_RETURN),
                    other(SDL_ACTIVEEVENT), motion(530, 450), buttonUp(530, 450), quit()});
    // Entry 0 is the second run's drawing; every event after it, motions over an option or over
    // okay included, logs no call and leaves the screen as it was.
    for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], std::vector<std::string>{}) << "event " << i;
    EXPECT_TRUE(sameArea(screen, before, SDL_Rect{0, 0, 800, 600}));
    EXPECT_EQ(describe(*config), "shiny 100 4 fx on music on");
    SDL_FreeSurface(before);
}

TEST_F(SettingsScreen, SecondEntryLoadsThePicturesAgainAndShowsTheFirstEntrysChoices)
{
    // The presses choose clear, 50 seconds, 5 balls and effects off, leaving music on: the indexes
    // 0, 3, 2, 1 and 0 expected below.
    run({button(335, 305), button(475, 385), button(405, 425), button(545, 345), quit()});
    auto log = run({quit()});
    // The log only holds the second run, so its three loads show the pictures are loaded again on
    // each entry.
    EXPECT_EQ(countCalls("IMG_Load "), 3u);
    EXPECT_EQ(selectedInEveryRow(), (std::vector<int>{0, 3, 2, 1, 0}));
    EXPECT_NE(config->background, nullptr);
}

TEST_F(SettingsScreen, MissingOkayPicturesFlashTheHitBox)
{
    failOn("pics/okay.png");
    failOn("pics/okay-inverse.png");
    // With both okay pictures unloadable, a press inside the okay box still flashes the whole 101
    // by 31 hit box and pauses 200 ms. The panel colour stays there, and the file holds the
    // defaults.
    run({button(600, 460)});
    EXPECT_EQ(std::vector<std::string>(calls().end() - 2, calls().end()),
              (std::vector<std::string>{"SDL_UpdateRects 1 520 440 101 31", "SDL_Delay 200"}));
    EXPECT_TRUE(sameColour(screen, 520, 440, 0, 100, 255)) << "no button drawn";
    EXPECT_EQ(readFile(file()), kDefaultSettingsFile);
}

TEST_F(SettingsScreen, MissingBackgroundEndsTheProgramWithoutSaving)
{
    failOn("pics/MenuePic.jpg");
    // An unloadable background ends the process with status 255 and the background message, before
    // any settings file is written, so it runs in a child process.
    ChildResult r = runInChild([&] { config->setupScreen(); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, kBackgroundMissing);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fileExists(file()));
}

}  // namespace

namespace {

// With the game's own pictures: the okay button of 101 by 31 pixels fills
// the okay hit box, and its flash shows the inverse picture there over the
// okay picture.
class SettingsScreenWithGameData : public ScreenTest {};

TEST_F(SettingsScreenWithGameData, OkayButtonFlashesOverItsHitBox)
{
    std::unique_ptr<Config> config;
    capture([&] { config = std::make_unique<Config>(screen); });
    script({clickOnOkay()});
    clearCalls();
    config->setupScreen();
    // The okay flash is the last two calls: the 101 by 31 hit box updated at (520, 440), then the
    // pause.
    EXPECT_EQ(std::vector<std::string>(calls().end() - 2, calls().end()),
              (std::vector<std::string>{"SDL_UpdateRects 1 520 440 101 31", "SDL_Delay 200"}));
    SurfacePtr okay(IMG_Load("pics/okay.png"));
    SurfacePtr inverse(IMG_Load("pics/okay-inverse.png"));
    ASSERT_TRUE(okay && inverse);
    // The expected area starts from a display-format copy of the screen, with the panel colour
    // filled over the panel's 500 by 300 area.
    SurfacePtr panel(SDL_DisplayFormat(screen));
    SDL_Rect box{150, 200, 500, 300};
    SDL_FillRect(panel.get(), &box, SDL_MapRGB(panel->format, 0, 100, 255));
    // The inverse picture goes over the okay picture, which stays under it.
    for (SDL_Surface* picture : {okay.get(), inverse.get()}) {
        SDL_Rect at{520, 440, 0, 0};
        SDL_BlitSurface(picture, nullptr, panel.get(), &at);
    }
    EXPECT_TRUE(sameArea(screen, panel.get(), SDL_Rect{520, 440, 101, 31}));
}

}  // namespace
