// The wait that ends the about screen, the finish screen and the table screen.
#pragma once

namespace corrivane {

// Takes events until a key press, a mouse button press or a close request;
// every other event is dropped. Events already queued count. A failed wait
// ends it too: no more input can come.
void waitForKeyButtonOrClose();

}  // namespace corrivane
