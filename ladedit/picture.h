// The three-line, seven-character picture of a network cell, as the work area
// shows it: the rung on the first line, the reference, mnemonic or block body
// below it.
#pragma once

#include <array>
#include <string>

#include "ladder/environment.h"
#include "ladder/node.h"

namespace ladedit {

inline constexpr int kCellWidth = 7;

struct CellPicture {
    std::array<std::string, 3> lines; // top, middle, bottom; CP437, 7 characters each
};

// The picture of a node by its type (0-5 and unknown cells are blank).
CellPicture Picture(const ladder::Node &node, const ladder::EnvironmentFile &env);

// Merges the vertical links of the cell's column into its last character:
// `above` joins this row to the one above, `below` to the one below.
void MergeLinks(CellPicture &picture, bool above, bool below);

// The four-character name shown on the screen row above a block's lowest
// node ("T0.1", "ADD ", a function's name), or "" when none is shown there.
std::string OperationName(const ladder::Node &node, const ladder::EnvironmentFile &env);

} // namespace ladedit
