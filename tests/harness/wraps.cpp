// Link-time wrappers (-Wl,--wrap=NAME) around the SDL, SDL_image, SDL_mixer
// and SDL_ttf calls that the screens make. Each records its call, may fail on
// request, and otherwise calls the real function; SDL_WaitEvent,
// SDL_PollEvent and SDL_GetMouseState are served from the script.
#include "harness_state.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <thread>

using harness::detail::state;

namespace {

std::string rectText(const SDL_Rect& r)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d %d %d", r.x, r.y, r.w, r.h);
    return buf;
}

void record(const std::string& text)
{
    state().calls.push_back(text);
}

bool failing(const std::string& key)
{
    return state().failures.count(key) != 0;
}

// "null" for a null chunk, "unknown" for one not loaded through Mix_LoadWAV_RW since its name was
// recorded.
std::string chunkName(const Mix_Chunk* chunk)
{
    if (chunk == nullptr) return "null";
    auto it = state().chunkNames.find(chunk);
    return it == state().chunkNames.end() ? "unknown" : it->second;
}

std::string musicName(const Mix_Music* music)
{
    if (music == nullptr) return "null";
    auto it = state().musicNames.find(music);
    return it == state().musicNames.end() ? "unknown" : it->second;
}

}  // namespace

extern "C" {

// The real functions; with --wrap the linker binds each __real_ name to the original.
int __real_SDL_Init(Uint32 flags);
SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int __real_TTF_Init(void);
TTF_Font* __real_TTF_OpenFont(const char* file, int ptsize);
int __real_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
void __real_Mix_CloseAudio(void);
SDL_Surface* __real_IMG_Load(const char* file);
SDL_RWops* __real_SDL_RWFromFile(const char* file, const char* mode);
SDL_Surface* __real_SDL_LoadBMP_RW(SDL_RWops* src, int freesrc);
Mix_Chunk* __real_Mix_LoadWAV_RW(SDL_RWops* src, int freesrc);
void __real_Mix_FreeChunk(Mix_Chunk* chunk);
int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);
int __real_Mix_HaltChannel(int channel);
Mix_Music* __real_Mix_LoadMUS(const char* file);
int __real_Mix_PlayMusic(Mix_Music* music, int loops);
int __real_Mix_HaltMusic(void);
void __real_Mix_FreeMusic(Mix_Music* music);
void __real_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __real_SDL_UpdateRects(SDL_Surface* screen, int numrects, SDL_Rect* rects);
int __real_SDL_Flip(SDL_Surface* screen);
void __real_SDL_Delay(Uint32 ms);
int __real_SDL_EnableKeyRepeat(int delay, int interval);
time_t __real_time(time_t* t);
// The mangled name of corrivane::waitForKeyButtonOrClose(), wrapped like the C functions.
void __real__ZN9corrivane23waitForKeyButtonOrCloseEv(void);

int __wrap_SDL_Init(Uint32 flags)
{
    // Recorded before the failure check, so an injected failure shows up in the log too.
    record("SDL_Init " + std::to_string(flags));
    if (failing("SDL_Init")) {
        SDL_SetError("injected failure of SDL_Init");
        return -1;
    }
    return __real_SDL_Init(flags);
}

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    record("SDL_SetVideoMode " + std::to_string(width) + " " + std::to_string(height) + " " +
           std::to_string(bpp) + " " + std::to_string(flags));
    if (failing("SDL_SetVideoMode")) {
        SDL_SetError("injected failure of SDL_SetVideoMode");
        return nullptr;
    }
    return __real_SDL_SetVideoMode(width, height, bpp, flags);
}

int __wrap_TTF_Init(void)
{
    record("TTF_Init");
    if (failing("TTF_Init")) {
        SDL_SetError("injected failure of TTF_Init");
        return -1;
    }
    return __real_TTF_Init();
}

TTF_Font* __wrap_TTF_OpenFont(const char* file, int ptsize)
{
    record(std::string("TTF_OpenFont ") + (file ? file : "null") + " " + std::to_string(ptsize));
    // The font path is looked up in the same set as the names of initialisations.
    if (file != nullptr && failing(file)) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    return __real_TTF_OpenFont(file, ptsize);
}

