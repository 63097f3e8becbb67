/*
 * Drives the drawing of an already started game through its board, markBoard and score fields, and
 * checks both the screen pixels and the recorded SDL update calls. Boards are loaded by copying a
 * 150-cell Deal straight into game->board, 15 columns by 10 rows in row-major order. Tests that
 * count calls clear the record first, so only the step under test is measured. Highlighting goes
 * through markGroup, which works on markBoard. The font is made to fail to show what a field shows
 * without its text.
 */
#include "game_fixture.h"

#include "game/board.h"

using namespace harness;
using namespace gametest;

namespace {

class GameDrawing : public StartedGameTest {
  protected:
    // Colours 0 and 1 in a checker pattern: no two neighbours alike.
    Deal checker() const
    {
        Deal d;
        // The colour is (row + column) % 2, with row i / 15 and column i % 15; cell 16 (row 1,
        // column 1) is 0 and its four neighbours are 1.
        for (int i = 0; i < 150; ++i) d.cells.push_back(((i / 15) + (i % 15)) % 2);
        return d;
    }
    // Writes straight into the game's board array without drawing; the screen changes only when
    // drawBoard runs.
    void load(const Deal& d) { std::copy(d.cells.begin(), d.cells.end(), game->board); }
};

TEST_F(GameDrawing, EmptyBoardShowsTheBackgroundCellByCell)
{
    Deal d;
    d.cells.assign(150, board::kEmpty);
    load(d);
    // Filling with black first makes any pixel drawn outside the 42-pixel cells detectable.
    SDL_FillRect(screen, nullptr, 0);
    EXPECT_EQ(game->drawBoard(), 0);
    std::vector<std::string> expected;
    for (Cell c : d.allCells())
        expected.push_back("SDL_UpdateRects 1 " + std::to_string(cellX(c.column)) + " " +
                           std::to_string(cellY(c.row)) + " 42 42");
    EXPECT_EQ(calls(), expected);
    // Cells step by 42 pixels: column 14 is at 78 + 14 * 42 = 666 and row 9 at 65 + 9 * 42 = 443,
    // so (708, 485) lies just past the last cell.
    EXPECT_EQ(expected.front(), "SDL_UpdateRects 1 78 65 42 42");
    EXPECT_EQ(expected.back(), "SDL_UpdateRects 1 666 443 42 42");
    expectScreenShows(d);
    EXPECT_TRUE(sameColour(screen, 77, 64, 0, 0, 0)) << "nothing outside the board";
    EXPECT_TRUE(sameColour(screen, 708, 485, 0, 0, 0));
}

TEST_F(GameDrawing, BallsAndHighlightAreWipedByTheNextRedraw)
{
    Deal d = checker();
    for (int c = 0; c < 15; ++c) d.at({0, c}) = board::kEmpty;
    d.at({9, 14}) = 4;
    d.at({5, 7}) = 3;
    d.at({5, 8}) = 3;
    load(d);
    // markGroup works on markBoard, so it must match the board before marking.
    std::copy(d.cells.begin(), d.cells.end(), game->markBoard);
    EXPECT_EQ(game->markGroup(5, 7, 3), 2);
    EXPECT_TRUE(cellShows({5, 8}, kMarkedColour));
    clearCalls();
    game->drawBoard();
    // Empty cells and balls are pushed by different calls: the 15 empty cells of row 0 use
    // SDL_UpdateRects and the 135 balls SDL_UpdateRect. Index 15 being row 1, column 0 shows that
    // cells are drawn row by row.
    EXPECT_EQ(countCalls("SDL_UpdateRects 1 "), 15u);
    EXPECT_EQ(countCalls("SDL_UpdateRect "), 135u);
    EXPECT_EQ(calls()[15], "SDL_UpdateRect 78 107 42 42");
    EXPECT_EQ(calls().back(), "SDL_UpdateRect 666 443 42 42");
    expectScreenShows(d);
}

TEST_F(GameDrawing, HighlightVisitsAboveBelowLeftRightAndLeavesTheBoardAlone)
{
    Deal d = checker();
    const Cell cross[] = {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}, {3, 5}};
    for (Cell c : cross) d.at(c) = 2;
    load(d);
    // Drawing and then clearing the record leaves only the updates that marking itself makes.
    game->drawBoard();
    clearCalls();
    std::copy(d.cells.begin(), d.cells.end(), game->markBoard);
    // The centre (5,5) is at 78 + 5 * 42 = 288 and 65 + 5 * 42 = 275; the two cells above follow
    // at y 233 and 191.
    EXPECT_EQ(game->markGroup(5, 5, 2), 6);
    // Above first and all the way up, then below, then left, then right.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"SDL_UpdateRect 288 275 42 42", "SDL_UpdateRect 288 233 42 42",
                                        "SDL_UpdateRect 288 191 42 42", "SDL_UpdateRect 288 317 42 42",
                                        "SDL_UpdateRect 246 275 42 42", "SDL_UpdateRect 330 275 42 42"}));
    std::vector<Cell> lit(std::begin(cross), std::end(cross));
    expectScreenShows(d, lit);
    // Marking leaves the board untouched and empties the visited cells of markBoard, so
    // removeGroup still finds all six afterwards.
    EXPECT_EQ(std::vector<int>(game->board, game->board + 150), d.cells);
    for (Cell c : lit) EXPECT_EQ(game->markBoard[c.row * 15 + c.column], board::kEmpty);
    EXPECT_EQ(game->removeGroup(5, 5, 2), 6);
}

