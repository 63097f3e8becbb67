/*
 * Tests the about screen: first the bounce frames of the studio picture as plain numbers, then
 * whole runs against the logging harness. These check the order of flips, delays, font opens and
 * updates, the credits music calls, the pixels left on the 800 by 600 screen, and an end with
 * status 255 when the picture or its backup cannot be had. The first fixture writes its own
 * one-colour picture and music file; the second runs on the game's own data.
 */
#include "harness.h"
#include "test_support.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/owners.h"
#include "frontend/about.h"

#include <SDL_image.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace harness;

namespace {

// The studio picture of these tests: 301 by 200 pixels of one green, so it
// stands at x = 400 - 150 = 250 and falls H = 400 pixels.
constexpr int kPicW = 301;
constexpr int kPicH = 200;
constexpr Uint8 kPicR = 0, kPicG = 200, kPicB = 0;

TEST(AboutBounce, FramesOfAPictureTwoHundredPixelsTall)
{
    // A fall of 400 pixels gives 91 frames; the checks below pin the first descent, two rises and
    // the last frame at 396.
    std::vector<int> y = corrivane::aboutBounceFrames(400.0);
    ASSERT_EQ(y.size(), 91u);
    EXPECT_EQ(std::vector<int>(y.begin(), y.begin() + 6), (std::vector<int>{0, 19, 41, 63, 86, 110}));
    EXPECT_EQ(y[20], 395) << "the first descent ends here";
    EXPECT_EQ(*std::max_element(y.begin(), y.begin() + 26), 395);
    for (int f = 31; f <= 34; ++f) EXPECT_EQ(y[f], 328) << "frame " << f;
    EXPECT_EQ(*std::min_element(y.begin() + 21, y.begin() + 50), 328) << "top of the first rise";
    EXPECT_EQ(y[59], 399);
    EXPECT_EQ(*std::max_element(y.begin() + 50, y.begin() + 66), 399) << "bottom of the second descent";
    for (int f = 68; f <= 76; ++f) EXPECT_EQ(y[f], 389) << "frame " << f;
    EXPECT_EQ(*std::min_element(y.begin() + 60, y.end()), 389) << "top of the second rise";
    EXPECT_EQ(y[90], 396);
}

TEST(AboutBounce, DropsTheFractionTowardZero)
{
    // 400 - 400 e^(-0.048) |cos 0.08| is 19.97...
    EXPECT_EQ(corrivane::aboutBounceY(400.0, 0.08), 19);
    // At time zero the picture stands at the top.
    EXPECT_EQ(corrivane::aboutBounceY(400.0, 0.0), 0);
    // With no height to fall there is no movement at any time.
    EXPECT_EQ(corrivane::aboutBounceY(0.0, 1.0), 0);
}

class AboutScreen : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        support::enterPictureFolder({{"pics/LorventPic.jpg", kPicW, kPicH, {kPicR, kPicG, kPicB}}});
        writeFile("sounds/CreditsMusic.it", support::silentWav(2205));
        // The config is built inside capture so its messages stay off the test output, and the
        // calls it makes are cleared before each test.
        capture([&] { config = std::make_unique<Config>(screen); });
        clearCalls();
    }
    std::unique_ptr<Config> config;
};

