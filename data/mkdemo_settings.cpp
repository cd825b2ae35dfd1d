// Writes the settings files of the demo project: VKT7.INI with the default
// colour table and a VKT7.CFG naming the demo project DEMO and its library
// DEMOLIB (two lines, as the main menu leaves them; the first program
// completes them).  Files that exist are left as the user made them.
//
//   mkdemo_settings DEMO_DIR
#include <iostream>

#include "common/colour_table.h"
#include "platform/errors.h"
#include "platform/files.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_settings DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem files(argv[1]);
        if (!files.Exists("VKT7.INI"))
            files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        if (!files.Exists("VKT7.CFG")) files.WriteLines("VKT7.CFG", {"DEMO", "DEMOLIB"});
    } catch (const plat::IoError &e) {
        std::cerr << "mkdemo_settings: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
