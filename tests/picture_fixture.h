// A working directory whose pictures are plain one-colour rectangles of known
// sizes under the game's own picture names, beside the game's real fonts and
// balls and an empty sounds/: screens then load what they always load, and a
// test knows exactly which pixel belongs to which picture.
#pragma once

#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace picturefixture {

struct Picture {
    std::string name;  // relative to the working directory, e.g. "pics/okay.png"
    int w;
    int h;
    Uint8 r, g, b;
};

// Writes a picture in BMP form; the game's picture loader tells the format by
// the contents, not by the name.
inline bool writePicture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (s == nullptr) return false;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A short silent WAV; the music loader tells it by its contents, so it may
// stand under a module's name.
inline void writeSilence(const std::string& path)
{
    const Uint32 samples = 2205;  // 0.1 s, mono, 8 bit, 22050 Hz
    std::string bytes = "RIFF....WAVEfmt ";
    auto put32 = [&](Uint32 v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](Uint16 v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    };
    put32(16);
    put16(1);  // PCM
    put16(1);
    put32(22050);
    put32(22050);
    put16(1);
    put16(8);
    bytes += "data";
    put32(samples);
    bytes += std::string(samples, static_cast<char>(0x80));
    Uint32 riff = static_cast<Uint32>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
    harness::writeFile(path, bytes);
}

// Makes a fresh working directory with these pictures under pics/, an empty
// sounds/ and the game's fonts and balls, and enters it. Returns its path.
inline std::string enterPictureDir(const std::vector<Picture>& pictures)
{
    std::string dir = harness::makeTempDir();
    mkdir((dir + "/pics").c_str(), 0700);
    mkdir((dir + "/sounds").c_str(), 0700);
    for (const char* sub : {"fonts", "balls"})
        symlink((harness::dataDir() + "/" + sub).c_str(), (dir + "/" + sub).c_str());
    for (const Picture& p : pictures) EXPECT_TRUE(writePicture(dir + "/" + p.name, p.w, p.h, p.r, p.g, p.b));
    EXPECT_EQ(chdir(dir.c_str()), 0);
    return dir;
}

}  // namespace picturefixture
