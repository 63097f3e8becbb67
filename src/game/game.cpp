#include "game/game.h"

#include "common/config.h"
#include "common/fatal.h"
#include "game/board.h"

#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

namespace {

constexpr int kBoardLeft = 78;
constexpr int kBoardTop = 65;

// Loads a picture in the form the display blits fastest: an opaque one in the
// display's own format, which shows the same pixels; one with transparency in
// the format SDL blends fastest onto the display, run-length encoded. The
// latter rounds the translucent edge pixels a few steps differently, which no
// one sees, and halves the time a board redraw takes.
SurfacePtr loadPicture(const char* path)
{
    SurfacePtr picture(IMG_Load(path));
    if (!picture) return picture;
    if ((picture->flags & SDL_SRCALPHA) != 0) {
        SurfacePtr blended(SDL_DisplayFormatAlpha(picture.get()));
        if (!blended) return picture;
        SDL_SetAlpha(blended.get(), SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE);
        return blended;
    }
    if ((picture->flags & SDL_SRCCOLORKEY) != 0) return picture;
    SurfacePtr converted(SDL_DisplayFormat(picture.get()));
    if (!converted) return picture;
    return converted;
}

// The mixer marks a channel free once it has mixed the last of its sound,
// which may be up to one mixing period (186 ms with the game's buffer of
// 4096 frames at 22050 Hz) after the sound's length; this allows for more.
constexpr std::chrono::milliseconds kMixingSlack{500};
constexpr std::chrono::milliseconds kPollInterval{10};

// The channels that play the chunk now.
std::vector<int> channelsPlaying(const Mix_Chunk* chunk)
{
    std::vector<int> playing;
    const int channels = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < channels; ++channel)
        if (Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk) playing.push_back(channel);
    return playing;
}

// How long the chunk plays in the format the mixer was opened with; nothing
// when the mixer is not open.
std::chrono::milliseconds playingTime(const Mix_Chunk* chunk)
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return {};
    const long long bytesPerSecond = static_cast<long long>(frequency) * (format & 0xFF) / 8 * channels;
    if (bytesPerSecond <= 0) return {};
    return std::chrono::milliseconds(static_cast<long long>(chunk->alen) * 1000 / bytesPerSecond);
}

// Waits while a channel still plays the chunk: at most as long as the whole
// chunk lasts, and the mixing slack, on the real clock.
void letFinish(const Mix_Chunk* chunk)
{
    if (chunk == nullptr) return;
    const auto deadline = std::chrono::steady_clock::now() + playingTime(chunk) + kMixingSlack;
    while (!channelsPlaying(chunk).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
}

// Halts every channel that still plays the chunk, then frees it.
void releaseChunk(Mix_Chunk*& chunk)
{
    if (chunk == nullptr) return;
    for (int channel : channelsPlaying(chunk)) Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);
    chunk = nullptr;
}

}  // namespace

Game::Game(int colours, int columns, int rows, SDL_Surface* displaySurface, Config* settings)
    : black{},
      infoColor{},
      scoreColor{},
      screen(displaySurface),
      config(settings),
      background(nullptr),
      nrOfBalls(colours),
      totalScore(0),
      currentScore(0),
      lastScore(0),
      lastBalls(0),
      currentBalls(0),
      music(),
      loopRow(0),
      loopColumn(0),
      ballPics{},
      markedPic(nullptr),
      board(nullptr),
      markBoard(nullptr),
      gameoverSound(nullptr),
      kickoffSound(nullptr),
      nonoSound(nullptr),
      numberText{},
      width(columns),
      height(rows),
      originX(kBoardLeft),
      originY(kBoardTop),
      mouseX(0),
      mouseY(0),
      clearBonus(0),
      cursorColumn(-1),
      cursorRow(-1),
      cellX(0.0f),
      cellY(0.0f),
      event{}
{
    board = new int[static_cast<size_t>(width * height)];
    markBoard = new int[static_cast<size_t>(width * height)];

    loadBalls();

    background = loadPicture("pics/GamePic.jpg").release();
    if (background == nullptr) corrivane::fatal(std::cerr, "Error: can not load background picture");

    gameoverSound = Mix_LoadWAV("sounds/gameover.wav");
    kickoffSound = Mix_LoadWAV("sounds/kickoff.wav");
    nonoSound = Mix_LoadWAV("sounds/nono.wav");

    if (config->sound) {
        music.reset(Mix_LoadMUS("sounds/GameMusic.it"));
        Mix_PlayMusic(music.get(), -1);
    }

    run();

    music.reset();
}

Game::~Game()
{
    for (SDL_Surface* picture : ballPics) SDL_FreeSurface(picture);
    SDL_FreeSurface(markedPic);
    SDL_FreeSurface(background);
    delete[] board;
    delete[] markBoard;
    // The game-over sound is the game's last word and is heard to its end,
    // also when the game is over at once because the finish screen could
    // not show its picture. The kickoff and nono sounds answer a move on a
    // board that is gone: a game left right after a click cuts them short.
    letFinish(gameoverSound);
    releaseChunk(gameoverSound);
    releaseChunk(kickoffSound);
    releaseChunk(nonoSound);
}

int Game::loadBalls()
{
    markedPic = loadPicture("balls/marked.png").release();
    if (markedPic == nullptr) corrivane::fatal(std::cerr, "ERROR: Marked-Ball-Pic not found");

    // "balls/" + up to 255 characters of the set's name + "/ball5.png" and
    // the terminator. A name without a terminator in its field formats one
    // character longer than the space, so it counts as missing.
    char path[272];
    const int nameLength = static_cast<int>(strnlen(config->ballScheme, sizeof config->ballScheme));
    for (int i = 1; i <= 5; ++i) {
        const int length =
            std::snprintf(path, sizeof path, "balls/%.*s/ball%i.png", nameLength, config->ballScheme, i);
        const bool fits = length >= 0 && static_cast<size_t>(length) < sizeof path;
        ballPics[i - 1] = fits ? loadPicture(path).release() : nullptr;
        if (ballPics[i - 1] == nullptr) corrivane::fatal(std::cerr, "ERROR: Ballpic not found");
    }
    return 0;
}

int Game::hasSameNeighbour(int row, int column)
{
    return board::hasSameNeighbour(board, width, height, row, column);
}

int Game::removeGroup(int row, int column, int colour)
{
    return board::removeGroup(board, width, height, row, column, colour);
}

int Game::boardStatus()
{
    return board::boardStatus(board, width, height);
}

int Game::applyGravity()
{
    if (config->effects) Mix_PlayChannel(-1, kickoffSound, 0);
    board::settle(board, width, height);
    return 0;
}

int Game::swapCells(int* a, int* b)
{
    return board::swapCells(a, b);
}