int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    record("Mix_OpenAudio " + std::to_string(frequency) + " " + std::to_string(format) + " " +
           std::to_string(channels) + " " + std::to_string(chunksize));
    if (failing("Mix_OpenAudio")) {
        SDL_SetError("injected failure of Mix_OpenAudio");
        return -1;
    }
    return __real_Mix_OpenAudio(frequency, format, channels, chunksize);
}

void __wrap_Mix_CloseAudio(void)
{
    record("Mix_CloseAudio");
    __real_Mix_CloseAudio();
}

SDL_Surface* __wrap_IMG_Load(const char* file)
{
    record(std::string("IMG_Load ") + (file ? file : "null"));
    if (file != nullptr && failing(file)) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    return __real_IMG_Load(file);
}

// Not recorded itself: SDL_LoadBMP and Mix_LoadWAV open their file through here and then call
// their _RW form, which logs the name left in pendingName.
SDL_RWops* __wrap_SDL_RWFromFile(const char* file, const char* mode)
{
    if (file != nullptr && failing(file)) {
        SDL_SetError("Couldn't open %s", file);
        // The name is kept on failure as well, so the following load still logs which file failed.
        state().pendingName = file;
        return nullptr;
    }
    SDL_RWops* rw = __real_SDL_RWFromFile(file, mode);
    state().pendingName = file ? file : "null";
    return rw;
}

SDL_Surface* __wrap_SDL_LoadBMP_RW(SDL_RWops* src, int freesrc)
{
    record("SDL_LoadBMP " + state().pendingName);
    return __real_SDL_LoadBMP_RW(src, freesrc);
}

Mix_Chunk* __wrap_Mix_LoadWAV_RW(SDL_RWops* src, int freesrc)
{
    // Copied before the real call, since the real load may open other files through the wrapper
    // and change pendingName.
    std::string name = state().pendingName;
    record("Mix_LoadWAV " + name);
    Mix_Chunk* chunk = __real_Mix_LoadWAV_RW(src, freesrc);
    // Kept so that later plays and frees log the file name instead of a pointer.
    if (chunk != nullptr) state().chunkNames[chunk] = name;
    return chunk;
}

void __wrap_Mix_FreeChunk(Mix_Chunk* chunk)
{
    record("Mix_FreeChunk " + chunkName(chunk));
    // Erased before the real free, since a later load may reuse the same address for another
    // chunk.
    if (chunk != nullptr) state().chunkNames.erase(chunk);
    __real_Mix_FreeChunk(chunk);
}

int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks)
{
    // Mix_PlayChannel reaches this timed form; ticks are passed on but not logged.
    record("Mix_PlayChannel " + std::to_string(channel) + " " + chunkName(chunk) + " " +
           std::to_string(loops));
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}

int __wrap_Mix_HaltChannel(int channel)
{
    record("Mix_HaltChannel " + std::to_string(channel));
    return __real_Mix_HaltChannel(channel);
}

Mix_Music* __wrap_Mix_LoadMUS(const char* file)
{
    record(std::string("Mix_LoadMUS ") + (file ? file : "null"));
    if (file != nullptr && failing(file)) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    Mix_Music* music = __real_Mix_LoadMUS(file);
    // Only loads that succeed get a name; a failed one leaves nothing to free.
    if (music != nullptr) state().musicNames[music] = file;
    return music;
}

int __wrap_Mix_PlayMusic(Mix_Music* music, int loops)
{
    record("Mix_PlayMusic " + musicName(music) + " " + std::to_string(loops));
    return __real_Mix_PlayMusic(music, loops);
}

int __wrap_Mix_HaltMusic(void)
{
    record("Mix_HaltMusic");
    return __real_Mix_HaltMusic();
}

void __wrap_Mix_FreeMusic(Mix_Music* music)
{
    record("Mix_FreeMusic " + musicName(music));
    if (music != nullptr) state().musicNames.erase(music);
    __real_Mix_FreeMusic(music);
}

