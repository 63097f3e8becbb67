// A game's own data set for tests: plain pictures of known colours (so that
// the screen can be read back cell by cell), short sounds, and helpers to
// predict a deal and to point at cells.
#pragma once

#include "harness.h"
#include "test_support.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/text.h"
#include "game/game.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

using harness::Step;
using support::callsPerEvent;
using support::cellX;
using support::cellY;
using support::Rgb;

inline constexpr Rgb kBallColours[5] = {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {248, 252, 0}, {248, 0, 248}};
inline constexpr Rgb kMarkedColour = {128, 128, 128};
inline constexpr Rgb kFinishColour = {40, 40, 40};

// The background differs from pixel to pixel, so a patch restored from the
// wrong place shows.
inline Rgb backgroundAt(int x, int y)
{
    return {static_cast<Uint8>(x & 0xF8), static_cast<Uint8>((y * 3) & 0xFC),
            static_cast<Uint8>((x ^ y) & 0xF8)};
}

// A complete data directory for a game with the set "woody": known-colour
// pictures, short silent sounds and the real font.
inline void writeGameData(const std::string& dir, const std::string& realData)
{
    using support::writePicture;
    support::layDataFolder(dir, {"pics", "balls/woody", "sounds"}, {"fonts"}, realData);
    writePicture(dir + "/pics/GamePic.jpg", 800, 600, backgroundAt);
    writePicture(dir + "/balls/marked.png", support::kCellSize, support::kCellSize, kMarkedColour);
    for (int i = 0; i < 5; ++i)
        writePicture(dir + "/balls/woody/ball" + std::to_string(i + 1) + ".png", support::kCellSize,
                     support::kCellSize, kBallColours[i]);
    writePicture(dir + "/pics/FinishPic.png", 540, 300, kFinishColour);
    for (const char* name : {"gameover", "kickoff", "nono"})
        harness::writeFile(dir + "/sounds/" + name + ".wav", support::silentWav(2205));
    harness::writeFile(dir + "/sounds/GameMusic.it", support::silentWav(22050));
}

struct Cell {
    int row;
    int column;
    bool operator==(const Cell& o) const { return row == o.row && column == o.column; }
};

inline Step pointAt(Cell c)
{
    return support::pointAtCell(c.row, c.column);
}

// The board a game started at time t deals, computed the way the game does.
struct Deal {
    int width = support::kBoardColumns;
    int height = support::kBoardRows;
    std::vector<int> cells;

    int at(Cell c) const { return cells[static_cast<size_t>(c.row * width + c.column)]; }
    int& at(Cell c) { return cells[static_cast<size_t>(c.row * width + c.column)]; }
    bool inside(Cell c) const { return c.row >= 0 && c.row < height && c.column >= 0 && c.column < width; }

    // The cells joined to c in its colour, found breadth first.
    std::vector<Cell> group(Cell c) const
    {
        std::vector<Cell> found{c};
        if (at(c) < 0) return {};
        for (size_t i = 0; i < found.size(); ++i) {
            const Cell n[4] = {{found[i].row - 1, found[i].column},
                               {found[i].row + 1, found[i].column},
                               {found[i].row, found[i].column - 1},
                               {found[i].row, found[i].column + 1}};
            for (Cell m : n) {
                if (!inside(m) || at(m) != at(c)) continue;
                bool seen = false;
                for (Cell f : found) seen = seen || f == m;
                if (!seen) found.push_back(m);
            }
        }
        return found;
    }

    std::vector<Cell> allCells() const
    {
        std::vector<Cell> all;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) all.push_back({r, c});
        return all;
    }
};

inline Deal dealFor(time_t t, int colours, int width = support::kBoardColumns,
                    int height = support::kBoardRows)
{
    Deal d;
    d.width = width;
    d.height = height;
    d.cells = support::dealtCells(t, colours, width, height);
    return d;
}

