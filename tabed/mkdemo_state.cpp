// Writes the demo project's state table file DEMO.STA: every value 0, its
// tables of the sizes the demo's environment gives.  A file that exists is
// left as the user made it.
//
//   mkdemo_state DEMO_DIR
#include <iostream>

#include "ladder/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "state/state_file.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_state DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem files(argv[1]);
        if (files.Exists("DEMO.STA")) return 0;
        const auto env = ladder::ReadEnvironment(files, "DEMO.EVN");
        const ladder::ReferenceRanges r = env ? env->environment.ranges : ladder::ReferenceRanges{};
        const state::ReferenceQuantities q{
            static_cast<uint16_t>(r.coils), static_cast<uint16_t>(r.inputs),
            static_cast<uint16_t>(r.inputRegisters), static_cast<uint16_t>(r.holdingRegisters)};
        files.WriteAll("DEMO.STA", state::EncodeStateFile(state::StateFile::Empty(q)));
    } catch (const plat::IoError &e) {
        std::cerr << "mkdemo_state: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
