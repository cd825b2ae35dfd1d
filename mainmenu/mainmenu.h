// MAINMENU: shows the project of the working directory (lines 1-2 of
// VKT7.CFG), lets the user choose another project or library, and starts the
// programs of the suite by name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace mainmenu {

struct ProgramEntry {
    std::string_view name;    // the executable
    std::string_view purpose; // shown beside it
    bool child;               // line-mode program: runs and returns here
};

std::span<const ProgramEntry> Programs();

// VKT7.CFG's lines after choosing a project base.  A file of three lines or
// more becomes 13 lines with the file names derived from the new base again
// (library, list device and serial settings kept); a shorter file keeps only
// lines 1-2, which every program completes.
std::vector<std::string> WithProject(std::vector<std::string> lines, std::string_view base);
// VKT7.CFG's lines after choosing a library base (line 2).
std::vector<std::string> WithLibrary(std::vector<std::string> lines, std::string_view base);

void RunMainMenu(plat::Platform &p);

} // namespace mainmenu
