#include "harness.h"

#include "frontend/app.h"

#include <sstream>

using namespace harness;

namespace {

constexpr const char* kNoConfig = "\nNo config file found. Loading defaults\n";
constexpr const char* kFarewell =
    "\nThanks for using Corrivane ver. 0.32\nVisit https://corrivane.example.org\n";

// Menu positions.
const Step kNewGame = button(400, 260);
const Step kSettings = button(400, 320);
const Step kAbout = button(400, 380);
const Step kExit = button(400, 440);

class Program : public PlainTest {
  protected:
    // Runs the whole program in a child on the script; the calls it made and
    // the caption it set are kept for the checks.
    ChildResult runProgram(std::vector<Step> steps)
    {
        script(std::move(steps));
        std::string log = home + "/calls.log";
        ChildResult r = runInChild([&] {
            int status = corrivaneMain();
            std::ostringstream all;
            for (const auto& c : calls()) all << c << "\n";
            char* title = nullptr;
            SDL_WM_GetCaption(&title, nullptr);
            all << "caption " << (title ? title : "none") << "\n";
            all << "remaining " << remaining() << "\n";
            writeFile(log, all.str());
            std::exit(status);
        });
        std::istringstream in(readFile(log));
        made.clear();
        for (std::string line; std::getline(in, line);) made.push_back(line);
        return r;
    }
    void writeSettings(const std::string& lines) { writeFile(home + "/.corrivanerc", lines); }
    // The calls made that start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<std::string> prefixes)
    {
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
    for (const Step& leave : {kExit, key(SDLK_ESCAPE), quit()}) {
        ChildResult r = runProgram({motion(400, 260), leave});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, std::string(kNoConfig) + kFarewell);
        EXPECT_EQ(
            only({"SDL_Init", "Mix_OpenAudio", "SDL_SetVideoMode", "TTF_Init", "SDL_LoadBMP", "Mix_LoadMUS",
                  "Mix_PlayMusic", "IMG_Load", "Mix_CloseAudio", "Mix_HaltMusic", "Mix_FreeMusic"}),
            (std::vector<std::string>{
                "SDL_Init 48", "Mix_OpenAudio 22050 32784 2 4096", "SDL_SetVideoMode 800 600 16 0",
                "TTF_Init", "SDL_LoadBMP pics/icon.bmp", "Mix_LoadMUS sounds/MenueMusic.it",
                "Mix_PlayMusic sounds/MenueMusic.it -1", "IMG_Load pics/MenuePic.jpg",
                // The menu music is given back before the device closes.
                "Mix_HaltMusic", "Mix_FreeMusic sounds/MenueMusic.it", "Mix_CloseAudio"}));
        EXPECT_EQ(made.back(), "remaining 0");
        EXPECT_EQ(made[made.size() - 2], "caption Corrivane  v.0.32");
        EXPECT_FALSE(fileExists(home + "/.corrivanerc")) << "quitting writes no settings";
    }
}

TEST_F(Program, FatalStartUpFailures)
{
    struct Case {
        const char* failing;
        const char* err;
    };
    const Case cases[] = {
        {"SDL_Init", "Error : could not init video device\n"},
        {"SDL_SetVideoMode", " Error could not set video mode\n"},
        {"TTF_Init", "Error : could not init ttf-lib : injected failure of TTF_Init\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        clearFailures();
        failOn(c.failing);
        ChildResult r = runProgram({quit()});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Program, RunsOnWithoutAnAudioDevice)
{
    failOn("Mix_OpenAudio");
    ChildResult r = runProgram({quit()});
    EXPECT_EQ(r.status, 0);
    // The message has no line end of its own: the next output follows it directly.
    EXPECT_EQ(r.out, std::string("Error: unable to open audio device") + kNoConfig + kFarewell);
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, RunsOnWithoutIconOrMenuMusic)
{
    failOn("pics/icon.bmp");
    failOn("sounds/MenueMusic.it");
    ChildResult r = runProgram({kAbout, key(SDLK_a), kNewGame, key(SDLK_ESCAPE), quit()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kNoConfig) + kFarewell);
}

TEST_F(Program, MenuMusicStopsForGameAndAboutAndStartsAgainFromTheTop)
{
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

// The settings screen's Music row: "on" at (330, 460), "off" at (400, 460);
// the okay button at (520, 440).
TEST_F(Program, MenuMusicFollowsTheMusicSwitchOfTheSettings)
{
    ChildResult r = runProgram({
        kSettings,
        button(340, 470),
        button(530, 450),  // on stays on
        kSettings,
        button(410, 470),
        button(530, 450),  // off: stop
        kSettings,
        button(410, 470),
        key(SDLK_ESCAPE),  // still off
        kSettings,
        button(340, 470),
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
    EXPECT_NE(readFile(home + "/.corrivanerc").find("\nSound = 1\n"), std::string::npos);
}

}  // namespace
