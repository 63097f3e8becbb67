#include "game_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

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
        {"balls/marked.png", 4, support::kMarkedBallMissing, 0, false},
        {"balls/woody/ball1.png", 4, support::kBallMissing, 1, false},
        {"balls/woody/ball4.png", 4, support::kBallMissing, 4, false},
        {"balls/woody/ball5.png", 3, support::kBallMissing, 5, false},
        {"pics/GamePic.jpg", 5, support::kBackgroundMissing, 5, true},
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
    EXPECT_EQ(r.err, support::kBallMissing);
}

TEST_F(GameObject, ReleasesItsSoundsAfterHaltingTheChannelsThatPlayThem)
{
    writeFile(dir + "/sounds/nono.wav", support::silentWav(22050 * 5));  // still playing when the game ends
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

// The channels that play the chunk now.
std::vector<int> channelsPlaying(const Mix_Chunk* chunk)
{
    std::vector<int> found;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch) != 0 && Mix_GetChunk(ch) == chunk) found.push_back(ch);
    return found;
}

// Holds the mixer still: while paused, no channel advances. It resumes by
// itself after a long while, so that a release that would wait for it
// forever fails instead of hanging.
class PausedMixer {
  public:
    PausedMixer()
    {
        SDL_PauseAudio(1);
        watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!resumed.wait_for(lock, std::chrono::seconds(30), [this] { return done; })) SDL_PauseAudio(0);
        });
    }
    ~PausedMixer()
    {
        resume();
        watchdog.join();
    }
    PausedMixer(const PausedMixer&) = delete;
    PausedMixer& operator=(const PausedMixer&) = delete;
    void resume()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        resumed.notify_one();
        SDL_PauseAudio(0);
    }

  private:
    std::mutex mutex;
    std::condition_variable resumed;
    bool done = false;
    std::thread watchdog;
};

// The channels the mixer has reported finished, by themselves or halted. A
// chunk freed while it plays stops its channel without a report.
class FinishedChannels {
  public:
    FinishedChannels()
    {
        mask() = 0;
        Mix_ChannelFinished([](int channel) { mask() |= 1u << channel; });
    }
    ~FinishedChannels() { Mix_ChannelFinished(nullptr); }
    FinishedChannels(const FinishedChannels&) = delete;
    FinishedChannels& operator=(const FinishedChannels&) = delete;
    bool has(int channel) const { return (mask() & (1u << channel)) != 0; }

  private:
    static std::atomic<unsigned>& mask()
    {
        static std::atomic<unsigned> finished{0};
        return finished;
    }
};

TEST_F(GameObject, AGameOverSoundStillPlayingWhenTheGameIsReleasedIsLetFinish)
{
    // A board of two balls of one colour, cleared with one click; without
    // the finish picture the game is over at once.
    setTime(findTime(
        3, [](const Deal& d) { return d.cells[0] == d.cells[1]; }, 2, 1));
    failOn("pics/FinishPic.png");
    // How long the release may wait beyond the sound's length, for the mixer
    // to mark the channel free after the last of the sound.
    constexpr std::chrono::milliseconds kMixingSlack{500};
    struct Case {
        bool mixerRuns;
        int frames;  // at the mixer's 22050 frames a second
        const char* what;
    };
    const Case cases[] = {
        // Longer than the two mixing periods that follow the mixer's first
        // one after the release, so that it plays on into the release.
        {true, 22050 / 2, "ends by itself before it is freed"},
        // The release waits out its whole bound, then halts the sound.
        {false, 2205, "a mixer that does not advance: halted after its length and the slack"},
    };
    for (const Case& c : cases) {
        writeFile(dir + "/sounds/gameover.wav", support::silentWav(c.frames));
        FinishedChannels finished;
        PausedMixer paused;
        std::unique_ptr<Game> game;
        clearCalls();
        Output o = capture([&] { game = play({pointAt({0, 0}), button(0, 0)}, 3, 2, 1); });
        ASSERT_EQ(o.err, support::kFinishPictureMissing) << c.what;
        EXPECT_EQ(countCalls("Mix_HaltChannel"), 0u) << c.what;
        const std::vector<int> gameover = channelsPlaying(game->gameoverSound);
        const std::vector<int> kickoff = channelsPlaying(game->kickoffSound);
        ASSERT_EQ(gameover.size(), 1u) << c.what << ": still playing when the game is released";
        ASSERT_EQ(kickoff.size(), 1u) << c.what;

        if (c.mixerRuns) paused.resume();
        clearCalls();
        const auto releasing = std::chrono::steady_clock::now();
        game.reset();
        const auto released = std::chrono::steady_clock::now();
        paused.resume();
        const std::vector<std::string> frees = {"Mix_FreeChunk sounds/gameover.wav",
                                                "Mix_FreeChunk sounds/kickoff.wav",
                                                "Mix_FreeChunk sounds/nono.wav"};
        if (c.mixerRuns) {
            EXPECT_EQ(calls(), frees) << c.what;
            EXPECT_TRUE(finished.has(gameover[0])) << c.what;
        } else {
            // Nothing ends the wait before its bound: the release takes at
            // least that long, however fast the machine.
            const std::chrono::milliseconds length{c.frames * 1000 / 22050};
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(released - releasing);
            EXPECT_GE(waited.count(), (length + kMixingSlack).count()) << c.what;
            EXPECT_EQ(calls(), (std::vector<std::string>{
                                   "Mix_HaltChannel " + std::to_string(gameover[0]), frees[0],
                                   "Mix_HaltChannel " + std::to_string(kickoff[0]), frees[1], frees[2]}))
                << c.what;
        }
        EXPECT_EQ(Mix_Playing(-1), 0) << c.what;
    }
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
