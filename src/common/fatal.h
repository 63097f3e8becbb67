// The one way the game ends on a failure it cannot go on from.
#pragma once

#include <ostream>
#include <string>

namespace corrivane {

// Writes the line and a line end to the stream, flushes it and ends the
// program with exit status -1. The handlers registered with atexit still
// run; nothing else of the way out does.
[[noreturn]] void fatal(std::ostream& stream, const std::string& line);

}  // namespace corrivane
