// A ladder program file for KSIM's --ladder: one record of 8 bytes a node,
// the value low byte first, five blanks for the mnemonic; column starts carry
// their header as the value.
#pragma once

#include <fstream>
#include <span>
#include <string>

#include "link/frame.h"

namespace testsupport {

inline void WriteKsimLadder(const std::string &path, std::span<const plclink::LinkNode> nodes) {
    std::ofstream out(path, std::ios::binary);
    for (const plclink::LinkNode &n : nodes) {
        const char record[8] = {static_cast<char>(n.type),
                                static_cast<char>(n.value & 0xFF),
                                static_cast<char>(n.value >> 8),
                                ' ',
                                ' ',
                                ' ',
                                ' ',
                                ' '};
        out.write(record, sizeof record);
    }
}

} // namespace testsupport
