// LADTOOLS: batch utilities on ladder program files.  Check lists every
// reference that does not fit the environment; the other utilities convert,
// relabel, clean, merge, cut and re-range programs.
#pragma once

#include "platform/platform.h"

namespace ladtools {

// Runs LADTOOLS to its end, which starts MAINMENU.
void RunLadtools(plat::Platform &platform);

} // namespace ladtools
