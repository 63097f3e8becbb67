// The program: start-up, the menu loop and the way out.
#pragma once

namespace corrivane {

// Runs the whole program and returns its exit status; a fatal failure ends
// the process with exit(-1) from where it happens.
int corrivaneMain();

}  // namespace corrivane
