#include "game_fixture.h"

#include <SDL_image.h>

using namespace harness;
using namespace gametest;

namespace {

// Games with the real pictures of every set.
class GameWithItsData : public ScreenTest {};

// The cell as the pictures show it when blitted as loaded: the background
// patch, the ball, and the highlight over it when lit.
void drawReferenceCell(SDL_Surface* target, SDL_Surface* background, SDL_Surface* ball, SDL_Surface* marked,
                       Cell c)
{
    SDL_Rect cell = {static_cast<Sint16>(cellX(c.column)), static_cast<Sint16>(cellY(c.row)),
                     support::kCellSize, support::kCellSize};
    SDL_Rect place = cell;
    SDL_BlitSurface(background, &cell, target, &place);
    place = cell;
    SDL_BlitSurface(ball, nullptr, target, &place);
    place = cell;
    if (marked != nullptr) SDL_BlitSurface(marked, nullptr, target, &place);
}

TEST_F(GameWithItsData, EverySetShowsItsBallsAndTheHighlight)
{
    std::unique_ptr<Config> config;
    capture([&] { config = std::make_unique<Config>(screen); });
    config->effects = false;
    config->sound = false;
    const time_t t = findTime(4, [](const Deal& d) {
        for (Cell c : d.allCells())
            if (d.at(c) != d.at({0, 0}) && d.group(c).size() >= 2) return true;
        return false;
    });
    const Deal d = dealFor(t, 4);
    Cell lit{0, 0};
    for (Cell c : d.allCells())
        if (d.at(c) != d.at({0, 0}) && d.group(c).size() >= 2) {
            lit = c;
            break;
        }
    const auto group = d.group(lit);

    for (const char* set : {"clear", "shiny", "smiley", "woody"}) {
        std::snprintf(config->ballScheme, sizeof config->ballScheme, "%s", set);
        setTime(t);
        script({pointAt(lit), quit()});
        std::unique_ptr<Game> game;
        Output o = capture([&] { game = std::make_unique<Game>(4, 15, 10, screen, config.get()); });
        EXPECT_EQ(o.err, "") << set;

        SDL_Surface* background = IMG_Load("pics/GamePic.jpg");
        SDL_Surface* marked = IMG_Load("balls/marked.png");
        std::vector<SDL_Surface*> balls;
        for (int i = 1; i <= 5; ++i)
            balls.push_back(
                IMG_Load(("balls/" + std::string(set) + "/ball" + std::to_string(i) + ".png").c_str()));
        SDL_Surface* reference = snapshot(screen);
        for (Cell c : d.allCells()) {
            const bool inGroup = std::find(group.begin(), group.end(), c) != group.end();
            drawReferenceCell(reference, background, balls[static_cast<size_t>(d.at(c))],
                              inGroup ? marked : nullptr, c);
        }
        // The balls are kept in a format that blends fast, which rounds the
        // translucent edge pixels a few steps of the display differently.
        EXPECT_TRUE(nearlySameArea(screen, reference, support::kBoardArea, 3)) << set;
        // A wrong ball or a missing highlight is far off that.
        EXPECT_FALSE(nearlySameArea(screen, background, support::kBoardArea, 3)) << set;
        SDL_FreeSurface(reference);
        for (SDL_Surface* b : balls) SDL_FreeSurface(b);
        SDL_FreeSurface(marked);
        SDL_FreeSurface(background);
        game.reset();
    }
}

}  // namespace
