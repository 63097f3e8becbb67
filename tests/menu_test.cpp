/*
 * Tests the main menu that mainMenu draws and runs. The tests cover the calls it makes on entry,
 * which item a pointer position falls in, how motions and clicks recolour items, which events
 * leave and what value comes back. Each test scripts events and runs the menu through run. It then
 * reads the harness's call log and counts pixels of the three item colours inside each item's
 * area; looks turns those counts into one letter per item.
 */
#include "harness.h"
#include "test_support.h"

#include "frontend/menu.h"

using namespace harness;
using support::kMenuItems;

namespace {

// The three text colours an item can show, matched exactly against screen pixels; the fourth field
// is not compared.
constexpr SDL_Color kRest{200, 0, 33, 0};
constexpr SDL_Color kPointed{120, 20, 20, 0};
constexpr SDL_Color kClicked{10, 10, 200, 0};

class MainMenu : public ScreenTest {
  protected:
    // Pixels of one item's text area in a colour.
    int inItem(int i, SDL_Color c)
    {
        // The area runs x 300 to 520 and from 5 above the item's y to 40 below it. For item 0 at y
        // 250 that is 245 to 290, the same pixels the point cases below count as its box.
        return countColour(screen, SDL_Rect{300, Sint16(kMenuItems[i].y - 5), 221, 46}, c.r, c.g, c.b);
    }
    // The look of every item: 'r' at rest, 'p' pointed at, 'c' clicked.
    std::string looks()
    {
        std::string s;
        for (int i = 0; i < 4; ++i) {
            bool rest = inItem(i, kRest) > 0, pointed = inItem(i, kPointed) > 0,
                 clicked = inItem(i, kClicked) > 0;
            // An item showing none of the colours, or more than one, gets '?', so a mixed or
            // undrawn item fails the comparison.
            s += (rest + pointed + clicked != 1) ? '?' : rest ? 'r' : pointed ? 'p' : 'c';
        }
        return s;
    }
    // Returns mainMenu's choice, and expects nothing printed on either stream.
    int run()
    {
        int choice = -1;
        Output o = capture([&] { choice = mainMenu(screen); });
        EXPECT_EQ(o.out + o.err, "");
        return choice;
    }
};

TEST_F(MainMenu, EntryShowsPictureThenItemsAtRestThenVersion)
{
    script({key(SDLK_ESCAPE)});
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> expected = {
        "IMG_Load pics/MenuePic.jpg",
        "SDL_Flip",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 35",
        "SDL_UpdateRects 1 320 250",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 35",
        "SDL_UpdateRects 1 320 310",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 35",
        "SDL_UpdateRects 1 320 370",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 35",
        "SDL_UpdateRects 1 320 430",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 25",
        "SDL_UpdateRects 1 640 560",
        "TTF_OpenFont fonts/FreeSerifBold.ttf 25",
        "SDL_UpdateRects 1 670 560",
        "SDL_WaitEvent",
    };
    // Each logged call only has to begin with the expected text, so the sizes after the position
    // go unchecked. The four items are drawn at size 35 at y 250, 310, 370 and 430, then the two
    // version texts at size 25, with one font opening per text.
    ASSERT_EQ(calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(calls()[i].compare(0, expected[i].size(), expected[i]), 0) << calls()[i];
    EXPECT_EQ(looks(), "rrrr");
    // The two version texts are drawn in the rest colour.
    EXPECT_GT(countColour(screen, SDL_Rect{640, 560, 30, 35}, 200, 0, 33), 10) << "V.";
    EXPECT_GT(countColour(screen, SDL_Rect{670, 560, 80, 35}, 200, 0, 33), 20) << "0.32";
}

struct PointCase {
    int x, y;
    int item;  // -1: outside every box
};
// Box edges: low edges exclusive, high edges inclusive; gaps belong to no item.
const PointCase kPoints[] = {
    {299, 260, -1}, {300, 260, 0},  {520, 260, 0},  {521, 260, -1}, {400, 244, -1}, {400, 245, 0},
    {400, 290, 0},  {400, 291, -1}, {400, 300, -1}, {400, 304, -1}, {400, 305, 1},  {400, 350, 1},
    {400, 351, -1}, {400, 364, -1}, {400, 365, 2},  {400, 410, 2},  {400, 411, -1}, {400, 424, -1},
    {400, 425, 3},  {300, 470, 3},  {520, 470, 3},  {400, 471, -1}, {700, 580, -1}, {0, 0, -1},
};

TEST_F(MainMenu, MotionPaintsTheItemWhoseBoxHoldsThePointer)
{
    for (const PointCase& c : kPoints) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // First point at another item, so a motion outside has something to reset.
        int other = c.item == 1 ? 2 : 1;
        // The script points at another item first, then moves to the tested point, then closes the
        // window, which returns 0.
        script({motion(400, kMenuItems[other].y + 10), motion(c.x, c.y), quit()});
        EXPECT_EQ(run(), 0);
        std::string want = "rrrr";
        // A point inside a box paints that item and leaves the earlier one pointed; a point
        // outside every box returns all four items to rest.
        if (c.item >= 0) {
            want[size_t(other)] = 'p';
            want[size_t(c.item)] = 'p';
        }
        EXPECT_EQ(looks(), want);
    }
}

TEST_F(MainMenu, ClickChoosesTheItemUnderThePointerWithAnyButton)
{
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP,
                             SDL_BUTTON_WHEELDOWN};
    for (const PointCase& c : kPoints) {
        for (Uint8 b : buttons) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " button " << int(b));
            clearCalls();
            script({button(c.x, c.y, b), key(SDLK_ESCAPE)});
            int choice = run();
            // Six font openings are only the entry drawing (four items, two version texts), so a
            // click outside redraws nothing.
            if (c.item < 0) {
                // Nothing drawn, no pause: the menu waits on until Escape.
                EXPECT_EQ(choice, 0);
                EXPECT_EQ(remaining(), 0u);
                EXPECT_EQ(countCalls("SDL_Delay"), 0u);
                EXPECT_EQ(countCalls("TTF_OpenFont"), 6u);
            } else {
                EXPECT_EQ(choice, kMenuItems[c.item].choice);
                EXPECT_EQ(remaining(), 1u);
                EXPECT_EQ(calls().back(), "SDL_Delay 70");
                std::string want = "rrrr";
                want[size_t(c.item)] = 'c';
                EXPECT_EQ(looks(), want);
            }
        }
    }
}

