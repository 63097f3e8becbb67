// Preloaded into the game by the end-to-end tests: time() reports the number
// of seconds in CORRIVANE_TEST_TIME, so that a test knows the board the game
// deals from srand(time(NULL)).
#include <cstdlib>
#include <ctime>

extern "C" time_t time(time_t* out)
{
    const char* text = std::getenv("CORRIVANE_TEST_TIME");
    time_t now = text != nullptr ? static_cast<time_t>(std::strtoll(text, nullptr, 10)) : 0;
    if (out != nullptr) *out = now;
    return now;
}
