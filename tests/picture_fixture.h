// A working directory whose pictures are plain one-colour rectangles of known
// sizes under the game's own picture names, beside the game's real fonts and
// sounds: screens then load what they always load, and a test knows exactly
// which pixel belongs to which picture.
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

// Makes a fresh working directory with these pictures under pics/ and the
// game's fonts, sounds and balls, and enters it. Returns its path.
inline std::string enterPictureDir(const std::vector<Picture>& pictures)
{
    std::string dir = harness::makeTempDir();
    mkdir((dir + "/pics").c_str(), 0700);
    for (const char* sub : {"fonts", "sounds", "balls"})
        symlink((harness::dataDir() + "/" + sub).c_str(), (dir + "/" + sub).c_str());
    for (const Picture& p : pictures) EXPECT_TRUE(writePicture(dir + "/" + p.name, p.w, p.h, p.r, p.g, p.b));
    EXPECT_EQ(chdir(dir.c_str()), 0);
    return dir;
}

}  // namespace picturefixture
