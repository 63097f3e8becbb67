// Draws texts exactly as the game does and prints which pixels each one
// paints, so that the end-to-end tests can find a text on a screenshot.
// Reads lines "size x y text" from stdin (run where the game finds fonts/)
// and answers each with one line of "x,y" pairs.
//
// With --constants it prints instead, one "name=value" line each, the texts
// of the game that the end-to-end tests expect on screen and in files, as
// this build has them.
#include "common/constants.h"
#include "common/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--constants") == 0) {
        std::cout << "kVersion=" << corrivane::kVersion << '\n'
                  << "kProjectAddress=" << corrivane::kProjectAddress << '\n'
                  << "kTeamCredit=" << corrivane::kTeamCredit << '\n';
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--constants]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 16, 0);
    if (screen == nullptr) return 1;
    const Uint32 blank = SDL_MapRGB(screen->format, 0, 0, 0);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        int size = 0, x = 0, y = 0;
        in >> size >> x >> y;
        std::string text;
        if (in.peek() == ' ') in.get();
        std::getline(in, text);
        SDL_FillRect(screen, nullptr, blank);
        drawText(size, corrivane::kFontFile, text.c_str(), screen, x, y, SDL_Color{255, 255, 255, 0},
                 SDL_Color{0, 0, 0, 0}, 1);
        std::string out;
        for (int py = 0; py < screen->h; ++py) {
            const auto* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(screen->pixels) +
                                                              py * screen->pitch);
            for (int px = 0; px < screen->w; ++px)
                if (row[px] != blank) out += std::to_string(px) + "," + std::to_string(py) + " ";
        }
        std::cout << out << std::endl;
    }
    TTF_Quit();
    SDL_Quit();
    return 0;
}
