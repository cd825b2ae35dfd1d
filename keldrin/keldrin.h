// KELDRIN, the start-up banner: a logo screen and a notice screen, each until
// a key is pressed, then the main menu.  Reads no files, keeps no state.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

namespace keldrin {

// The six logo lines of 68 CP437 characters.
const std::array<std::string_view, 6> &LogoLines();

void RunKeldrin(plat::Platform &p);

} // namespace keldrin