// The first time from a fixed start whose deal satisfies the predicate.
template <typename Predicate>
time_t findTime(int colours, Predicate wanted, int width = support::kBoardColumns,
                int height = support::kBoardRows)
{
    for (time_t t = 1700000000; t < 1700000000 + 200000; ++t)
        if (wanted(dealFor(t, colours, width, height))) return t;
    ADD_FAILURE() << "no deal found";
    return 0;
}

inline size_t countIn(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t n = 0;
    for (const auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

class GameTest : public harness::ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        dir = harness::makeTempDir();
        writeGameData(dir, harness::dataDir());
        support::enterFolder(dir);
        if (HasFailure()) return;
        harness::capture([&] { config = std::make_unique<Config>(screen); });
        std::snprintf(config->ballScheme, sizeof config->ballScheme, "%s", "woody");
        config->effects = true;
        config->sound = false;
        harness::clearCalls();
    }

    // Plays a game with the script; the object stays for inspection.
    std::unique_ptr<Game> play(std::vector<Step> steps, int colours = 3, int width = support::kBoardColumns,
                               int height = support::kBoardRows)
    {
        harness::script(std::move(steps));
        return std::make_unique<Game>(colours, width, height, screen, config.get());
    }

    bool cellShows(Cell c, Rgb colour) const
    {
        return harness::sameColour(screen, cellX(c.column), cellY(c.row), colour.r, colour.g, colour.b) &&
               harness::sameColour(screen, cellX(c.column) + 41, cellY(c.row) + 41, colour.r, colour.g,
                                   colour.b);
    }
    bool cellShowsBackground(Cell c) const
    {
        Rgb a = backgroundAt(cellX(c.column), cellY(c.row));
        Rgb b = backgroundAt(cellX(c.column) + 41, cellY(c.row) + 41);
        return harness::sameColour(screen, cellX(c.column), cellY(c.row), a.r, a.g, a.b) &&
               harness::sameColour(screen, cellX(c.column) + 41, cellY(c.row) + 41, b.r, b.g, b.b);
    }
    // Every cell shows its ball, or the background when empty; highlighted
    // cells show the highlight picture.
    void expectScreenShows(const Deal& d, const std::vector<Cell>& highlighted = {}) const
    {
        for (Cell c : d.allCells()) {
            bool lit = false;
            for (Cell h : highlighted) lit = lit || h == c;
            if (lit)
                EXPECT_TRUE(cellShows(c, kMarkedColour)) << "highlight at " << c.row << "," << c.column;
            else if (d.at(c) < 0)
                EXPECT_TRUE(cellShowsBackground(c)) << "empty at " << c.row << "," << c.column;
            else
                EXPECT_TRUE(cellShows(c, kBallColours[d.at(c)])) << "ball at " << c.row << "," << c.column;
        }
    }

    // The value field shows exactly the number drawn on the background
    // patch of its rectangle, and nothing of an earlier number.
    void expectField(const Game& game, const support::ValueField& field, int value) const
    {
        const SDL_Rect area = field.area;
        SDL_Surface* reference = harness::snapshot(screen);
        SDL_Rect source = area;
        SDL_Rect target = area;
        SDL_BlitSurface(game.background, &source, reference, &target);
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        drawText(field.size, corrivane::kFontFile, text, reference, area.x + 5, area.y + 3, field.colour,
                 SDL_Color{0, 0, 0, 0}, 1);
        EXPECT_TRUE(harness::sameArea(screen, reference, area))
            << "field at " << area.x << "," << area.y << " should show " << value;
        SDL_FreeSurface(reference);
    }

    std::string dir;
    std::unique_ptr<Config> config;
};

// A game set up and left at once, its pictures and board kept for use.
class StartedGameTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        harness::setTime(99);
        game = play({harness::quit()});
        harness::clearCalls();
    }
    void TearDown() override
    {
        game.reset();  // its pictures go before SDL does
        GameTest::TearDown();
    }

    std::unique_ptr<Game> game;
};

}  // namespace gametest
