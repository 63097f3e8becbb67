// Loads every data file through the libraries the game itself uses and checks
// the sizes that the screen layout relies on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifndef CORRIVANE_DATA_DIR
#error "CORRIVANE_DATA_DIR must name the data/ folder"
#endif

namespace {

// Joins a path relative to the data folder named at compile time.
std::string DataPath(const std::string& rel)
{
    return std::string(CORRIVANE_DATA_DIR) + "/" + rel;
}

class DataFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // The dummy drivers are set before SDL_Init, so the tests need no real display or sound
        // card.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) << SDL_GetError();
        ASSERT_NE(nullptr, SDL_SetVideoMode(800, 600, 16, 0)) << SDL_GetError();
        // The same sample rate and buffer size the program asks for; the sound lengths below are
        // computed from this format.
        ASSERT_EQ(0, Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096)) << Mix_GetError();
        ASSERT_EQ(0, TTF_Init()) << TTF_GetError();
    }
    static void TearDownTestSuite()
    {
        // Shut down in the reverse order of start-up.
        TTF_Quit();
        Mix_CloseAudio();
        SDL_Quit();
    }
};

struct PictureCase {
    std::string path;
    // Both bounds inclusive, in pixels.
    int min_w, max_w, min_h, max_h;
    bool needs_alpha;  // drawn over other pictures with see-through corners
};

// Sizes the layout assumes: full-screen backgrounds, 42x42 balls, the Okay
// button inside its 120x40 hit area, panels large enough for their texts.
const std::vector<PictureCase>& Pictures()
{
    // Built once on first use and shared by both picture tests.
    static const std::vector<PictureCase> cases = [] {
        std::vector<PictureCase> v = {
            {"pics/MenuePic.jpg", 800, 800, 600, 600, false},
            {"pics/GamePic.jpg", 800, 800, 600, 600, false},
            {"pics/FinishPic.png", 480, 670, 270, 500, false},
            {"pics/HighscorePic.png", 460, 660, 380, 525, false},
            {"pics/LorventPic.jpg", 200, 400, 120, 300, false},
            {"pics/okay.png", 90, 120, 25, 40, false},
            {"pics/okay-inverse.png", 90, 120, 25, 40, false},
            {"balls/marked.png", 42, 42, 42, 42, true},
        };
        // Four sets of five balls add 20 entries to the 8 above, 28 in all.
        for (const char* set : {"clear", "shiny", "woody", "smiley"})
            for (int i = 1; i <= 5; ++i)
                v.push_back({std::string("balls/") + set + "/ball" + std::to_string(i) + ".png", 42, 42, 42,
                             42, true});
        return v;
    }();
    return cases;
}

// Reads the alpha of pixel (x, y), which must lie inside the surface. The surface is locked while
// its bytes are read; the pixel's BytesPerPixel bytes are gathered with the first at the low end,
// and SDL_GetRGBA splits the value using the surface's own format.
Uint8 AlphaAt(SDL_Surface* s, int x, int y)
{
    SDL_LockSurface(s);
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 pixel = 0;
    for (int b = 0; b < s->format->BytesPerPixel; ++b) pixel |= Uint32(p[b]) << (8 * b);
    SDL_UnlockSurface(s);
    Uint8 r, g, bl, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &bl, &a);
    return a;
}

