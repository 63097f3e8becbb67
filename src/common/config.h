// The settings record and its file.
#pragma once

#include <SDL.h>

class Config {
  public:
    explicit Config(SDL_Surface* screen);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Reads the settings file over the defaults; -1 when there is none. A
    // file that cannot be read (not a regular file, no permission) leaves
    // the defaults, after one line on stderr.
    int load();
    int setDefaults();
    // Writes the settings file from the five settings through the safe
    // writer: 0, or -1 after one line on stderr when it could not be saved
    // (the old file is then as it was).
    int save();
    // The settings screen; writes the file whenever it is left.
    int setupScreen();  // defined in the front end, src/frontend/settings.cpp

    char ballScheme[256];
    int nrOfBalls;
    int bonusTime;
    bool effects;
    bool sound;
    char fileName[256];
    SDL_Surface* screen;
    SDL_Surface* background;
    SDL_Color bgColor;
    SDL_Color optionColor;
};
