// CFGEDIT, the controller configuration editor.
#pragma once

namespace plat {
struct Platform;
}

namespace cfgedit {

void RunCfgedit(plat::Platform &platform);

} // namespace cfgedit