TEST_F(DataFiles, PicturesLoadWithTheSizesTheLayoutUses)
{
    for (const PictureCase& c : Pictures()) {
        SCOPED_TRACE(c.path);
        SDL_Surface* s = IMG_Load(DataPath(c.path).c_str());
        ASSERT_NE(nullptr, s) << IMG_GetError();
        EXPECT_GE(s->w, c.min_w);
        EXPECT_LE(s->w, c.max_w);
        EXPECT_GE(s->h, c.min_h);
        EXPECT_LE(s->h, c.max_h);
        if (c.needs_alpha) {
            // Checked before AlphaAt, since without an alpha mask the alpha read would say nothing
            // about transparency.
            ASSERT_NE(0, s->format->Amask) << "needs an alpha channel";
            // Top-left and bottom-right corners, (0, 0) and (w - 1, h - 1).
            EXPECT_EQ(0, AlphaAt(s, 0, 0)) << "corner must be transparent";
            EXPECT_EQ(0, AlphaAt(s, s->w - 1, s->h - 1)) << "corner must be transparent";
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(DataFiles, BallsAreOpaqueInTheMiddleAndHighlightIsSeeThrough)
{
    // A ball must cover its cell's centre; the highlight must let the ball's
    // colour show through there, or groups would hide what colour they are.
    for (const PictureCase& c : Pictures()) {
        const std::string& path = c.path;
        // Only entries under balls/ are looked at; backgrounds and buttons are skipped.
        if (path.rfind("balls/", 0) != 0) continue;
        SCOPED_TRACE(path);
        SDL_Surface* s = IMG_Load(DataPath(path).c_str());
        ASSERT_NE(nullptr, s) << IMG_GetError();
        // (21, 21) is the centre of a 42x42 ball, the size the test above enforces.
        Uint8 centre = AlphaAt(s, 21, 21);
        // The highlight must be mostly see-through at the centre, below 128; each ball must be
        // nearly opaque there, at least 200.
        if (path == "balls/marked.png")
            EXPECT_LT(centre, 128);
        else
            EXPECT_GE(centre, 200);
        SDL_FreeSurface(s);
    }
}

TEST_F(DataFiles, IconIsA32x32Bitmap)
{
    SDL_Surface* s = SDL_LoadBMP(DataPath("pics/icon.bmp").c_str());
    ASSERT_NE(nullptr, s) << SDL_GetError();
    EXPECT_EQ(32, s->w);
    EXPECT_EQ(32, s->h);
    SDL_FreeSurface(s);
}

TEST_F(DataFiles, SoundEffectsLoadAndAreShort)
{
    // Mix_OpenAudio was asked for 22050 Hz, 16 bit, stereo: 4 bytes a frame.
    struct Case {
        const char* path;
        double min_s, max_s;
    };
    const Case cases[] = {
        {"sounds/kickoff.wav", 0.1, 1.0},
        {"sounds/nono.wav", 0.1, 1.0},
        {"sounds/gameover.wav", 0.8, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Mix_Chunk* chunk = Mix_LoadWAV(DataPath(c.path).c_str());
        ASSERT_NE(nullptr, chunk) << Mix_GetError();
        // Bytes over 4 per frame over 22050 frames a second: 44100 bytes come to 0.5 s.
        double seconds = chunk->alen / 4.0 / 22050.0;
        EXPECT_GE(seconds, c.min_s);
        EXPECT_LE(seconds, c.max_s);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(DataFiles, ModulesLoadAndStartPlaying)
{
    const char* modules[] = {"sounds/MenueMusic.it", "sounds/GameMusic.it", "sounds/CreditsMusic.it"};
    for (const char* m : modules) {
        SCOPED_TRACE(m);
        Mix_Music* music = Mix_LoadMUS(DataPath(m).c_str());
        ASSERT_NE(nullptr, music) << Mix_GetError();
        // Each module must load as module music, not some other kind.
        EXPECT_EQ(MUS_MOD, Mix_GetMusicType(music));
        EXPECT_EQ(0, Mix_PlayMusic(music, -1)) << Mix_GetError();
        // Right after a successful start the mixer reports music playing.
        EXPECT_EQ(1, Mix_PlayingMusic());
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
}

TEST_F(DataFiles, BrokenModulesAreRefused)
{
    // The check above must be able to fail: a cut-off or foreign file does not
    // load.  Fixtures are written to a temporary folder.
    std::string full;
    {
        // The real module is read whole so that a cut-off copy can be made from its start.
        FILE* f = std::fopen(DataPath("sounds/MenueMusic.it").c_str(), "rb");
        ASSERT_NE(nullptr, f);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) full.append(buf, n);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", std::string()},
        {"header only", full.substr(0, 0xC0)},
        {"not a module", std::string(4096, 'x')},
    };
    char dir[] = "/tmp/corrivane_data_test_XXXXXX";
    // mkdtemp replaces the X's in dir itself, so dir then names the new folder.
    ASSERT_NE(nullptr, mkdtemp(dir));
    // Removed with what is in it however the test ends.
    const std::unique_ptr<char, void (*)(char*)> removed(dir, [](char* d) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string(dir) + "/broken.it";
        // The same file name is rewritten for each case and removed after it.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_EQ(nullptr, music);
        // If a broken file did load, it is still freed, so a failing check does not leak it.
        if (music) Mix_FreeMusic(music);
        std::remove(path.c_str());
    }
}

TEST_F(DataFiles, FontOpensAtSmallAndLargeSizes)
{
    // A small and a large point size, each opened separately.
    for (int pt : {18, 100}) {
        SCOPED_TRACE(pt);
        TTF_Font* f = TTF_OpenFont(DataPath("fonts/FreeSerifBold.ttf").c_str(), pt);
        ASSERT_NE(nullptr, f) << TTF_GetError();
        int w = 0, h = 0;
        EXPECT_EQ(0, TTF_SizeText(f, "New game", &w, &h));
        // The text must come out wider than the point size, so the font has real glyph widths at
        // both sizes.
        EXPECT_GT(w, pt);
        TTF_CloseFont(f);
    }
}

}  // namespace