void __wrap_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "SDL_UpdateRect %d %d %u %u", x, y, w, h);
    record(buf);
    __real_SDL_UpdateRect(screen, x, y, w, h);
}

void __wrap_SDL_UpdateRects(SDL_Surface* screen, int numrects, SDL_Rect* rects)
{
    std::string text = "SDL_UpdateRects " + std::to_string(numrects);
    // Only the count and the first rectangle are logged, as in "SDL_UpdateRects 1 330 348 240 30".
    if (numrects > 0 && rects != nullptr) text += " " + rectText(rects[0]);
    record(text);
    __real_SDL_UpdateRects(screen, numrects, rects);
}

int __wrap_SDL_Flip(SDL_Surface* screen)
{
    record("SDL_Flip");
    return __real_SDL_Flip(screen);
}

void __wrap_SDL_Delay(Uint32 ms)
{
    record("SDL_Delay " + std::to_string(ms));
    // Without realDelays nothing sleeps, so timed animations run through at once while the log
    // keeps each delay.
    if (state().realDelays) __real_SDL_Delay(ms);
}

int __wrap_SDL_EnableKeyRepeat(int delay, int interval)
{
    record("SDL_EnableKeyRepeat " + std::to_string(delay) + " " + std::to_string(interval));
    return __real_SDL_EnableKeyRepeat(delay, interval);
}

void __wrap_SDL_PumpEvents(void)
{
    // Not passed on: events come only from the script.
    record("SDL_PumpEvents");
}

int __wrap_SDL_WaitEvent(SDL_Event* event)
{
    record("SDL_WaitEvent");
    auto& s = state();
    // An exhausted script throws instead of blocking; the exception travels up through the screen
    // code to the test or to capture.
    if (s.next >= s.steps.size()) throw harness::ScriptExhausted();
    const harness::Step& step = s.steps[s.next++];
    // The pointer moves to the step's position even when the step is a scripted failure.
    s.pointerX = step.x;
    s.pointerY = step.y;
    if (step.waitFails) {
        SDL_SetError("scripted failure of SDL_WaitEvent");
        return 0;
    }
    // With a null event the step is still taken.
    if (event != nullptr) *event = step.event;
    return 1;
}

// The script stands for the event queue: polling takes its next step, so
// that a screen that empties the queue is seen to take the steps. A poll
// never fails; it finds nothing where the script ends or a wait would fail.
int __wrap_SDL_PollEvent(SDL_Event* event)
{
    record("SDL_PollEvent");
    auto& s = state();
    // A failing step stays in place for the next SDL_WaitEvent to take.
    if (s.next >= s.steps.size() || s.steps[s.next].waitFails) return 0;
    // A null event only asks whether a step is queued, so nothing is taken.
    if (event == nullptr) return 1;  // only asks whether something is queued
    const harness::Step& step = s.steps[s.next++];
    s.pointerX = step.x;
    s.pointerY = step.y;
    *event = step.event;
    return 1;
}

// The one wait of the about, finish and table screens
// (corrivane::waitForKeyButtonOrClose), marked in the log so that a test sees
// a screen wait through it.
void __wrap__ZN9corrivane23waitForKeyButtonOrCloseEv(void)
{
    record("waitForKeyButtonOrClose");
    __real__ZN9corrivane23waitForKeyButtonOrCloseEv();
}

Uint8 __wrap_SDL_GetMouseState(int* x, int* y)
{
    auto& s = state();
    if (x != nullptr) *x = s.pointerX;
    if (y != nullptr) *y = s.pointerY;
    // No button is ever reported held; clicks come only as scripted events.
    return 0;
}

time_t __wrap_time(time_t* t)
{
    auto& s = state();
    // Unless setTime was called, the real clock answers, and it fills *t as usual.
    if (!s.fixedTime) return __real_time(t);
    if (t != nullptr) *t = s.now;
    return s.now;
}

}  // extern "C"
