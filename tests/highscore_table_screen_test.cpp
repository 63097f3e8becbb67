/*
 * Tests the high-score table screen one screen at a time. Each test takes a table from quietTable,
 * whose construction ran with the picture load made to fail, then fills or alters its entries,
 * scripts the events the wait will read and calls show. The checks read the harness's call log
 * (update rectangles, picture loads, the flip and the wait) and the pixels left on the screen.
 * Expected rectangles come from textRect, which measures the same texts in the game's font.
 */
#include "highscore_screen_test.h"
#include "test_support.h"

#include <algorithm>

using namespace harness;
using namespace highscore_test;

namespace {

using TableScreen = HighscoreScreen;

// One place as a test states it: a name and its score.
struct Row {
    const char* name;
    int score;
};

// Writes the rows into the entries from index 0 on; the rows must not outnumber the entries, since
// the index is not checked.
void fillRows(HighscoreTable& table, const std::vector<Row>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        highscore::setName(table.entries[i], rows[i].name);
        table.entries[i].score = rows[i].score;
    }
}

TEST_F(TableScreen, ShowsTheTenPlacesOnThePicture)
{
    auto table = quietTable();
    // Eleven rows reach index 10, which the expected drawing below leaves out because only places
    // 0 to 9 are drawn; the fifteen-letter name, the -1 score and the largest int are drawn
    // exactly as written.
    fillRows(*table, {{"Edvin", 3500},
                      {"ab", 2250},
                      {"Quess", 2000},
                      {"Tirra", 1750},
                      {"Vonni", 1500},
                      {"Hask", 1250},
                      {"Pellka", 1000},
                      {"Wenmar", 750},
                      {"abcdefghijklmno", -1},
                      {"Krell", 2147483647},
                      {"Scratchslot", 123456}});
    // A blue backdrop, so that any pixel the picture does not cover can be told apart from it.
    paint(0, 0, 255);
    script({key(SDLK_SPACE)});
    Output o = capture([&] { EXPECT_EQ(table->show(), 0); });
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");

    const std::vector<std::string> all = calls();
    std::vector<std::string> drawn = callsStartingWith("SDL_UpdateRects");
    std::vector<std::string> want;
    // Each place is four texts at point size 20 on one row: the number at x 200, the name at 260,
    // the score at 430 and "points" at 490. Rows are 27 apart from y 185, so place 10 (i = 9) sits
    // at y 185 + 243 = 428.
    for (int i = 0; i < 10; ++i) {
        int y = 185 + 27 * i;
        want.push_back(textRect(20, std::to_string(i + 1), 200, y));
        want.push_back(textRect(20, table->entries[i].name, 260, y));
        want.push_back(textRect(20, std::to_string(table->entries[i].score), 430, y));
        want.push_back(textRect(20, "points", 490, y));
    }
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(callsStartingWith("IMG_Load"), std::vector<std::string>{"IMG_Load pics/HighscorePic.png"});
    // The last three calls prove the table is flipped onto the display before the wait starts
    // reading events.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
              (std::vector<std::string>{"SDL_Flip", "waitForKeyButtonOrClose", "SDL_WaitEvent"}))
        << "the table is shown before the wait";

    // The picture's corner is at (142, 75): that pixel has the picture colour and the one left of
    // it is still blue. The pixel just past the right edge on the bottom row (662, 514) is blue
    // too, so the picture spans x 142 to 661 and y 75 to 514.
    EXPECT_TRUE(sameColour(screen, 142, 75, kPictureR, kPictureG, kPictureB));
    EXPECT_TRUE(sameColour(screen, 141, 75, 0, 0, 255));
    EXPECT_TRUE(sameColour(screen, 142 + kPictureW, 75 + kPictureH - 1, 0, 0, 255));
    // Names are drawn in (0, 100, 100); more than 50 such pixels in the first name's box show the
    // text was rendered there.
    EXPECT_GT(countColour(screen, SDL_Rect{260, 185, 100, 27}, 0, 100, 100), 50);
}

TEST_F(TableScreen, AnEmptyNameLeavesItsPlaceBlank)
{
    auto table = quietTable();
    highscore::setName(table->entries[4], "");
    script({key(SDLK_RETURN)});
    Output o = capture([&] { EXPECT_EQ(table->show(), 0); });
    EXPECT_EQ(o.err, "");
    std::vector<std::string> drawn = callsStartingWith("SDL_UpdateRects");
    // Ten rows of four texts would make 40 rectangles; the empty name draws none, which leaves 39.
    EXPECT_EQ(drawn.size(), 39u);
    const int y = 185 + 27 * 4;
    // Places 1 to 4 take rectangles 0 to 15, so the fifth place's three remaining texts are
    // rectangles 16 to 18.
    std::vector<std::string> row(drawn.begin() + 16, drawn.begin() + 19);
    EXPECT_EQ(row, (std::vector<std::string>{textRect(20, "5", 200, y), textRect(20, "1500", 430, y),
                                             textRect(20, "points", 490, y)}));
}

TEST_F(TableScreen, EndsOnTheFirstEventThatEndsItsWait)
{
    // The key held from the name entry ends it, the one after it stays.
    auto table = quietTable();
    // Five events are read: the key release, button release, motion and window event do not end
    // the wait, and the first key press does. That gives five SDL_WaitEvent calls, and the second
    // key press stays queued.
    script({keyUp(SDLK_RETURN), buttonUp(1, 1), motion(300, 300), other(SDL_ACTIVEEVENT), key(SDLK_a),
            key(SDLK_a)});
    EXPECT_EQ(table->show(), 0);
    EXPECT_EQ(remaining(), 1u);
    const std::vector<std::string>& all = calls();
    // Only the calls from the flip on are compared, so the drawing before it does not enter this
    // check.
    const auto flip = std::find(all.begin(), all.end(), "SDL_Flip");
    ASSERT_NE(flip, all.end());
    EXPECT_EQ(std::vector<std::string>(flip, all.end()),
              (std::vector<std::string>{"SDL_Flip", "waitForKeyButtonOrClose", "SDL_WaitEvent",
                                        "SDL_WaitEvent", "SDL_WaitEvent", "SDL_WaitEvent", "SDL_WaitEvent"}));
}

TEST_F(TableScreen, WithoutItsPictureDrawsNothingAndDoesNotWait)
{
    auto table = quietTable();
    paint(0, 0, 255);
    failOn(kPicture);
    script({key(SDLK_a)});
    // Without the picture, show returns -1 and prints the missing-picture message. It leaves the
    // key unread, makes no update and no flip, and every pixel of the 800 by 600 screen keeps the
    // blue paint.
    Output o = capture([&] { EXPECT_EQ(table->show(), -1); });
    EXPECT_EQ(o.err, support::kHighscorePictureMissing);
    EXPECT_EQ(remaining(), 1u);
    EXPECT_EQ(countCalls("SDL_UpdateRects"), 0u);
    EXPECT_EQ(countCalls("SDL_Flip"), 0u);
    EXPECT_EQ(countColour(screen, SDL_Rect{0, 0, 800, 600}, 0, 0, 255), 800 * 600);
}

}  // namespace
