#include "pcxfer/transfer_files.h"

namespace pcxfer {

// A column node's code t (0-3) carries bits 11-12 of the mask; its high value
// byte the bits 8-10.
FileNode FoldNode(LinkNode n) {
    if (n.type < 4) {
        const int high = (n.type * 8 + (n.value >> 8)) & 0xFF;
        return {kCodeColumn, static_cast<uint16_t>(high << 8 | (n.value & 0xFF))};
    }
    return {n.type, n.value};
}

LinkNode UnfoldNode(FileNode n) {
    if (n.code == kCodeColumn) {
        const int high = n.value >> 8;
        return {static_cast<uint8_t>(high / 8),
                static_cast<uint16_t>((high % 8) << 8 | (n.value & 0xFF))};
    }
    return {n.code, n.value};
}

bool IsEndOfLogic(LinkNode n) {
    return n.type == kCodeEndOfLogic && (n.value & 0xFF) == 0;
}

} // namespace pcxfer
