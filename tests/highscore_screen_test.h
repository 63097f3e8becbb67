// Shared by the high-score screen tests: a working directory with a
// high-score picture of one known colour and the game's font.
#pragma once

#include "harness.h"
#include "test_support.h"

#include "common/constants.h"
#include "highscore/highscore.h"
#include "highscore/table.h"

#include <SDL_ttf.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace highscore_test {

// The picture's size and colour: exact on the 16-bit display.
constexpr int kPictureW = 520;
constexpr int kPictureH = 440;
constexpr Uint8 kPictureR = 200, kPictureG = 120, kPictureB = 40;
constexpr const char* kPicture = "pics/HighscorePic.png";

class HighscoreScreen : public harness::ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        std::string dir = harness::makeTempDir();
        support::layDataFolder(dir, {"pics"}, {"fonts"});
        ASSERT_TRUE(support::writePicture(dir + "/" + kPicture, kPictureW, kPictureH,
                                          support::Rgb{kPictureR, kPictureG, kPictureB}));
        support::enterFolder(dir);
        harness::clearCalls();
    }

    // A table object whose own run has passed quietly (no picture, no place),
    // so that a test can drive one screen at a time.
    std::unique_ptr<HighscoreTable> quietTable(int nrOfBalls = 4)
    {
        std::unique_ptr<HighscoreTable> table;
        harness::failOn(kPicture);
        harness::capture([&] { table = std::make_unique<HighscoreTable>(screen, 0, nrOfBalls); });
        harness::clearFailures();
        harness::clearCalls();
        return table;
    }

    void paint(Uint8 r, Uint8 g, Uint8 b) { SDL_FillRect(screen, nullptr, harness::mapped(screen, r, g, b)); }

    // The rectangle a text at the point size takes, as the update reports it.
    static std::string textRect(int ptsize, const std::string& text, int x, int y)
    {
        TTF_Font* font = TTF_OpenFont(corrivane::kFontFile, ptsize);
        int w = 0, h = 0;
        if (font != nullptr) TTF_SizeText(font, text.c_str(), &w, &h);
        if (font != nullptr) TTF_CloseFont(font);
        char buf[64];
        std::snprintf(buf, sizeof buf, "SDL_UpdateRects 1 %d %d %d %d", x, y, w, h);
        return buf;
    }
};

}  // namespace highscore_test
