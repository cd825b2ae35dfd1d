// PCXFER: uploads and downloads between the project files and the controller,
// the controller commands, its status, the diagnostic functions and the
// communication parameters.
#pragma once

#include "platform/platform.h"

namespace pcxfer {

void RunPcxfer(plat::Platform &platform);

} // namespace pcxfer
