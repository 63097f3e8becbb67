// Where the game keeps its own files (in the player's home directory), and
// the header they begin with.
#pragma once

#include <cstddef>
#include <string>

namespace corrivane {

// The player's home as the game takes it: HOME, or "." (the current
// directory) where HOME is unset or empty.
const char* homeDirectory();

// Writes HOME + "/." + name into out (of the given size, at least 4 + the
// length of name). Without HOME, or with an empty one, the current directory
// stands in for it; so it does, after one line on stderr, when HOME is too
// long for the buffer. Returns false when it fell back because of the length.
bool userFilePath(char* out, size_t size, const char* name);

// The five comment lines every file the game keeps begins with: "# " and the
// title, the team's credit, "#" and the two lines that say the game wrote it.
std::string ownFileHeader(const char* title);

}  // namespace corrivane
