// LADEDIT, the off-line ladder editor.
#pragma once

#include "platform/platform.h"

namespace ladedit {

// Runs the editor to its end, which starts the main menu.
void RunLadedit(plat::Platform &platform);

} // namespace ladedit
