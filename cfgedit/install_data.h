// The installation data of the configuration editor: the standard function
// definitions DXPROM, the R models' lists DXR20, DXR10 and DXR05, and the DX
// libraries DXK12 and DXK16 built from their readable sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/dx.h"

namespace plat {
class FileSystem;
}

namespace cfgedit {

// Blocks of a library source (see data/dx/dxk16.txt); throws
// std::runtime_error naming the line for a line it cannot take.
std::vector<config::LoadableBlockContents> ParseLibrarySource(std::string_view text);

// Writes the data files from `source` (the data/dx folder) into `target`;
// files the target already holds are left as they are.
void LayInstallationData(plat::FileSystem &source, plat::FileSystem &target);

} // namespace cfgedit
