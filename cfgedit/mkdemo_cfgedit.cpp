// Lays the configuration editor's installation data into the demo project:
// DXPROM, DXR20, DXR10, DXR05 and the DX libraries DXK12 and DXK16.
//
//   mkdemo_cfgedit DEMO_DIR
#include <iostream>
#include <stdexcept>

#include "cfgedit/install_data.h"
#include "platform/files.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_cfgedit DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem source(KELDRIN_DX_SOURCE);
        plat::FileSystem target(argv[1]);
        cfgedit::LayInstallationData(source, target);
    } catch (const std::exception &e) {
        std::cerr << "mkdemo_cfgedit: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
