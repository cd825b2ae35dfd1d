// DXLIB: the DX library utility.  It lists the loadable functions of a DX
// library file (DXK12, DXK16) and of a configuration file, deletes functions
// from the library and adds functions taken from the configuration.  Blocks
// the library keeps are copied word for word: CFGEDIT copies them into
// configurations and PCXFER into controllers.  A line-mode program: it asks
// for both file names itself and ends on choice 1.
#pragma once

namespace plat {
struct Platform;
}

namespace dxlib {

void RunDxlib(plat::Platform &p);

} // namespace dxlib
