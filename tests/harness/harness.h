// Headless test harness: scripted input, observable SDL and mixer calls,
// output capture, child processes and pixel reads.
//
// The test binaries are linked with --wrap for the SDL calls below, so the
// real screen code runs unchanged while the harness decides what the next
// event is, where the pointer stands while it is handled, and which loads or
// initialisations fail.
#pragma once

#include <SDL.h>

#include <ctime>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace harness {

// One scripted event and the pointer position that SDL_GetMouseState reports
// while the screen handles it.
struct Step {
    SDL_Event event{};
    int x = 0;
    int y = 0;
    bool waitFails = false;  // SDL_WaitEvent returns 0 instead of an event
};

Step motion(int x, int y);
Step button(int x, int y, Uint8 which = SDL_BUTTON_LEFT);
Step buttonUp(int x, int y, Uint8 which = SDL_BUTTON_LEFT);
Step key(SDLKey sym, SDLMod mod = KMOD_NONE);
Step keyUp(SDLKey sym);
Step quit();
Step waitFailure();
// Any other event type (window activation and the like).
Step other(Uint8 type);

// Replaces the script. The script is the event queue: SDL_WaitEvent and
// SDL_PollEvent take its steps in order. The pointer position starts at
// (0, 0).
void script(std::vector<Step> steps);
void append(std::vector<Step> steps);
size_t remaining();
// Where the pointer stands when no step has set it yet.
void setPointer(int x, int y);

// Thrown by SDL_WaitEvent when the script has run out: a screen that waits
// for more input than the test gave it fails instead of blocking.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the input script ran out") {}
};

// The observable calls, in order, one text each:
//   "SDL_Delay 70", "SDL_Flip", "SDL_UpdateRect 78 65 42 42",
//   "SDL_UpdateRects 1 330 348 240 30" (first rectangle),
//   "IMG_Load pics/MenuePic.jpg", "SDL_LoadBMP pics/icon.bmp",
//   "Mix_LoadWAV sounds/nono.wav", "Mix_PlayChannel -1 sounds/nono.wav 0",
//   "Mix_HaltChannel -1", "Mix_FreeChunk sounds/nono.wav",
//   "Mix_LoadMUS sounds/GameMusic.it", "Mix_PlayMusic sounds/GameMusic.it -1",
//   "Mix_HaltMusic", "Mix_FreeMusic sounds/GameMusic.it" (or "Mix_FreeMusic null"),
//   "Mix_OpenAudio 22050 32784 2 4096", "Mix_CloseAudio",
//   "SDL_Init 48", "SDL_SetVideoMode 800 600 16 0", "TTF_Init",
//   "TTF_OpenFont fonts/FreeSerifBold.ttf 35", "SDL_EnableKeyRepeat 300 100",
//   "SDL_PumpEvents", "SDL_WaitEvent", "SDL_PollEvent",
//   "waitForKeyButtonOrClose" (the screens' shared wait, before the
//   SDL_WaitEvent calls it makes)
const std::vector<std::string>& calls();
void clearCalls();
// Calls whose text starts with the prefix.
std::vector<std::string> callsStartingWith(const std::string& prefix);
size_t countCalls(const std::string& prefix);

// Failure injection. A name of an initialisation ("SDL_Init",
// "SDL_SetVideoMode", "TTF_Init", "Mix_OpenAudio") makes that call fail; a
// file path makes IMG_Load, Mix_LoadMUS and SDL_RWFromFile fail for it.
void failOn(const std::string& nameOrPath);
void clearFailures();

// The clock that time() reports to the game; real time when unset.
void setTime(time_t t);
void useRealTime();

// SDL_Delay only records by default; set to true to really sleep.
void setRealDelays(bool on);

struct Output {
    std::string out;
    std::string err;
};
// Runs the function with the standard output and error streams captured to
// files, and returns their exact bytes.
Output capture(const std::function<void()>& fn);

struct ChildResult {
    int status = -1;  // exit status, or -1 when the child did not exit normally
    int signal = 0;   // the signal that ended it, if any
    std::string out;
    std::string err;
};
// Runs the function in a child process with both streams captured; the child
// ends with exit(0) when the function returns. A fatal path leaves its
// pictures behind on purpose, so the leak check of a sanitizer build is off in
// the child unless asked for.
ChildResult runInChild(const std::function<void()>& fn, bool leakCheck = false);

// Pixels of a surface as (r, g, b), and the value a colour maps to on it.
SDL_Color rgbAt(SDL_Surface* surface, int x, int y);
Uint32 pixelAt(SDL_Surface* surface, int x, int y);
Uint32 mapped(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b);
bool sameColour(SDL_Surface* surface, int x, int y, Uint8 r, Uint8 g, Uint8 b);
// Number of pixels in the rectangle that hold exactly the colour.
int countColour(SDL_Surface* surface, SDL_Rect area, Uint8 r, Uint8 g, Uint8 b);
// True when the two surfaces hold the same pixels in the rectangle.
bool sameArea(SDL_Surface* a, SDL_Surface* b, SDL_Rect area);
// True when every pixel of the rectangle differs by at most the given number
// of steps of the 16-bit display in each channel: the same pictures blended
// with other rounding.
bool nearlySameArea(SDL_Surface* a, SDL_Surface* b, SDL_Rect area, int steps);
// A copy of the display for later comparison; free with SDL_FreeSurface.
SDL_Surface* snapshot(SDL_Surface* surface);
// Writes a surface to a BMP file, to look at a failure.
void dump(SDL_Surface* surface, const std::string& path);

// The data directory the game reads its files from.
std::string dataDir();
// A fresh, empty temporary directory, removed with the fixture.
std::string makeTempDir();
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// Fixture: the dummy video and audio drivers, a fresh scratch folder as
// working directory that links to the data's pics/, fonts/, sounds/ and
// balls/ (and must hold nothing else when the test ends), HOME in a fresh
// temporary directory, SDL, the mixer and SDL_ttf up, an 800x600x16 display,
// an empty script and call log.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    SDL_Surface* screen = nullptr;
    std::string home;

  private:
    std::string scratch;
};

// Fixture without SDL: HOME in a fresh temporary directory, the scratch
// folder linked to the data as working directory, empty script and log.
class PlainTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string home;

  private:
    std::string scratch;
};

}  // namespace harness
