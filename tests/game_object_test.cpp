#include "game_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace harness;
using namespace gametest;

namespace {

class GameObject : public GameTest {};

std::vector<std::string> woodyLoads(int upTo)
{
    std::vector<std::string> loads{"IMG_Load balls/marked.png"};
    for (int i = 1; i <= upTo; ++i) loads.push_back("IMG_Load balls/woody/ball" + std::to_string(i) + ".png");
    return loads;
}

TEST_F(GameObject, LoadsEverythingInOrderAndPlaysTheMusicAroundTheGame)
{
    config->sound = true;
    auto game = play({quit()}, 3);
    std::vector<std::string> loads = woodyLoads(5);
    loads.push_back("IMG_Load pics/GamePic.jpg");
    EXPECT_EQ(callsStartingWith("IMG_Load"), loads) << "all five pictures even with three colours";
    EXPECT_EQ(callsStartingWith("Mix_LoadWAV"),
              (std::vector<std::string>{"Mix_LoadWAV sounds/gameover.wav", "Mix_LoadWAV sounds/kickoff.wav",
                                        "Mix_LoadWAV sounds/nono.wav"}));

    // The music starts before anything is drawn and stops after the loop.
    auto parts = callsPerEvent();
    ASSERT_EQ(parts.size(), 2u);
    const auto& setUp = parts[0];
    auto firstFlip = std::find(setUp.begin(), setUp.end(), "SDL_Flip");
    auto playing = std::find(setUp.begin(), setUp.end(), "Mix_PlayMusic sounds/GameMusic.it -1");
    ASSERT_NE(playing, setUp.end());
    EXPECT_LT(playing, firstFlip);
    EXPECT_EQ(countIn(setUp, "Mix_LoadMUS sounds/GameMusic.it"), 1u);
    EXPECT_EQ(parts[1], (std::vector<std::string>{"Mix_HaltMusic", "Mix_FreeMusic sounds/GameMusic.it"}));
    EXPECT_EQ(game->music, nullptr);

    clearCalls();
    game.reset();
    EXPECT_EQ(
        callsStartingWith("Mix_FreeChunk"),
        (std::vector<std::string>{"Mix_FreeChunk sounds/gameover.wav", "Mix_FreeChunk sounds/kickoff.wav",
                                  "Mix_FreeChunk sounds/nono.wav"}));
    EXPECT_EQ(countCalls("Mix_HaltMusic"), 0u);
}

TEST_F(GameObject, WithoutMusicNothingIsStopped)
{
    // Music switched off: none is loaded. Music missing: the load is tried
    // and its failure played, and there is nothing to halt or free.
    struct Case {
        bool sound;
        std::vector<std::string> music;
    };
    const Case cases[] = {
        {false, {}},
        {true, {"Mix_LoadMUS sounds/GameMusic.it", "Mix_PlayMusic null -1"}},
    };
    failOn("sounds/GameMusic.it");
    for (const Case& c : cases) {
        config->sound = c.sound;
        clearCalls();
        auto game = play({key(SDLK_ESCAPE)});
        std::vector<std::string> music;
        for (const auto& call : calls())
            for (const char* name : {"Mix_LoadMUS", "Mix_PlayMusic", "Mix_HaltMusic", "Mix_FreeMusic"})
                if (call.rfind(name, 0) == 0) music.push_back(call);
        EXPECT_EQ(music, c.music) << c.sound;
        EXPECT_EQ(game->music, nullptr);
    }
}

TEST_F(GameObject, MissingPicturesEndTheProgramWithTheirMessage)
{
    struct Case {
        const char* missing;
        int colours;
        std::string err;
        int ballsLoaded;
        bool background;
    };
    const Case cases[] = {
        {"balls/marked.png", 4, "ERROR: Marked-Ball-Pic not found\n", 0, false},
        {"balls/woody/ball1.png", 4, "ERROR: Ballpic not found\n", 1, false},
        {"balls/woody/ball4.png", 4, "ERROR: Ballpic not found\n", 4, false},
        {"balls/woody/ball5.png", 3, "ERROR: Ballpic not found\n", 5, false},
        {"pics/GamePic.jpg", 5, "Error: can not load background picture\n", 5, true},
    };
    for (const Case& c : cases) {
        clearFailures();
        failOn(c.missing);
        ChildResult r = runInChild([&] {
            // The loads made before the end, listed once the process exits.
            std::atexit([] {
                for (const auto& load : callsStartingWith("IMG_Load")) std::printf("%s\n", load.c_str());
            });
            clearCalls();
            play({quit()}, c.colours);
        });
        EXPECT_EQ(r.status, 255) << c.missing;
        EXPECT_EQ(r.err, c.err) << c.missing;
        std::string loads;
        for (const auto& l : woodyLoads(c.ballsLoaded)) loads += l + "\n";
        if (c.background) loads += "IMG_Load pics/GamePic.jpg\n";
        EXPECT_EQ(r.out, loads) << c.missing;
    }
}

TEST_F(GameObject, LongestSetNameStillLoadsAndAnOverlongOneCountsAsMissing)
{
    const std::string longName(255, 'w');
    std::filesystem::create_directory_symlink(dir + "/balls/woody", dir + "/balls/" + longName);
    std::snprintf(config->ballScheme, sizeof config->ballScheme, "%s", longName.c_str());
    auto game = play({quit()});
    EXPECT_EQ(countCalls("IMG_Load balls/" + longName + "/ball5.png"), 1u);
    ASSERT_NE(game->ballPics[4], nullptr);

    // A name that fills the whole field without an end does not fit a path.
    std::memset(config->ballScheme, 'w', sizeof config->ballScheme);
    ChildResult r = runInChild([&] {
        clearCalls();
        play({quit()});
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "ERROR: Ballpic not found\n");
}

TEST_F(GameObject, ReleasesItsSoundsAfterHaltingTheChannelsThatPlayThem)
{
    writeFile(dir + "/sounds/nono.wav", wav(22050 * 5));  // still playing when the game ends
    auto game = play({button(10, 10), quit()});
    std::vector<std::string> played = callsStartingWith("Mix_PlayChannel");
    ASSERT_EQ(played, std::vector<std::string>{"Mix_PlayChannel -1 sounds/nono.wav 0"});
    ASSERT_EQ(Mix_Playing(-1), 1);
    const int channel = [] {
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch) != 0) return ch;
        return -1;
    }();
    clearCalls();
    game.reset();
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "Mix_FreeChunk sounds/gameover.wav", "Mix_FreeChunk sounds/kickoff.wav",
                           "Mix_HaltChannel " + std::to_string(channel), "Mix_FreeChunk sounds/nono.wav"}));
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(GameObject, MissingSoundsLeaveTheGameSilentButPlayable)
{
    failOn("sounds/nono.wav");
    auto game = play({button(10, 10), quit()});
    EXPECT_EQ(game->nonoSound, nullptr);
    EXPECT_EQ(remaining(), 0u);
    clearCalls();
    game.reset();
    EXPECT_EQ(countCalls("Mix_FreeChunk null"), 0u);
}

}  // namespace
