// Writes the mnemonic file of the demo project, DEMO.MNE, with the names of
// the demo program's references and comments on its networks, and its index
// DEMO.INX.  Files that exist are left as the user made them.
//
//   mkdemo_mnemonic DEMO_DIR
#include <iostream>

#include "mnemonic/mnemonic_io.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

using namespace mnemonic;

struct Entry {
    const char *reference;
    const char *name;
    const char *comment;
};

constexpr Entry kEntries[] = {
    {"00001", "MOTOR", "main drive motor contactor"},
    {"00002", "PUMP", "feed pump, starts 5 s after the motor"},
    {"00010", "ALMLT", "alarm latched"},
    {"10001", "START", "start push button (NO)"},
    {"10002", "STOP", "stop push button (NC)"},
    {"10003", "ALARM", "high level alarm switch"},
    {"40001", "DELAY", "pump start delay, 0.1 s"},
    {"40002", "COUNT", "number of pump starts"},
};

constexpr const char *kNetworkComments[][2] = {
    {"MOTOR START/STOP", "seal-in on the motor contact"},
    {"PUMP START DELAY", "the pump follows the motor after 5 s"},
    {"PUMP START COUNT", "one count per rising edge of PUMP"},
};

Image DemoMnemonics() {
    Image file(Header{2048, 2048, 256, 1920, 100});
    for (const Entry &e : kEntries) {
        Record *r = file.Find(*ParseReference(e.reference));
        r->SetName(e.name);
        r->SetComment(e.comment);
    }
    for (int net = 1; net <= 3; ++net)
        for (int line = 1; line <= 2; ++line)
            file.At(*NetworkLineRecord(file.Counts(), net, line))
                .SetLine(kNetworkComments[net - 1][line - 1]);
    return file;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_mnemonic DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem files(argv[1]);
        if (!files.Exists("DEMO.MNE")) SaveMnemonicFile(files, "DEMO.MNE", DemoMnemonics());
        if (!files.Exists("DEMO.INX")) BuildIndexFile(files, "DEMO.MNE", "DEMO.INX");
    } catch (const plat::IoError &e) {
        std::cerr << "mkdemo_mnemonic: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
