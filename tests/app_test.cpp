/*
 * Drives the whole program through scripted input steps and checks the library calls it makes, in
 * order, together with its exit status and its output. Program::runProgram hands the script over,
 * runs corrivane::corrivaneMain() in a child, and has the child write each recorded call, the
 * window caption and the count of unused steps to a log under home, which the parent reads back
 * into made. only() then filters made by prefix, so each test compares just the calls it is about:
 * start-up order, fatal start-up failures, running on without audio, icon or music, and when the
 * menu, game and credits music are loaded, played, halted and freed.
 */
#include "harness.h"
#include "test_support.h"

#include "frontend/app.h"

#include <sstream>

using namespace harness;
using namespace support;

namespace {

// Menu clicks shared by the tests below; each is one scripted step.
const Step kNewGame = clickOnItem(kNewGameItem);
const Step kSettings = clickOnItem(kSettingsItem);
const Step kAbout = clickOnItem(kAboutItem);
const Step kExit = clickOnItem(kExitItem);

class Program : public PlainTest {
  protected:
    // Runs the whole program in a child on the script; the calls it made and
    // the caption it set are kept for the checks.
    ChildResult runProgram(std::vector<Step> steps)
    {
        // The script is handed over before the child starts, so the child runs with these steps.
        script(std::move(steps));
        // The child's findings reach the parent only through this file, one entry per line.
        std::string log = home + "/calls.log";
        ChildResult r = runInChild([&] {
            // The child runs the real entry point; everything recorded below is what that run left
            // behind.
            int status = corrivane::corrivaneMain();
            std::ostringstream all;
            for (const auto& c : calls()) all << c << "\n";
            char* title = nullptr;
            // The caption pointer can stay null if none was set, which the log records as "none".
            SDL_WM_GetCaption(&title, nullptr);
            all << "caption " << (title ? title : "none") << "\n";
            // The number of script steps left unused; the tests expect 0, so the program must have
            // read every step before it ended.
            all << "remaining " << remaining() << "\n";
            writeFile(log, all.str());
            // Exiting with main's own status makes r.status that status; the log is written first
            // so it is complete when the parent reads it.
            std::exit(status);
        });
        std::istringstream in(readFile(log));
        // Cleared so that a test calling runProgram in a loop sees only the latest run's calls.
        made.clear();
        for (std::string line; std::getline(in, line);) made.push_back(line);
        return r;
    }
    void writeSettings(const std::string& lines) { writeFile(home + "/.corrivanerc", lines); }
    // The calls made that start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<std::string> prefixes)
    {
        // Order of made is kept. The break stops a call that matches two prefixes from being kept
        // twice, so each call appears at most once.
        std::vector<std::string> kept;
        for (const auto& c : made)
            for (const auto& p : prefixes)
                if (c.compare(0, p.size(), p) == 0) {
                    kept.push_back(c);
                    break;
                }
        return kept;
    }
    std::vector<std::string> made;
};

TEST_F(Program, StartsInOrderAndLeavesEveryWayWithBothFarewellLines)
{
    // Three ways out: the Exit item, the Escape key and a quit event. Pointing at New game first
    // only hovers, so none of them starts a game.
    for (const Step& leave : {kExit, key(SDLK_ESCAPE), quit()}) {
        ChildResult r = runProgram({pointAtItem(kNewGameItem), leave});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, kNoConfig + kFarewell);
        // Only these calls are compared, so other drawing and event calls may come between them in
        // any number.
        EXPECT_EQ(
            only({"SDL_Init", "Mix_OpenAudio", "SDL_SetVideoMode", "TTF_Init", "SDL_LoadBMP", "Mix_LoadMUS",
                  "Mix_PlayMusic", "IMG_Load", "Mix_CloseAudio", "Mix_HaltMusic", "Mix_FreeMusic"}),
            (std::vector<std::string>{
                "SDL_Init 48", "Mix_OpenAudio 22050 32784 2 4096", "SDL_SetVideoMode 800 600 16 0",
                "TTF_Init", "SDL_LoadBMP pics/icon.bmp", "Mix_LoadMUS sounds/MenueMusic.it",
                "Mix_PlayMusic sounds/MenueMusic.it -1", "IMG_Load pics/MenuePic.jpg",
                // The menu music is given back before the device closes.
                "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it", "Mix_CloseAudio"}));
        // runProgram logs the caption, then the remaining count, after all calls, so these are
        // always the last two lines.
        EXPECT_EQ(made.back(), "remaining 0");
        EXPECT_EQ(made[made.size() - 2], "caption Corrivane  v.0.32");
        // No run here changes the settings, and none writes the file.
        EXPECT_FALSE(fileExists(home + "/.corrivanerc")) << "quitting writes no settings";
    }
}

