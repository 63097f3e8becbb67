/*
 * Gives the tests a sandbox and the tools to observe the game, fed by the wrappers in wraps.cpp.
 * One process-wide State, reached through detail::state(), holds the script, the pointer position,
 * the call log, the injected failures and the clock. The step builders and script functions fill
 * it, and the wrappers consume it. Both fixtures call enterSandbox in SetUp and leaveSandbox in
 * TearDown: dummy drivers, a temporary HOME, and a scratch working directory linked to the data;
 * at the end, a check that nothing was written into the scratch folder and removal of every
 * directory made through makeTempDir. capture and runInChild point descriptors 1 and 2 at unlinked
 * temporary files and read them back.
 */
#include "harness_state.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef CORRIVANE_DATA_DIR
#error "CORRIVANE_DATA_DIR must name the game's data directory"
#endif

namespace harness {

namespace detail {
// The State is a function-local static, built on first use and shared by this file and the
// wrappers; a child made by fork works on its own copy, so its changes never reach the parent.
State& state()
{
    static State s;
    return s;
}
}  // namespace detail

using detail::state;

namespace {

// Every directory made by makeTempDir, HOME and scratch included, so that leaveSandbox can remove
// them all.
std::vector<std::string>& tempDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

// Resets the script, pointer, log, failures and clock switches; chunkNames, musicNames,
// pendingName, now and leakCheckOff keep their values.
void resetState()
{
    auto& s = state();
    s.steps.clear();
    s.next = 0;
    s.pointerX = 0;
    s.pointerY = 0;
    s.calls.clear();
    s.failures.clear();
    s.fixedTime = false;
    s.realDelays = false;
}

// What the game reads from its working directory: links into the data, so
// that the tests run in a scratch folder of their own and whatever a fault
// writes through a relative path stays out of the source tree.
constexpr const char* kDataFolders[] = {"pics", "fonts", "sounds", "balls"};

void enterSandbox(std::string& home, std::string& scratch)
{
    // Set before ScreenTest::SetUp calls SDL_Init, which reads the driver names from the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    home = makeTempDir();
    setenv("HOME", home.c_str(), 1);
    resetState();
    scratch = makeTempDir();
    for (const char* folder : kDataFolders) {
        const std::string target = dataDir() + "/" + folder;
        const std::string link = scratch + "/" + folder;
        // FAIL() marks the test failed and returns from enterSandbox only.
        if (symlink(target.c_str(), link.c_str()) != 0) FAIL() << "cannot link " << link;
    }
    // From here on, relative paths such as "pics/..." resolve through the links into the data
    // directory.
    if (chdir(scratch.c_str()) != 0) FAIL() << "cannot enter " << scratch;
}

// The scratch folder must hold its links and nothing else: the game writes
// only into HOME.
void expectScratchUntouched(const std::string& scratch)
{
    std::set<std::string> links(std::begin(kDataFolders), std::end(kDataFolders));
    std::error_code ec;
    // With the error_code overload, an unreadable folder ends the loop instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ec)) {
        const std::string name = entry.path().filename().string();
        // A file the game wrote here, or a link that was replaced by a real folder, is reported;
        // each link found is erased from the set, so any name left over was removed.
        if (links.count(name) == 0 || !entry.is_symlink())
            ADD_FAILURE() << "written into the working directory: " << name;
        links.erase(name);
    }
    for (const auto& name : links) ADD_FAILURE() << "the link " << name << " left the working directory";
}

// Gives the directory and every directory below it, links not followed, its
// owner's rwx back: a test may close one to its owner (a home of 0555, a
// directory without x), and only an open directory can be emptied.
void openToItsOwner(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status does not follow links, so the scratch links into the data are never entered
    // or changed.
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
    // Adds the owner's bits and keeps every other bit as it is.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        openToItsOwner(it->path());
}

// Whatever a test left in its temporary directories goes with them.
void removeTempDirs()
{
    // Each directory is reopened before removal, because remove_all fails on a directory its owner
    // cannot write or search.
    for (const auto& dir : tempDirs()) {
        openToItsOwner(dir);
        std::error_code ec;
        // remove_all deletes the links themselves, never the data they point at.
        std::filesystem::remove_all(dir, ec);
        if (ec) ADD_FAILURE() << "cannot remove " << dir << ": " << ec.message();
    }
    tempDirs().clear();
}

void leaveSandbox(const std::string& scratch)
{
    if (!scratch.empty()) expectScratchUntouched(scratch);
    removeTempDirs();
    resetState();
}

std::string slurp(int fd)
{
    std::string bytes;
    // After dup2 the redirected streams share this descriptor's offset, which their writes left at
    // the end, so reading starts with a rewind.
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    return bytes;
}

int tempFile()
{
    char name[] = "/tmp/corrivane-capture-XXXXXX";
    int fd = mkstemp(name);
    // Unlinked at once: the file lives only as long as its descriptor and leaves nothing in /tmp.
    if (fd >= 0) unlink(name);
    return fd;
}

SDL_Event makeEvent(Uint8 type)
{
    SDL_Event e;
    // The whole union is zeroed, so any field a builder does not set reads as 0.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

}  // namespace

Step motion(int x, int y)
{
    Step s;
    s.event = makeEvent(SDL_MOUSEMOTION);
    // The event holds 16-bit coordinates, so -1 becomes 65535 there, while s.x keeps -1 for
    // SDL_GetMouseState.
    s.event.motion.x = static_cast<Uint16>(x);
    s.event.motion.y = static_cast<Uint16>(y);
    s.x = x;
    s.y = y;
    return s;
}

Step button(int x, int y, Uint8 which)
{
    Step s;
    s.event = makeEvent(SDL_MOUSEBUTTONDOWN);
    s.event.button.button = which;
    s.event.button.state = SDL_PRESSED;
    s.event.button.x = static_cast<Uint16>(x);
    s.event.button.y = static_cast<Uint16>(y);
    s.x = x;
    s.y = y;
    return s;
}

Step buttonUp(int x, int y, Uint8 which)
{
    Step s = button(x, y, which);
    s.event.type = SDL_MOUSEBUTTONUP;
    s.event.button.state = SDL_RELEASED;
    return s;
}

Step key(SDLKey sym, SDLMod mod)
{
    Step s;
    s.event = makeEvent(SDL_KEYDOWN);
    s.event.key.state = SDL_PRESSED;
    s.event.key.keysym.sym = sym;
    s.event.key.keysym.mod = mod;
    // The pointer position is taken when the step is built, not when it is served: a key built
    // right after setPointer(10, 20) reports (10, 20) even if motions are served before it.
    s.x = state().pointerX;
    s.y = state().pointerY;
    return s;
}

Step keyUp(SDLKey sym)
{
    Step s = key(sym);
    s.event.type = SDL_KEYUP;
    s.event.key.state = SDL_RELEASED;
    return s;
}

Step quit()
{
    Step s;
    // Steps from quit, waitFailure and other carry (0, 0), which the wrappers make the pointer
    // position when the step is taken.
    s.event = makeEvent(SDL_QUIT);
    return s;
}

Step waitFailure()
{
    Step s;
    s.waitFails = true;
    return s;
}

Step other(Uint8 type)
{
    Step s;
    s.event = makeEvent(type);
    return s;
}

void script(std::vector<Step> steps)
{
    state().steps = std::move(steps);
    // Restarts at the first step; append keeps the position and adds after the steps not yet
    // taken.
    state().next = 0;
}

void append(std::vector<Step> steps)
{
    for (auto& s : steps) state().steps.push_back(s);
}

size_t remaining()
{
    return state().steps.size() - state().next;
}

void setPointer(int x, int y)
{
    state().pointerX = x;
    state().pointerY = y;
}

const std::vector<std::string>& calls()
{
    return state().calls;
}
void clearCalls()
{
    state().calls.clear();
}

std::vector<std::string> callsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& c : state().calls)
        if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
    return found;
}

