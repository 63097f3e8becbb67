/*
 * Builds the path of a dot file the game keeps in the player's home, or in the current directory
 * where HOME can't be used.
 */
#include "common/paths.h"

#include <cstdio>
#include <cstdlib>

namespace corrivane {

bool userFilePath(char* out, size_t size, const char* name)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') home = ".";
    int needed = std::snprintf(out, size, "%s/.%s", home, name);
    // snprintf returns the full length it wanted, so a needed value equal to size means the last
    // character was cut for the terminator.
    if (needed >= 0 && static_cast<size_t>(needed) < size) return true;
    std::fprintf(stderr, "HOME is too long for the path of .%s; using the current directory\n", name);
    std::snprintf(out, size, "./.%s", name);
    return false;
}

}  // namespace corrivane
