/*
 * Checks the name entry screen of a highscore table, one scripted input at a time. enterName draws
 * the picture, five texts and an empty grey box, turns key repeat on, and then reads events until
 * Return or a failed wait. Each accepted letter or Backspace redraws the box and the name. The
 * name and the table's newScore go into entries[10]. The fixture records every SDL call as a
 * string, and the tests compare those strings, the screen's pixels and the number of scripted
 * steps left unread. Without its picture the screen returns -1 before it reads any input.
 */
#include "highscore_screen_test.h"
#include "test_support.h"

#include <cstring>

using namespace harness;
using namespace highscore_test;

namespace {

// Fill colour of the name box; every one of its 240 * 30 pixels is checked against it.
constexpr Uint8 kGreyR = 156, kGreyG = 153, kGreyB = 156;
// The frame lies one pixel outside this box, at (329, 347), 242 by 32.
const SDL_Rect kBox{330, 348, 240, 30};
// The call that is logged each time the box alone is redrawn.
const std::string kBoxUpdate = "SDL_UpdateRects 1 330 348 240 30";

using NameEntry = HighscoreScreen;

// The calls that show the screen's steps, in their order.
std::vector<std::string> steps()
{
    // Keeps only picture loads, flips, key repeat and waits, so that the order of these steps is
    // checked while other drawing calls may vary.
    std::vector<std::string> seen;
    for (const std::string& c : calls())
        if (c.rfind("IMG_Load", 0) == 0 || c == "SDL_Flip" || c.rfind("SDL_EnableKeyRepeat", 0) == 0 ||
            c == "SDL_WaitEvent")
            seen.push_back(c);
    return seen;
}

TEST_F(NameEntry, DrawsPictureTextsAndAnEmptyFramedBox)
{
    auto table = quietTable();
    // The score is set before entry so that it appears as the fourth text.
    table->newScore = 4321;
    paint(0, 0, 255);
    script({key(SDLK_RETURN)});
    Output o = capture([&] { EXPECT_EQ(table->enterName(), 0); });
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    // A single Return ends entry after one wait; the screen is flipped once before the wait and
    // once after the name is taken.
    EXPECT_EQ(steps(),
              (std::vector<std::string>{"IMG_Load pics/HighscorePic.png", "SDL_Flip",
                                        "SDL_EnableKeyRepeat 300 100", "SDL_WaitEvent", "SDL_Flip"}));

    // The picture from (140, 75), the rest of the screen as it was.
    EXPECT_TRUE(sameColour(screen, 140, 75, kPictureR, kPictureG, kPictureB));
    // The painted blue just left of and just above (140, 75) shows that the picture starts exactly
    // there.
    EXPECT_TRUE(sameColour(screen, 139, 75, 0, 0, 255));
    EXPECT_TRUE(sameColour(screen, 140, 74, 0, 0, 255));
    EXPECT_TRUE(sameColour(screen, 140 + kPictureW - 1, 75 + kPictureH - 1, kPictureR, kPictureG, kPictureB));
    EXPECT_TRUE(sameColour(screen, 140 + kPictureW, 75, 0, 0, 255));

    // A grey box inside a black frame of one pixel.
    EXPECT_EQ(countColour(screen, kBox, kGreyR, kGreyG, kGreyB), 240 * 30);
    // The 242 by 32 rectangle holds the grey interior and a ring of 2*242 + 2*30 = 544 pixels; the
    // interior has no black, so 544 black pixels means the whole ring and nothing else.
    EXPECT_EQ(countColour(screen, SDL_Rect{329, 347, 242, 32}, 0, 0, 0), 2 * 242 + 2 * 30);
    // One pixel beyond each corner of the frame, at 328 = 329 - 1 and 571 = 329 + 242, the picture
    // shows again, so the frame is one pixel wide.
    EXPECT_TRUE(sameColour(screen, 328, 347, kPictureR, kPictureG, kPictureB));
    EXPECT_TRUE(sameColour(screen, 571, 379, kPictureR, kPictureG, kPictureB));

    // The five texts in their order and places, in the text colour.
    std::vector<std::string> drawn = callsStartingWith("SDL_UpdateRects");
    // textRect(size, text, x, y) gives the update call logged for a text; the score's digits
    // follow its label at x 345.
    std::vector<std::string> want = {
        textRect(30, ":: New highscore ::", 250, 200),
        textRect(30, "Enter your name, dude !", 230, 250),
        textRect(30, "Points: ", 230, 400),
        textRect(30, "4321", 345, 400),
        textRect(30, "Name: ", 230, 350),
    };
    EXPECT_EQ(drawn, want);
    // More than 100 pixels of the title's area in (0, 100, 100) show that the texts are drawn in
    // the text colour.
    EXPECT_GT(countColour(screen, SDL_Rect{250, 200, 250, 40}, 0, 100, 100), 100);
    EXPECT_EQ(table->textColor.g, 100);
    EXPECT_EQ(table->textColor.b, 100);
}

TEST_F(NameEntry, TakesLettersBackspaceAndReturn)
{
    struct Case {
        const char* what;
        std::vector<Step> input;
        const char* name;
        // After Return, entry reads nothing more, so any steps that follow stay in the script.
        size_t left;  // steps not read
    };
    const std::vector<Case> cases = {
        {"letters then Return",
         {key(SDLK_a), key(SDLK_d), key(SDLK_a), key(SDLK_RETURN), key(SDLK_b)},
         "ada",
         1},
        {"Shift and Caps Lock change nothing",
         {key(SDLK_a, KMOD_LSHIFT), key(SDLK_q, KMOD_CAPS), key(SDLK_z, SDLMod(KMOD_RSHIFT | KMOD_CAPS)),
          key(SDLK_RETURN)},
         "aqz",
         0},
        {"ten letters at most",
         {key(SDLK_a), key(SDLK_b), key(SDLK_c), key(SDLK_d), key(SDLK_e), key(SDLK_f), key(SDLK_g),
          key(SDLK_h), key(SDLK_i), key(SDLK_j), key(SDLK_k), key(SDLK_l), key(SDLK_RETURN)},
         "abcdefghij",
         0},
        {"no other key types",
         {key(SDLK_1), key(SDLK_SPACE), key(SDLK_ESCAPE), key(SDLK_DELETE), key(SDLK_LEFT),
          key(SDLK_KP_ENTER), key(SDLK_KP1), key(SDLK_LSHIFT), key(SDLK_m), key(SDLK_RETURN)},
         "m",
         0},
        {"Return on nothing", {key(SDLK_RETURN)}, "none", 0},
        {"everything deleted",
         {key(SDLK_x), key(SDLK_y), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE), key(SDLK_RETURN)},
         "none",
         0},
        {"Backspace on nothing, then a letter", {key(SDLK_BACKSPACE), key(SDLK_b), key(SDLK_RETURN)}, "b", 0},
        {"Backspace in the middle",
         {key(SDLK_a), key(SDLK_b), key(SDLK_BACKSPACE), key(SDLK_c), key(SDLK_RETURN)},
         "ac",
         0},
        {"mouse, close requests and releases are dropped",
         {button(400, 360), quit(), motion(10, 10), keyUp(SDLK_a), buttonUp(400, 360), other(SDL_ACTIVEEVENT),
          key(SDLK_o), quit(), key(SDLK_RETURN)},
         "o",
         0},
        {"no more input: the name as typed", {key(SDLK_a), key(SDLK_b), waitFailure(), key(SDLK_c)}, "ab", 1},
        {"no more input on nothing", {waitFailure(), key(SDLK_c)}, "none", 1},
    };
    for (const Case& c : cases) {
        auto table = quietTable();
        table->newScore = 777;
        // A preset tenth slot, so that the test sees the score replaced by newScore in every case.
        highscore::setName(table->entries[10], "none");
        table->entries[10].score = 100;
        script(c.input);
        Output o = capture([&] { EXPECT_EQ(table->enterName(), 0) << c.what; });
        EXPECT_STREQ(table->entries[10].name, c.name) << c.what;
        EXPECT_EQ(table->entries[10].score, 777) << c.what;
        // A failed wait ends entry with the name typed so far and leaves the steps after it
        // unread.
        EXPECT_EQ(remaining(), c.left) << c.what;
        EXPECT_EQ(o.err, "") << c.what;
    }
}

