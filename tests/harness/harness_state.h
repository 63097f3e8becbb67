// The harness's shared state, seen by the wrappers and the test API.
#pragma once

#include "harness.h"

#include <SDL_mixer.h>

#include <map>

namespace harness::detail {

struct State {
    std::vector<Step> steps;
    size_t next = 0;
    int pointerX = 0;
    int pointerY = 0;
    std::vector<std::string> calls;
    std::set<std::string> failures;
    std::map<const Mix_Chunk*, std::string> chunkNames;
    std::map<const Mix_Music*, std::string> musicNames;
    std::string pendingName;
    bool fixedTime = false;
    time_t now = 0;
    bool realDelays = false;
    bool leakCheckOff = false;  // set in children that skip the leak check
};

State& state();

}  // namespace harness::detail