TEST_F(GameDrawing, LabelsStandWithTheirExactTexts)
{
    SDL_Surface* reference = snapshot(screen);
    SDL_BlitSurface(game->background, nullptr, reference, nullptr);
    const SDL_Color score = support::kScoreColour;
    const SDL_Color info = support::kInfoColour;
    const SDL_Color black = {0, 0, 0, 0};
    // The reference is the plain background with each label drawn at its expected place and size;
    // the value fields are left out of the compared areas.
    drawText(30, corrivane::kFontFile, "Timer : ", reference, 190, 20, score, black, 1);
    drawText(30, corrivane::kFontFile, "Total score : ", reference, 390, 20, score, black, 1);
    drawText(23, corrivane::kFontFile, "Current score  : ", reference, 150, 510, info, black, 1);
    drawText(23, corrivane::kFontFile, "Current balls   : ", reference, 150, 540, info, black, 1);
    drawText(23, corrivane::kFontFile, "Last score  : ", reference, 440, 510, info, black, 1);
    drawText(23, corrivane::kFontFile, "Last balls   : ", reference, 440, 540, info, black, 1);
    // The labels up to where their value fields begin.
    for (SDL_Rect area : {SDL_Rect{150, 20, 135, 45}, SDL_Rect{365, 20, 185, 45}, SDL_Rect{150, 505, 157, 65},
                          SDL_Rect{420, 505, 140, 65}})
        EXPECT_TRUE(sameArea(screen, reference, area)) << area.x << "," << area.y;
    SDL_FreeSurface(reference);
}

TEST_F(GameDrawing, FieldsAreRestoredBeforeEachNumber)
{
    using namespace support;
    game->currentBalls = 10;
    // The score is the square of currentBalls: 10 gives 100, and 7 gives 49 whatever currentScore
    // held before.
    EXPECT_EQ(game->showCurrentScore(), 0);
    EXPECT_EQ(game->currentScore, 100);
    expectField(*game, kCurrentScoreField, 100);
    game->currentBalls = 7;
    game->currentScore = 3;
    game->showCurrentScore();
    game->showCurrentScore();
    EXPECT_EQ(game->currentScore, 49);
    expectField(*game, kCurrentScoreField, 49);
    // Each call to showCurrentScore makes exactly one update of its field.
    EXPECT_EQ(countCalls(fieldUpdate(kCurrentScoreField)), 3u);

    game->totalScore = 12345;
    game->lastScore = 81;
    game->lastBalls = 9;
    game->showTotalScore();
    game->showLastScore();
    game->showLastBalls();
    game->showTimer();
    expectField(*game, kTotalScoreField, 12345);
    expectField(*game, kLastScoreField, 81);
    expectField(*game, kLastBallsField, 9);
    expectField(*game, kTimerField, 0);
}

TEST_F(GameDrawing, WithoutTheFontAFieldShowsTheBarePatch)
{
    // Every load of the font file fails from here on, so the field can show only its background
    // patch.
    failOn(corrivane::kFontFile);
    game->lastBalls = 5;
    int result = -1;
    Output o = capture([&] { result = game->showLastBalls(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(o.err.rfind("Couldn't load 20 pt font from fonts/FreeSerifBold.ttf: ", 0), 0u);
    const SDL_Rect field = support::kLastBallsField.area;
    // Sampling every 7 pixels compares the field with the background picture at the same spot.
    for (int y = field.y; y < field.y + field.h; y += 7)
        for (int x = field.x; x < field.x + field.w; x += 7) {
            Rgb b = backgroundAt(x, y);
            EXPECT_TRUE(sameColour(screen, x, y, b.r, b.g, b.b)) << x << "," << y;
        }
}

}  // namespace