TEST_F(NameEntry, RedrawsTheBoxAndTheNameAfterEachChange)
{
    auto table = quietTable();
    script({key(SDLK_w), key(SDLK_i), key(SDLK_BACKSPACE)});
    // The script runs out before Return, so enterName ends by throwing, with every draw up to that
    // point logged.
    EXPECT_THROW(table->enterName(), ScriptExhausted);
    std::vector<std::string> drawn = callsStartingWith("SDL_UpdateRects");
    ASSERT_GE(drawn.size(), 5u);
    // The first five updates are the fixed texts; after them each change logs a box redraw and
    // then the name at (337, 348), seven pixels inside the box.
    std::vector<std::string> typed(drawn.begin() + 5, drawn.end());
    EXPECT_EQ(typed, (std::vector<std::string>{kBoxUpdate, textRect(30, "w", 337, 348), kBoxUpdate,
                                               textRect(30, "wi", 337, 348), kBoxUpdate,
                                               textRect(30, "w", 337, 348)}));
    EXPECT_GT(countColour(screen, kBox, 0, 100, 100), 20) << "the name stands in the box";

    table = quietTable();
    script({key(SDLK_w), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE)});
    EXPECT_THROW(table->enterName(), ScriptExhausted);
    drawn = callsStartingWith("SDL_UpdateRects");
    typed.assign(drawn.begin() + 5, drawn.end());
    // Deleting the last letter redraws only the box; no empty text is drawn.
    EXPECT_EQ(typed, (std::vector<std::string>{kBoxUpdate, textRect(30, "w", 337, 348), kBoxUpdate}));
    EXPECT_EQ(countColour(screen, kBox, kGreyR, kGreyG, kGreyB), 240 * 30)
        << "an empty box after the last letter";
}

TEST_F(NameEntry, WithoutItsPictureStoresNothingAndDoesNotWait)
{
    auto table = quietTable();
    highscore::setName(table->entries[10], "Krell");
    table->entries[10].score = 250;
    table->newScore = 9999;
    paint(0, 0, 255);
    // Makes loading the screen's picture fail.
    failOn(kPicture);
    script({key(SDLK_a), key(SDLK_RETURN)});
    Output o = capture([&] { EXPECT_EQ(table->enterName(), -1); });
    EXPECT_EQ(o.err, support::kHighscorePictureMissing);
    EXPECT_EQ(o.out, "");
    EXPECT_STREQ(table->entries[10].name, "Krell");
    EXPECT_EQ(table->entries[10].score, 250);
    // Both scripted steps are still there, because no event is read.
    EXPECT_EQ(remaining(), 2u);
    EXPECT_EQ(countCalls("SDL_EnableKeyRepeat"), 0u);
    EXPECT_EQ(countCalls("SDL_Flip"), 0u);
    // All 800 * 600 pixels are still the painted blue, so nothing was drawn.
    EXPECT_EQ(countColour(screen, SDL_Rect{0, 0, 800, 600}, 0, 0, 255), 800 * 600);
    EXPECT_EQ(table->textColor.g, 100) << "the colours are set before the picture is loaded";
}

}  // namespace
