/*
 * Runs the program. It starts SDL video and audio and the TTF library, opens an 800 by 600 window
 * of 16 bits and builds the Config on that screen. It then loops over the main menu, which leads
 * to a game, the settings or the about screen until Exit is chosen. The menu music is held by one
 * owner: each pass loads it when sound is on and none is held, and it is released before a game or
 * the about screen. At the end the music goes first, then the audio device, then the config.
 */
#include "frontend/app.h"

#include "common/config.h"
#include "common/constants.h"
#include "common/fatal.h"
#include "common/owners.h"
#include "frontend/about.h"
#include "frontend/menu.h"
#include "game/game.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kBoardWidth = 15;
constexpr int kBoardHeight = 10;

SDL_Surface* startUp()
{
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0)
        corrivane::fatal(std::cerr, "Error : could not init video device");
    // A failed audio device is only reported; the program goes on.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) != 0) std::printf("Error: unable to open audio device");

    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 16, 0);
    if (screen == nullptr) corrivane::fatal(std::cerr, " Error could not set video mode");
    // exit runs these handlers in reverse order, so TTF_Quit runs before SDL_Quit. That holds for
    // a fatal exit as well, once both are registered.
    std::atexit(SDL_Quit);
    if (TTF_Init() < 0)
        corrivane::fatal(std::cerr, std::string("Error : could not init ttf-lib : ") + SDL_GetError());
    std::atexit(TTF_Quit);

    char caption[256];
    std::snprintf(caption, sizeof caption, "Corrivane  v.%s", corrivane::kVersion);
    SDL_WM_SetCaption(caption, nullptr);
    // The window keeps its own copy of the icon.
    SurfacePtr icon(SDL_LoadBMP("pics/icon.bmp"));
    SDL_WM_SetIcon(icon.get(), nullptr);
    return screen;
}

}  // namespace

namespace corrivane {

int corrivaneMain()
{
    SDL_Surface* screen = startUp();
    auto config = std::make_unique<Config>(screen);
    // The menu music, while one is loaded; giving it back halts it.
    MusicPtr music;

    for (;;) {
        // After the about screen the music is released, so the next pass loads it again and it
        // starts from the beginning; -1 loops it without end.
        if (config->sound && !music) {
            music.reset(Mix_LoadMUS("sounds/MenueMusic.it"));
            Mix_PlayMusic(music.get(), -1);
        }
        int choice = mainMenu(screen);
        if (choice == kMenuNewGame) {
            music.reset();
            // Game plays the whole game inside its constructor, so the object is destroyed as soon
            // as it is built.
            auto game =
                std::make_unique<Game>(config->nrOfBalls, kBoardWidth, kBoardHeight, screen, config.get());
            game.reset();
        } else if (choice == kMenuSettings) {
            config->setupScreen();
            // Sound switched off drops the music now; sound switched on is picked up at the top of
            // the next pass.
            if (!config->sound) music.reset();
        } else if (choice == kMenuAbout) {
            music.reset();
            SDL_Delay(200);
            aboutScreen(screen, config.get());
        } else {
            // kMenuExit and any unknown value leave the loop.
            break;
        }
    }

    // Closing the device ends the menu music; it is given back first.
    music.reset();
    Mix_CloseAudio();
    config.reset();
    std::cout << "\nThanks for using Corrivane ver. " << corrivane::kVersion << std::endl;
    std::cout << "Visit " << corrivane::kProjectAddress << std::endl;
    return 0;
}

}  // namespace corrivane
