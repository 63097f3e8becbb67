// Plays whole games headless from scripts built on known deals and reports
// the main thread's CPU time per event, by what the event made the game do,
// and the share of it spent opening the font.
#include "game_fixture.h"

#include "game/board.h"

#include <SDL_ttf.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using gametest::Cell;
using gametest::Deal;

namespace {

// CPU time used by the calling thread alone, in seconds. Time this thread spends blocked, and work
// done by other threads, does not count.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Totals for one kind of event. samples keeps each event's time for the p99 and maximum columns,
// and fonts sums the font-opening time inside those events.
struct Figures {
    int count = 0;
    double total = 0.0;
    std::vector<double> samples;
    double fonts = 0.0;
    int fontOpens = 0;
};

// State that the wrapped functions and main share: the script and the position in it, the pointer,
// the fixed clock, and counters that __wrap_SDL_WaitEvent clears for each event.
struct Bench {
    std::vector<harness::Step> steps;
    size_t next = 0;
    int pointerX = 0;
    int pointerY = 0;
    time_t now = 0;
    bool inEvent = false;
    Uint8 eventType = 0;
    double eventStart = 0.0;
    double fontTime = 0.0;
    int fontOpens = 0;
    int pushes = 0;       // single pictures pushed (balls, highlight)
    int fieldPushes = 0;  // rectangles pushed (texts, fields, empty cells)
    std::map<std::string, Figures> byKind;
};

// The wrappers have the signatures of the functions they stand in for, so this global is the only
// way they can reach this state.
Bench bench;

// What the event made the game do, read from what it drew.
std::string kindOfEvent()
{
    // Both kinds of push count together, and 150 or more is taken as a redraw of the whole board.
    const bool redrawn = bench.pushes + bench.fieldPushes >= 150;
    if (bench.eventType == SDL_MOUSEBUTTONDOWN) return redrawn ? "click removing a group" : "refused click";
    if (bench.eventType != SDL_MOUSEMOTION) return "other";
    if (bench.pushes == 0 && bench.fieldPushes == 0) return "motion changing nothing";
    if (!redrawn) return "motion highlighting a group";
    // 160 pushes in all give 160 - 150 - 8 = 2 > 0, which is "clearing and highlighting"; exactly
    // 158 give 0, which is "clearing" only.
    const int highlightPushes = bench.pushes + bench.fieldPushes - 150 - 8;
    return highlightPushes > 0 ? "motion clearing and highlighting" : "motion clearing the highlight";
}

// Charges the CPU time since the current event was handed out to the kind that its drawing
// suggests. It is called at each wait and once after each game, so that the script's last event is
// counted as well.
void endEvent()
{
    if (!bench.inEvent) return;
    const double spent = threadSeconds() - bench.eventStart;
    Figures& f = bench.byKind[kindOfEvent()];
    ++f.count;
    f.total += spent;
    f.samples.push_back(spent);
    f.fonts += bench.fontTime;
    f.fontOpens += bench.fontOpens;
    // With the flag cleared, the first wait of the next game returns early here instead of
    // charging the same event a second time.
    bench.inEvent = false;
}

}  // namespace

extern "C" {

// These reach the library's own functions when the program is linked with the linker's --wrap
// option for each name, which sends the game's calls to the __wrap_ versions below.
TTF_Font* __real_TTF_OpenFont(const char* file, int ptsize);
void __real_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __real_SDL_UpdateRects(SDL_Surface* screen, int numrects, SDL_Rect* rects);

// Hands the game the next scripted event and moves the pointer to its position. Once the script
// has run out, every call returns SDL_QUIT. The return value is always 1.
int __wrap_SDL_WaitEvent(SDL_Event* event)
{
    endEvent();
    SDL_Event e{};
    e.type = SDL_QUIT;
    if (bench.next < bench.steps.size()) {
        const harness::Step& step = bench.steps[bench.next++];
        e = step.event;
        bench.pointerX = step.x;
        bench.pointerY = step.y;
    }
    *event = e;
    // The counters start at zero, and timing starts last, so the wrapper's own bookkeeping stays
    // out of the event's time. Fonts opened before the first wait are dropped here.
    bench.eventType = e.type;
    bench.fontTime = 0.0;
    bench.fontOpens = 0;
    bench.pushes = 0;
    bench.fieldPushes = 0;
    bench.inEvent = true;
    bench.eventStart = threadSeconds();
    return 1;
}

// Reports no button held down and the pointer where the current step placed it.
Uint8 __wrap_SDL_GetMouseState(int* x, int* y)
{
    if (x != nullptr) *x = bench.pointerX;
    if (y != nullptr) *y = bench.pointerY;
    return 0;
}

// Returns the same bench.now that main also used to build this game's deal.
time_t __wrap_time(time_t* t)
{
    if (t != nullptr) *t = bench.now;
    return bench.now;
}

// Only the time spent inside the real open is added to the current event.
TTF_Font* __wrap_TTF_OpenFont(const char* file, int ptsize)
{
    const double start = threadSeconds();
    TTF_Font* font = __real_TTF_OpenFont(file, ptsize);
    bench.fontTime += threadSeconds() - start;
    ++bench.fontOpens;
    return font;
}

// Single-rectangle updates are counted in pushes.
void __wrap_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    ++bench.pushes;
    __real_SDL_UpdateRect(screen, x, y, w, h);
}

// Each call counts once in fieldPushes, however many rectangles it carries.
void __wrap_SDL_UpdateRects(SDL_Surface* screen, int numrects, SDL_Rect* rects)
{
    ++bench.fieldPushes;
    __real_SDL_UpdateRects(screen, numrects, rects);
}

}  // extern "C"