// The call log with every update reduced to its corner.
std::vector<std::string> condensed()
{
    std::vector<std::string> out;
    for (const std::string& c : calls()) {
        // The prefix test at position 0 keeps only single-rectangle updates, whose corner is then
        // read with sscanf.
        if (c.rfind("SDL_UpdateRects 1 ", 0) == 0) {
            int x = 0, y = 0;
            std::sscanf(c.c_str(), "SDL_UpdateRects 1 %d %d", &x, &y);
            out.push_back("update " + std::to_string(x) + " " + std::to_string(y));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TEST_F(AboutScreen, RunsBlackPauseBounceFadesAndWaitInOrder)
{
    config->sound = false;
    // Motion, key release, button release and the active event do not end the wait; the space key
    // does, so the quit request behind it stays queued.
    script({motion(10, 10), keyUp(SDLK_a), buttonUp(5, 5), other(SDL_ACTIVEEVENT), key(SDLK_SPACE), quit()});
    EXPECT_EQ(aboutScreen(screen, config.get()), 0);
    EXPECT_EQ(remaining(), 1u) << "the key ends the wait; the close request after it is left in the queue";

    const std::string font = std::string("TTF_OpenFont ") + corrivane::kFontFile + " ";
    std::vector<std::string> want = {"SDL_Flip", "SDL_Delay 600", "IMG_Load pics/LorventPic.jpg"};
    for (int f = 0; f < 91; ++f) want.push_back("SDL_Flip");
    want.push_back("SDL_Delay 400");
    // Each of the 67 fade steps opens the font at size 100 for the title and at 28 for the studio
    // line, updating each text's area.
    for (int i = 0; i < 67; ++i)
        for (const char* t : {"100", "update 155 60", "28", "update 155 180"})
            want.push_back(t[0] == 'u' ? t : font + t);
    want.push_back("SDL_Delay 400");
    // The team credit fades alone in 67 steps at size 20 at (200, 250).
    for (int i = 0; i < 67; ++i) {
        want.push_back(font + "20");
        want.push_back("update 200 250");
    }
    want.push_back("SDL_Delay 500");
    // The three thanks lines fade together, one font open and one update per line per step, at y
    // 330, 360 and 390.
    for (int i = 0; i < 67; ++i)
        for (int y : {330, 360, 390}) {
            want.push_back(font + "18");
            want.push_back("update 155 " + std::to_string(y));
        }
    // What was pressed during the show is let into the queue, then the
    // shared wait takes events up to the key and nothing follows it.
    want.push_back("SDL_PumpEvents");
    want.push_back("waitForKeyButtonOrClose");
    // Five waits: the four ignored events and the space key.
    for (int i = 0; i < 5; ++i) want.push_back("SDL_WaitEvent");
    EXPECT_EQ(condensed(), want) << "with music off no music is touched";
}

TEST_F(AboutScreen, PlaysTheCreditsMusicOnceAndStopsItAtTheEnd)
{
    script({key(SDLK_SPACE)});
    aboutScreen(screen, config.get());
    const std::vector<std::string>& log = calls();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{"Mix_LoadMUS sounds/CreditsMusic.it",
                                        "Mix_PlayMusic sounds/CreditsMusic.it 0", "SDL_Flip"}));
    EXPECT_EQ(
        std::vector<std::string>(log.end() - 3, log.end()),
        (std::vector<std::string>{"SDL_WaitEvent", "Mix_HaltMusic", "Mix_FreeMusic sounds/CreditsMusic.it"}));
    // Four calls in all: load, play, halt and free.
    EXPECT_EQ(countCalls("Mix_"), 4u);
}

TEST_F(AboutScreen, MissingMusicLeavesTheScreenSilent)
{
    failOn("sounds/CreditsMusic.it");
    script({button(3, 3)});
    Output o = capture([&] { EXPECT_EQ(aboutScreen(screen, config.get()), 0); });
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(callsStartingWith("Mix_"),
              (std::vector<std::string>{"Mix_LoadMUS sounds/CreditsMusic.it", "Mix_PlayMusic null 0"}));
    // One flip for the black screen plus one per bounce frame, 1 + 91.
    EXPECT_EQ(countCalls("SDL_Flip"), 92u);
}

TEST_F(AboutScreen, PictureRestsWhereTheLastFrameDrewItOnBlack)
{
    config->sound = false;
    script({button(1, 1)});
    aboutScreen(screen, config.get());

    // Last frame: y = 396, so rows 396 to 595 hold the picture. The texts may
    // cover its top rows; from row 420 down it is whole.
    SDL_Rect whole{250, 420, kPicW, 596 - 420};
    // Every pixel of the picture's lower 176 rows, 301 * 176 of them, must keep the picture's
    // green.
    EXPECT_EQ(countColour(screen, whole, kPicR, kPicG, kPicB), kPicW * (596 - 420));
    SDL_Rect everythingElse[] = {
        {0, 0, 800, 396}, {0, 596, 800, 4}, {0, 396, 250, 200}, {551, 396, 249, 200}};
    for (const SDL_Rect& r : everythingElse)
        EXPECT_EQ(countColour(screen, r, kPicR, kPicG, kPicB), 0)
            << "earlier frames are put back to black: " << r.x << " " << r.y << " " << r.w << " " << r.h;
    EXPECT_TRUE(sameColour(screen, 5, 5, 0, 0, 0));
    EXPECT_TRUE(sameColour(screen, 795, 300, 0, 0, 0));
}

TEST_F(AboutScreen, TextsEndInTheLastColourOfTheRamp)
{
    config->sound = false;
    script({quit()});
    aboutScreen(screen, config.get());
    struct Area {
        SDL_Rect rect;
        const char* what;
    };
    const Area areas[] = {
        {{155, 60, 500, 110}, "title"},
        {{155, 180, 500, 35}, "studio line"},
        {{200, 250, 560, 30}, "team credit"},
        {{155, 330, 120, 25}, "thanks"},
        {{155, 360, 560, 25}, "first thanks line"},
        {{155, 390, 95, 5}, "second thanks line, above the picture"},
    };
    // The last ramp colour must show in each text area, more than 20 pixels of it.
    for (const Area& a : areas) EXPECT_GT(countColour(screen, a.rect, 66, 198, 198), 20) << a.what;
    // A step just before the last one would leave this colour; none of it may remain.
    EXPECT_EQ(countColour(screen, SDL_Rect{0, 0, 800, 600}, 65, 195, 195), 0) << "no earlier step shows";
}

TEST_F(AboutScreen, MissingPictureEndsTheProgram)
{
    config->sound = false;
    failOn("pics/LorventPic.jpg");
    ChildResult r = runInChild([&] { aboutScreen(screen, config.get()); });
    // The missing picture ends the child with status 255 and only the expected error line.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, support::kAboutPictureMissing);
    EXPECT_EQ(r.out, "");
}

#if defined(__SANITIZE_ADDRESS__)
#define CORRIVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORRIVANE_ASAN 1
#endif
#endif

long addressSpaceInUse()
{
    // The first field of statm is the program's total size in pages, turned into bytes by the page
    // size.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

TEST_F(AboutScreen, BackupThatCannotBeMadeEndsTheProgram)
{
#ifdef CORRIVANE_ASAN
    GTEST_SKIP() << "an address-space limit does not mix with the address sanitizer";
#endif
    // A big picture loads; then the address space is limited so that a
    // second surface of its size no longer fits.
    constexpr long kBytes = 2000L * 1500 * 3;
    ASSERT_TRUE(support::writePicture("pics/LorventPic.jpg", 2000, 1500, support::Rgb{1, 2, 3}));
    config->sound = false;
    ChildResult r = runInChild([&] {
        rlimit limit{};
        // The limit allows the current use plus 1.5 such surfaces, 13,500,000 bytes, so the loaded
        // picture fits but a second surface for the backup does not.
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(addressSpaceInUse() + kBytes + kBytes / 2);
        setrlimit(RLIMIT_AS, &limit);
        aboutScreen(screen, config.get());
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error : could not set background backup : Out of memory\n");
}

}  // namespace

namespace {

// With the game's own data: the studio picture of 300 by 200 pixels ends at
// x 250, y 396, and the credits music is the game's module.
class AboutScreenWithGameData : public ScreenTest {};

TEST_F(AboutScreenWithGameData, PictureRestsOnTheBottomAndTheModulePlays)
{
    std::unique_ptr<Config> config;
    capture([&] { config = std::make_unique<Config>(screen); });
    clearCalls();
    script({button(1, 1)});
    aboutScreen(screen, config.get());
    EXPECT_EQ(countCalls("Mix_PlayMusic sounds/CreditsMusic.it 0"), 1u);

    SurfacePtr picture(IMG_Load("pics/LorventPic.jpg"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->h, 200);
    SurfacePtr expected(SDL_DisplayFormat(picture.get()));
    SurfacePtr shown(SDL_DisplayFormat(picture.get()));
    // The picture's area on screen, starting at its last place (250, 396).
    SDL_Rect from{250, 396, static_cast<Uint16>(picture->w), 200};
    SDL_BlitSurface(screen, &from, shown.get(), nullptr);
    // Below the texts the picture stands whole and unchanged.
    EXPECT_TRUE(sameArea(shown.get(), expected.get(), SDL_Rect{0, 24, static_cast<Uint16>(picture->w), 176}));
    EXPECT_FALSE(sameArea(shown.get(), expected.get(), SDL_Rect{0, 0, static_cast<Uint16>(picture->w), 24}))
        << "the last thanks line is drawn over its top";
    // The four rows under the picture, 800 * 4 = 3200 pixels, stay black.
    EXPECT_EQ(countColour(screen, SDL_Rect{0, 596, 800, 4}, 0, 0, 0), 3200);
}

}  // namespace