TEST_F(Program, FatalStartUpFailures)
{
    struct Case {
        const char* failing;
        const char* err;
    };
    // Each message is compared byte for byte, leading space included.
    const Case cases[] = {
        {"SDL_Init", "Error : could not init video device\n"},
        {"SDL_SetVideoMode", " Error could not set video mode\n"},
        {"TTF_Init", "Error : could not init ttf-lib : injected failure of TTF_Init\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Cleared first, so each case injects just its own failure and not the ones before it as
        // well.
        clearFailures();
        failOn(c.failing);
        ChildResult r = runProgram({quit()});
        // Every one of these failures ends the run with status 255, and stdout stays empty,
        // kNoConfig included.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Program, RunsOnWithoutAnAudioDevice)
{
    // The run still ends with status 0; kNoAudio is printed ahead of the settings message.
    failOn("Mix_OpenAudio");
    ChildResult r = runProgram({quit()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kNoAudio + kNoConfig + kFarewell);
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, RunsOnWithoutIconOrMenuMusic)
{
    // Both files are failed, yet the about screen, a game and the menu run and the program ends
    // normally.
    failOn("pics/icon.bmp");
    failOn("sounds/MenueMusic.it");
    ChildResult r = runProgram({kAbout, key(SDLK_a), kNewGame, key(SDLK_ESCAPE), quit()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kNoConfig + kFarewell);
}

TEST_F(Program, MenuMusicStopsForGameAndAboutAndStartsAgainFromTheTop)
{
    // Script: new game and leave it, about and leave it with Space, then Exit.
    ChildResult r = runProgram({kNewGame, key(SDLK_ESCAPE), kAbout, key(SDLK_SPACE), kExit});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        only({"Mix_LoadMUS", "Mix_PlayMusic", "Mix_HaltMusic", "Mix_FreeMusic", "SDL_Delay 200",
              "Mix_CloseAudio"}),
        (std::vector<std::string>{
            "Mix_LoadMUS sounds/MenueMusic.it", "Mix_PlayMusic sounds/MenueMusic.it -1",
            // New game: the menu music goes, the game's own plays and goes.
            "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it", "Mix_LoadMUS sounds/GameMusic.it",
            "Mix_PlayMusic sounds/GameMusic.it -1", "Mix_HaltMusic", "Mix_FreeMusic sounds/GameMusic.it",
            "Mix_LoadMUS sounds/MenueMusic.it", "Mix_PlayMusic sounds/MenueMusic.it -1",
            // About: 200 ms of silence, then the credits.
            "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it", "SDL_Delay 200",
            "Mix_LoadMUS sounds/CreditsMusic.it", "Mix_PlayMusic sounds/CreditsMusic.it 0", "Mix_HaltMusic",
            "Mix_FreeMusic sounds/CreditsMusic.it", "Mix_LoadMUS sounds/MenueMusic.it",
            "Mix_PlayMusic sounds/MenueMusic.it -1", "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it",
            "Mix_CloseAudio"}));
}

TEST_F(Program, WithMusicOffNoMusicIsLoadedOrPlayed)
{
    // With a settings file present, kNoConfig is not printed, so stdout holds only the farewell.
    writeSettings("Sound = 0\n");
    ChildResult r = runProgram({kNewGame, key(SDLK_ESCAPE), kAbout, key(SDLK_SPACE), kExit});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kFarewell);
    // With nothing loaded there is nothing to halt or free; the pause before
    // the about screen stays.
    EXPECT_EQ(only({"Mix_LoadMUS", "Mix_PlayMusic", "Mix_HaltMusic", "Mix_FreeMusic", "SDL_Delay 200",
                    "Mix_CloseAudio"}),
              (std::vector<std::string>{"SDL_Delay 200", "Mix_CloseAudio"}));
}

TEST_F(Program, MenuMusicFollowsTheMusicSwitchOfTheSettings)
{
    // The settings screen's last row switches the music on or off.
    const Step musicOn = clickOnOption(4, 0);
    // Row 4, column 1 switches the music off; column 0 switches it on.
    const Step musicOff = clickOnOption(4, 1);
    // Trace: the music plays from start; Okay with on changes nothing; Okay with off halts and
    // frees it; Escape with off keeps it off; quitting the screen with on loads and plays it
    // again; Exit then halts and frees it.
    ChildResult r = runProgram({
        kSettings,
        musicOn,
        clickOnOkay(),  // on stays on
        kSettings,
        musicOff,
        clickOnOkay(),  // off: stop
        kSettings,
        musicOff,
        key(SDLK_ESCAPE),  // still off
        kSettings,
        musicOn,
        quit(),  // on again: start
        kExit,
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        only({"Mix_LoadMUS", "Mix_PlayMusic", "Mix_HaltMusic", "Mix_FreeMusic"}),
        (std::vector<std::string>{"Mix_LoadMUS sounds/MenueMusic.it", "Mix_PlayMusic sounds/MenueMusic.it -1",
                                  "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it",
                                  "Mix_LoadMUS sounds/MenueMusic.it", "Mix_PlayMusic sounds/MenueMusic.it -1",
                                  "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it"}));
    // The file left at the end records the music as on, the last choice made.
    EXPECT_NE(readFile(home + "/.corrivanerc").find("\nSound = 1\n"), std::string::npos);
}

}  // namespace