TEST_F(MainMenu, ThePositionReadAtHandlingTimeDecides)
{
    // The event says one place, the pointer stands at another: the pointer wins.
    Step click = button(0, 0);
    click.x = 400;
    click.y = 380;
    script({click});
    // (400, 380) lies in the third item's box (365 to 410), whose choice is 3; the event's own (0,
    // 0) would hit no item.
    EXPECT_EQ(run(), 3);
}

TEST_F(MainMenu, ItemsStayPointedUntilAMotionOutsideEveryBox)
{
    // 260 points at item 0, 320 at item 1 and 440 at item 3, and item 2 is never pointed at, so
    // "pprp". In the second script, y 300 lies in the gap between items 0 and 1 and resets all
    // four.
    script({motion(400, 260), motion(400, 320), motion(400, 440), quit()});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(looks(), "pprp");
    script({motion(400, 260), motion(400, 320), motion(400, 300), quit()});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(looks(), "rrrr");
}

TEST_F(MainMenu, OnlyEscapeAndCloseLeaveFromTheKeyboardAndWindow)
{
    const SDLKey idle[] = {SDLK_RETURN, SDLK_SPACE, SDLK_UP, SDLK_DOWN,
                           SDLK_LEFT,   SDLK_RIGHT, SDLK_a,  SDLK_KP_ENTER};
    std::vector<Step> steps;
    for (SDLKey k : idle) steps.push_back(key(k));
    steps.push_back(keyUp(SDLK_ESCAPE));
    steps.push_back(buttonUp(400, 260));
    steps.push_back(other(SDL_ACTIVEEVENT));
    // Each ending (Escape, close or a failed wait) returns 0 after every event has been read and
    // with no pause, so none of the keys or releases before it left the menu.
    for (const Step& ending : {key(SDLK_ESCAPE), quit(), waitFailure()}) {
        auto all = steps;
        all.push_back(ending);
        script(all);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(remaining(), 0u);
        EXPECT_EQ(countCalls("SDL_Delay"), 0u);
    }
}

TEST_F(MainMenu, VersionKeepsItsColourThroughMotions)
{
    // Motions over the version texts at (700, 580) and (660, 570) leave them undrawn after entry:
    // each is updated once.
    script({motion(400, 260), motion(700, 580), motion(660, 570), quit()});
    run();
    EXPECT_EQ(countCalls("SDL_UpdateRects 1 640 560"), 1u);
    EXPECT_EQ(countCalls("SDL_UpdateRects 1 670 560"), 1u);
}

TEST_F(MainMenu, EveryCallStartsAfresh)
{
    // A click after pointing at item 0 returns 1. The next call starts with the picture load again
    // and shows every item at rest.
    script({motion(400, 260), button(400, 260)});
    EXPECT_EQ(run(), 1);
    clearCalls();
    script({quit()});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(calls().front(), "IMG_Load pics/MenuePic.jpg");
    EXPECT_EQ(looks(), "rrrr");
}

TEST_F(MainMenu, MissingPictureEndsTheProgram)
{
    failOn("pics/MenuePic.jpg");
    // A missing menu picture ends the process with status 255 and the menu-picture message, so it
    // runs in a child process and the test process goes on.
    ChildResult r = runInChild([&] { mainMenu(screen); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, support::kMenuPictureMissing);
    EXPECT_EQ(r.out, "");
}

}  // namespace
