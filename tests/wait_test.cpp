// The wait that ends the about screen, the finish screen and the table
// screen, on scripts of events. Each screen's own test shows that it waits
// through this one wait; what ends it and what it leaves is checked here.
#include "harness.h"

#include "common/wait.h"

#include <string>
#include <vector>

using namespace harness;

namespace {

using Wait = PlainTest;

// A key press, a button press or a close request ends the wait.
std::vector<Step> enders()
{
    return {key(SDLK_a),
            key(SDLK_ESCAPE),
            key(SDLK_SPACE),
            key(SDLK_RETURN),
            key(SDLK_LSHIFT),
            key(SDLK_z, KMOD_LCTRL),
            button(400, 300),
            button(1, 1, SDL_BUTTON_MIDDLE),
            button(799, 599, SDL_BUTTON_RIGHT),
            button(5, 5, SDL_BUTTON_WHEELUP),
            button(5, 5, SDL_BUTTON_WHEELDOWN),
            quit()};
}

// Every other event is dropped.
std::vector<Step> dropped()
{
    return {motion(10, 10),
            keyUp(SDLK_a),
            keyUp(SDLK_ESCAPE),
            buttonUp(400, 300),
            buttonUp(5, 5, SDL_BUTTON_RIGHT),
            other(SDL_ACTIVEEVENT),
            other(SDL_VIDEOEXPOSE),
            other(SDL_VIDEORESIZE),
            other(SDL_SYSWMEVENT),
            other(SDL_JOYBUTTONDOWN),
            other(SDL_JOYAXISMOTION),
            other(SDL_USEREVENT)};
}

std::string describe(const Step& s)
{
    if (s.waitFails) return "a failed wait";
    return "event type " + std::to_string(s.event.type) + " at " + std::to_string(s.x) + "," +
           std::to_string(s.y);
}

TEST_F(Wait, EndsOnTheFirstKeyButtonCloseRequestOrFailedWaitAndLeavesTheRest)
{
    struct Case {
        std::string what;
        std::vector<Step> input;
        size_t taken;  // steps the wait takes, one SDL_WaitEvent each
    };
    std::vector<Case> cases;
    std::vector<Step> ending = enders();
    ending.push_back(waitFailure());
    for (const Step& end : ending) {
        // Already queued: the first step ends it, the second stays.
        cases.push_back({"first " + describe(end), {end, key(SDLK_b)}, 1});
        // After every dropped event; what follows stays queued.
        std::vector<Step> input = dropped();
        input.push_back(end);
        input.push_back(end);
        input.push_back(quit());
        cases.push_back({"after the dropped events, " + describe(end), input, dropped().size() + 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.input);
        clearCalls();
        EXPECT_NO_THROW(corrivane::waitForKeyButtonOrClose())
            << "the wait asked for more than the script held";
        EXPECT_EQ(remaining(), c.input.size() - c.taken);
        std::vector<std::string> want(c.taken + 1, "SDL_WaitEvent");
        want.front() = "waitForKeyButtonOrClose";
        EXPECT_EQ(calls(), want) << "one SDL_WaitEvent per event taken, nothing polled or drained";
    }
}

}  // namespace
