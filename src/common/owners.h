// Owners of what SDL, SDL_ttf and SDL_mixer hand out, so that every way out
// of a screen gives back what it took. Each gives back nothing when it holds
// nothing.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>

// A picture loaded for the length of one screen.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A font opened for one text.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// A music: halted, then freed. At most one music is loaded at a time, so
// the one that plays is the one held here.
struct MusicDeleter {
    void operator()(Mix_Music* m) const
    {
        Mix_HaltMusic();
        Mix_FreeMusic(m);
    }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;
