/*
 * Writes the line and a line end to the stream, then ends the process through std::exit(-1).
 */
#include "common/fatal.h"

#include <cstdlib>

namespace corrivane {

void fatal(std::ostream& stream, const std::string& line)
{
    stream << line << std::endl;
    std::exit(-1);
}

}  // namespace corrivane
