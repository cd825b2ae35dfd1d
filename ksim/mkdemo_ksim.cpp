// Writes the controller configuration DEMO.CFG of the demo project: the
// controller that make run starts the simulator as, a K12L with the reference
// sizes of the demo's environment (2048 coils, 2048 inputs, 256 input and
// 1920 holding registers) and one segment, so that the demo's ladder program
// downloads into it.  A DEMO.CFG that exists is left as the user made it.
//
//   mkdemo_ksim DEMO_DIR
#include <iostream>

#include "config/config_file.h"
#include "config/controller_config.h"
#include "platform/errors.h"
#include "platform/files.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_ksim DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem files(argv[1]);
        if (files.Exists("DEMO.CFG")) return 0;
        config::ControllerConfig c;
        if (!config::SelectModel(c, config::kK12L)) throw std::runtime_error("K12L refused");
        c.size0 = 2048;
        c.size1 = 2048;
        c.size3 = 256;
        c.size4 = 1920;
        config::RecomputeLayout(c);
        config::SetSegments(c, 1);
        const config::FunctionCatalogue catalogue;
        const config::ConfigWrite w = config::WriteConfiguration(files, "DEMO.CFG", c, catalogue);
        if (w.error != config::kAllocated) {
            std::cerr << "mkdemo_ksim: the demo configuration does not fit (error " << w.error
                      << ")\n";
            return 1;
        }
    } catch (const plat::IoError &e) {
        std::cerr << "mkdemo_ksim: " << e.what() << "\n";
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "mkdemo_ksim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