size_t countCalls(const std::string& prefix)
{
    return callsStartingWith(prefix).size();
}

void failOn(const std::string& nameOrPath)
{
    state().failures.insert(nameOrPath);
}
void clearFailures()
{
    state().failures.clear();
}

void setTime(time_t t)
{
    state().fixedTime = true;
    state().now = t;
}
void useRealTime()
{
    state().fixedTime = false;
}
void setRealDelays(bool on)
{
    state().realDelays = on;
}

Output capture(const std::function<void()>& fn)
{
    std::cout.flush();
    std::cerr.flush();
    // Output buffered before the redirect goes to the real streams, not into the capture.
    std::fflush(nullptr);
    int outFd = tempFile();
    int errFd = tempFile();
    int savedOut = dup(1);
    int savedErr = dup(2);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // Flushes first, so whatever fn left buffered lands in the files before descriptors 1 and 2
    // are put back.
    auto restore = [&] {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
    };
    // An exception such as ScriptExhausted restores the streams and closes the files before it
    // travels on.
    try {
        fn();
    } catch (...) {
        restore();
        close(outFd);
        close(errFd);
        throw;
    }
    restore();
    Output o{slurp(outFd), slurp(errFd)};
    close(outFd);
    close(errFd);
    return o;
}

ChildResult runInChild(const std::function<void()>& fn, bool leakCheck)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    int outFd = tempFile();
    int errFd = tempFile();
    pid_t pid = fork();
    if (pid == 0) {
        // Read by __lsan_is_turned_off when the child exits.
        state().leakCheckOff = !leakCheck;
        dup2(outFd, 1);
        dup2(errFd, 2);
        try {
            fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            std::fflush(stderr);
            // _exit skips exit handlers and stdio flushing, which is why stderr was flushed by
            // hand; 98 tells the parent that an exception ended the child.
            _exit(98);
        }
        // exit runs the exit handlers, so buffered output reaches the files and the leak check, if
        // on, runs.
        std::exit(0);
    }
    ChildResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal keeps status -1 and reports the signal instead.
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = slurp(outFd);
    r.err = slurp(errFd);
    close(outFd);
    close(errFd);
    return r;
}