namespace {

// A ball on the board (a non-negative value) whose group has at least two members.
bool qualifies(const Deal& d, Cell c)
{
    return d.inside(c) && d.at(c) >= 0 && d.group(c).size() >= 2;
}

// A game of rounds: point at a lone ball, at a group, around in it, at a
// group of another colour and back, then click. It stops while pairs are
// left and leaves with Escape, so that no finish screen waits.
std::vector<harness::Step> scriptFor(Deal d)
{
    std::vector<harness::Step> steps;
    for (int round = 0; round < 40; ++round) {
        std::vector<Cell> groups;
        std::vector<Cell> lone;
        for (Cell c : d.allCells()) {
            if (qualifies(d, c))
                groups.push_back(c);
            else if (d.at(c) >= 0)
                lone.push_back(c);
        }
        if (groups.empty()) break;
        // The chosen group rotates with the round: round 7 with 3 groups picks groups[1].
        const Cell g = groups[static_cast<size_t>(round) % groups.size()];
        const auto members = d.group(g);
        // The first group of a different colour, if any. When there is none, the steps that point
        // at it and back are skipped.
        auto otherColour =
            std::find_if(groups.begin(), groups.end(), [&](Cell c) { return d.at(c) != d.at(g); });
        auto loneOther = std::find_if(lone.begin(), lone.end(), [&](Cell c) { return d.at(c) != d.at(g); });
        if (loneOther != lone.end()) steps.push_back(gametest::pointAt(*loneOther));
        steps.push_back(gametest::pointAt(g));
        for (Cell m : members) steps.push_back(gametest::pointAt(m));
        if (otherColour != groups.end()) {
            steps.push_back(gametest::pointAt(*otherColour));
            steps.push_back(gametest::pointAt(g));
        }
        // The click is played out on a copy, so the next round plans its steps on the board as it
        // stands after the click.
        Deal after = d;
        board::removeGroup(after.cells.data(), after.width, after.height, g.row, g.column, after.at(g));
        board::settle(after.cells.data(), after.width, after.height);
        // When the click would leave no moves, the round stops before adding it, so the game never
        // reaches its finish screen.
        if (board::boardStatus(after.cells.data(), after.width, after.height) != board::kMovesLeft) break;
        // The pointer step just before this click was at a cell of g's group.
        steps.push_back(harness::button(0, 0));
        d = after;
    }
    // Every script ends with Escape, also when the loop stopped after the first round or ran all
    // 40 rounds.
    steps.push_back(harness::key(SDLK_ESCAPE));
    return steps;
}

}  // namespace

int main()
{
    // Dummy drivers let the game run with no window and no sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0 || TTF_Init() < 0) return 1;
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096);
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 16, 0);
    if (screen == nullptr) return 1;

    // The game's own data when it is there, else plain pictures of the same
    // sizes.
    const std::string realData = CORRIVANE_DATA_DIR;
    // The game's own data is used only when its picture can be read. Otherwise, test pictures are
    // written to a new temporary directory.
    const bool real = access((realData + "/pics/GamePic.jpg").c_str(), R_OK) == 0;
    std::string dir = realData;
    if (!real) {
        char dirName[] = "/tmp/corrivane-bench-XXXXXX";
        if (mkdtemp(dirName) == nullptr) return 1;
        dir = dirName;
        gametest::writeGameData(dir, realData);
    }
    if (chdir(dir.c_str()) != 0) return 1;

    {
        // Keep the missing-settings note off the figures.
        std::fflush(stdout);
        // stdout's descriptor is pointed at /dev/null while Config loads. The flushes before and
        // after keep buffered output on the right side of the switch.
        const int savedOut = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        Config config(screen);
        std::fflush(stdout);
        dup2(savedOut, 1);
        close(null);
        close(savedOut);
        const char* set = real ? "shiny" : "woody";
        std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s", set);
        config.effects = true;
        config.sound = false;

        const int games = 20;
        for (int i = 0; i < games; ++i) {
            // Each game gets its own clock value, which also picks its deal.
            bench.now = 1700000000 + i;
            bench.steps = scriptFor(gametest::dealFor(bench.now, 4));
            bench.next = 0;
            Game game(4, 15, 10, screen, &config);
            // Closes the last event that the script handed out during this game.
            endEvent();
        }
        std::printf(
            "Corrivane game loop: %d games of 4 colours, set %s (%s), main thread CPU time per event\n",
            games, set, real ? "game data" : "plain test pictures");
        std::printf("%-34s %6s %8s %8s %8s %11s %12s\n", "event", "count", "mean ms", "p99 ms", "max ms",
                    "font share", "fonts/event");
        for (auto& [kind, f] : bench.byKind) {
            // "other" holds every event that is neither a click nor a motion, such as the Escape
            // key and SDL_QUIT.
            if (kind == "other") continue;
            std::sort(f.samples.begin(), f.samples.end());
            // With 50 samples the index is 49, the largest value. Below 100 samples, p99 falls on
            // one of the top values.
            const double p99 = f.samples[f.samples.size() * 99 / 100];
            std::printf("%-34s %6d %8.3f %8.3f %8.3f %10.1f%% %12.1f\n", kind.c_str(), f.count,
                        1e3 * f.total / f.count, 1e3 * p99, 1e3 * f.samples.back(),
                        f.total > 0 ? 100.0 * f.fonts / f.total : 0.0,
                        static_cast<double>(f.fontOpens) / f.count);
        }
    }

    // Only the temporary directory made above is removed.
    if (!real) std::filesystem::remove_all(dir);
    Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
