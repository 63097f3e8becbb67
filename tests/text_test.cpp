/*
 * Checks drawText, which renders a string at a point on a surface and shows the rectangle it
 * changed, through the pixels it leaves, the SDL calls it logs and what it writes to stderr. The
 * last argument picks one-colour rendering (1), with nothing behind the glyphs, or shaded
 * rendering (0), inside a box of the second colour. Most tests first fill the screen black, so any
 * pixel of another colour was painted by drawText.
 */
#include "harness.h"

#include "common/constants.h"
#include "common/text.h"

using namespace harness;

namespace {

class DrawText : public ScreenTest {
  protected:
    SDL_Color red{200, 0, 33, 0};
    SDL_Color blue{10, 10, 200, 0};
    SDL_Color white{255, 255, 255, 0};
    // A null rectangle fills the whole screen; mapped turns the colour into the screen's pixel
    // format.
    void fill(Uint8 r, Uint8 g, Uint8 b) { SDL_FillRect(screen, nullptr, mapped(screen, r, g, b)); }
};

TEST_F(DrawText, PaintsOnlyGlyphsAndUpdatesTheirRectangle)
{
    fill(0, 0, 0);
    Output o = capture(
        [&] { EXPECT_EQ(drawText(35, corrivane::kFontFile, "Exit", screen, 320, 430, red, white, 1), 0); });
    EXPECT_EQ(o.err, "");
    SDL_Rect area{300, 400, 200, 100};
    EXPECT_GT(countColour(screen, area, 200, 0, 33), 50);
    EXPECT_EQ(countColour(screen, area, 255, 255, 255), 0) << "one-colour rendering paints no background";
    // Only the start of the update is fixed: its width and height depend on the rendered text.
    ASSERT_EQ(countCalls("SDL_UpdateRects 1 320 430 "), 1u);
    EXPECT_EQ(countCalls("TTF_OpenFont fonts/FreeSerifBold.ttf 35"), 1u);
}

TEST_F(DrawText, SecondColourReplacesTheFirstExactly)
{
    fill(0, 0, 0);
    drawText(35, corrivane::kFontFile, "New game", screen, 320, 250, red, white, 1);
    SDL_Rect area{300, 240, 250, 60};
    // A second pass in blue must cover exactly the pixels the red one did, so no red may survive
    // it.
    int painted = countColour(screen, area, 200, 0, 33);
    drawText(35, corrivane::kFontFile, "New game", screen, 320, 250, blue, white, 1);
    EXPECT_EQ(countColour(screen, area, 200, 0, 33), 0);
    EXPECT_EQ(countColour(screen, area, 10, 10, 200), painted);
}

TEST_F(DrawText, ShadedTextStandsInABoxOfTheBackgroundColour)
{
    fill(0, 0, 0);
    drawText(20, corrivane::kFontFile, "Hi", screen, 10, 10, red, white, 0);
    ASSERT_EQ(countCalls("SDL_UpdateRects 1 10 10 "), 1u);
    int w = 0, h = 0;
    // Width and height are read from the last logged call, the update of the box.
    std::sscanf(calls().back().c_str(), "SDL_UpdateRects 1 10 10 %d %d", &w, &h);
    EXPECT_TRUE(sameColour(screen, 10, 10, 255, 255, 255));
    // The box's far corner is still white while the pixels just past it stay black, so the box
    // matches the update rectangle.
    EXPECT_TRUE(sameColour(screen, 10 + w - 1, 10 + h - 1, 255, 255, 255));
    EXPECT_TRUE(sameColour(screen, 10 + w, 10, 0, 0, 0));
    EXPECT_TRUE(sameColour(screen, 10, 10 + h, 0, 0, 0));
}

TEST_F(DrawText, ClipsAtTheEdgeAndUpdatesOnlyTheVisiblePart)
{
    // At 780,580 only 20 by 20 pixels of the 800 by 600 screen remain visible, and the update
    // covers just those.
    drawText(35, corrivane::kFontFile, "About", screen, 780, 580, red, white, 1);
    std::vector<std::string> updates = callsStartingWith("SDL_UpdateRects 1 780 580 20 20");
    EXPECT_EQ(updates.size(), 1u);
    clearCalls();
    // Wholly off the screen: still one update, of zero size.
    drawText(35, corrivane::kFontFile, "About", screen, 900, 700, red, white, 1);
    ASSERT_EQ(countCalls("SDL_UpdateRects 1"), 1u);
    int x, y, w = -1, h = -1;
    std::sscanf(callsStartingWith("SDL_UpdateRects")[0].c_str(), "SDL_UpdateRects 1 %d %d %d %d", &x, &y, &w,
                &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(DrawText, FailuresReportOnStderrAndReturnMinusOne)
{
    // Whatever a failing call took (the font, the rendered text) it gives
    // back: the sanitizer build's leak check sees any that stays behind.
    struct Case {
        const char* font;
        const char* text;
        bool lockedScreen;  // a locked surface refuses every blit
        std::string err;
    };
    const Case cases[] = {
        {"fonts/missing.ttf", "Exit", false, "Couldn't load 35 pt font from fonts/missing.ttf: "},
        {"pics/okay.png", "Exit", false, "Couldn't load 35 pt font from pics/okay.png: "},
        {corrivane::kFontFile, "", false, "Couldn't blit text to display: "},
        {corrivane::kFontFile, "Exit", true,
         "Couldn't blit text to display: Surfaces must not be locked during blit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font + std::string(" / ") + c.text + (c.lockedScreen ? " / locked" : ""));
        fill(0, 0, 0);
        // The screen as it was before the call, to show that a failure paints nothing.
        SDL_Surface* before = snapshot(screen);
        clearCalls();
        if (c.lockedScreen) {
            ASSERT_EQ(SDL_LockSurface(screen), 0);
        }
        int result = 0;
        Output o = capture([&] { result = drawText(35, c.font, c.text, screen, 10, 10, red, white, 1); });
        if (c.lockedScreen) SDL_UnlockSurface(screen);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(o.out, "");
        // Only the start of the message is checked; what follows the colon comes from the library.
        EXPECT_EQ(o.err.compare(0, c.err.size(), c.err), 0) << o.err;
        EXPECT_EQ(o.err.back(), '\n');
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
        EXPECT_EQ(countCalls("SDL_UpdateRects"), 0u) << "nothing shown";
        EXPECT_TRUE(sameArea(screen, before, SDL_Rect{0, 0, 800, 600}));
        SDL_FreeSurface(before);
    }
}

}  // namespace