Uint32 pixelAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    switch (surface->format->BytesPerPixel) {
        case 1: value = row[x]; break;
        case 2: value = reinterpret_cast<const Uint16*>(row)[x]; break;
        case 3: {
            const Uint8* p = row + x * 3;
            // The three bytes are taken low byte first: bytes 0x10, 0x20, 0x30 give 0x302010.
            value = static_cast<Uint32>(p[0] | (p[1] << 8) | (p[2] << 16));
            break;
        }
        default: value = reinterpret_cast<const Uint32*>(row)[x]; break;
    }
    SDL_UnlockSurface(surface);
    return value;
}

SDL_Color rgbAt(SDL_Surface* surface, int x, int y)
{
    SDL_Color c{0, 0, 0, 0};
    // Alpha stays 0; only r, g and b are read.
    SDL_GetRGB(pixelAt(surface, x, y), surface->format, &c.r, &c.g, &c.b);
    return c;
}

Uint32 mapped(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(surface->format, r, g, b);
}

bool sameColour(SDL_Surface* surface, int x, int y, Uint8 r, Uint8 g, Uint8 b)
{
    // An exact comparison with the value the colour maps to, so two colours that map to one 16-bit
    // value count as the same here.
    return pixelAt(surface, x, y) == mapped(surface, r, g, b);
}

int countColour(SDL_Surface* surface, SDL_Rect area, Uint8 r, Uint8 g, Uint8 b)
{
    Uint32 want = mapped(surface, r, g, b);
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (pixelAt(surface, x, y) == want) ++n;
    return n;
}

bool sameArea(SDL_Surface* a, SDL_Surface* b, SDL_Rect area)
{
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y)) return false;
    return true;
}

bool nearlySameArea(SDL_Surface* a, SDL_Surface* b, SDL_Rect area, int steps)
{
    // Compared in the display's own steps: 5 bits of red and blue, 6 of green.
    auto near = [steps](Uint8 p, Uint8 q, int bits) {
        // Only the bits the display keeps are compared: with steps 1, red 0xF8 and 0xF0 shift to
        // 31 and 30 and count as near, while 0xF8 and 0xE8 give 31 and 29 and do not.
        return std::abs((p >> (8 - bits)) - (q >> (8 - bits))) <= steps;
    };
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color p = rgbAt(a, x, y);
            SDL_Color q = rgbAt(b, x, y);
            if (!near(p.r, q.r, 5) || !near(p.g, q.g, 6) || !near(p.b, q.b, 5)) return false;
        }
    return true;
}

SDL_Surface* snapshot(SDL_Surface* surface)
{
    // Converted to the display's own format, so pixelAt values compare directly with the
    // display's.
    SDL_Surface* copy = SDL_ConvertSurface(surface, surface->format, SDL_SWSURFACE);
    return copy;
}

void dump(SDL_Surface* surface, const std::string& path)
{
    SDL_SaveBMP(surface, path.c_str());
}

std::string dataDir()
{
    return CORRIVANE_DATA_DIR;
}

std::string makeTempDir()
{
    char name[] = "/tmp/corrivane-test-XXXXXX";
    const char* made = mkdtemp(name);
    // A failed mkdtemp gives an empty string and is not added to the list.
    if (made == nullptr) return {};
    tempDirs().push_back(made);
    return made;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool fileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

void ScreenTest::SetUp()
{
    // The sandbox comes first, so the drivers and HOME are set before SDL starts.
    enterSandbox(home, scratch);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    screen = SDL_SetVideoMode(800, 600, 16, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    // The fixture's own initialisation calls went through the wrappers too; clearing the log
    // leaves only the test's calls in it.
    clearCalls();
}

void ScreenTest::TearDown()
{
    TTF_Quit();
    Mix_CloseAudio();
    SDL_Quit();
    // The sandbox is left only after SDL, the mixer and SDL_ttf are shut down.
    leaveSandbox(scratch);
}

void PlainTest::SetUp()
{
    enterSandbox(home, scratch);
}
void PlainTest::TearDown()
{
    leaveSandbox(scratch);
}

}  // namespace harness

// LeakSanitizer asks this at exit whether to check for leaks.
extern "C" int __lsan_is_turned_off()
{
    // Returning 1 turns the leak check off for this process.
    return harness::detail::state().leakCheckOff ? 1 : 0;
}
