// Texts and values that several screens share.
#pragma once

#include <SDL.h>

namespace corrivane {

// The version shown in the caption, the menu, the settings screen and the
// farewell line.
inline constexpr const char* kVersion = "0.32";

// The one font every text is drawn with.
inline constexpr const char* kFontFile = "fonts/FreeSerifBold.ttf";

// Where the project can be reached: printed on the way out.
inline constexpr const char* kProjectAddress = "https://corrivane.example.org";
// The credit line that every file the game keeps carries in its header.
inline constexpr const char* kTeamCredit = "Corrivane by the Corrivane team <team@corrivane.example.org>";

// Colours that several screens draw with.
inline constexpr SDL_Color kWhite = {255, 255, 255, 0};
// The version's colour on the menu and the settings screen, and the colour
// of the menu items at rest.
inline constexpr SDL_Color kVersionRed = {200, 0, 33, 0};

}  // namespace corrivane
