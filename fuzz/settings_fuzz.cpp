// Feeds the settings reader with arbitrary files and checks that what it
// keeps is always a setting the game can use, and that the file written from
// it reads back to the same settings.
#include "common/config.h"

#include "fuzz_home.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

void checkUsable(const Config& c)
{
    require(std::memchr(c.ballScheme, '\0', sizeof c.ballScheme) != nullptr);
    require(std::strchr(c.ballScheme, ' ') == nullptr);
    require(std::strchr(c.ballScheme, '#') == nullptr);
    require(std::strchr(c.ballScheme, '\n') == nullptr);
    require(c.nrOfBalls >= 3 && c.nrOfBalls <= 5);
    require(c.bonusTime == 500 || c.bonusTime == 200 || c.bonusTime == 100 || c.bonusTime == 50);
}

std::string settingsFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    settingsFile = fuzzhome::makeHome() + "/.corrivanerc";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhome::writeBytes(settingsFile, data, size);
    // The record only keeps the display surface for its settings screen.
    Config first(nullptr);
    checkUsable(first);

    // A name of up to 241 characters keeps its line within what the reader
    // takes, so the written file must give back every setting.
    if (std::strlen(first.ballScheme) > 241) return 0;
    first.save();
    Config second(nullptr);
    checkUsable(second);
    require(std::strcmp(first.ballScheme, second.ballScheme) == 0);
    require(first.nrOfBalls == second.nrOfBalls);
    require(first.bonusTime == second.bonusTime);
    require(first.effects == second.effects);
    require(first.sound == second.sound);
    return 0;
}
