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

AsciiBlocks ScanAsciiBlocks(std::span<const uint8_t> bytes) {
    const Words words = DecodeWords(bytes, ByteOrder::HighFirst);
    AsciiBlocks out;
    std::size_t r = 0;
    while (r < words.size()) {
        if ((words[r] >> 8) != kBlockMark) break;
        const int length = words[r] & 0xFF;
        if (length < 3 || r + length > words.size() || words[r + 1] < 1) {
            out.scan = AsciiScan::BadBlock;
            break;
        }
        AsciiBlock b;
        b.firstRecord = static_cast<int>(r) + 1;
        b.length = length;
        b.number = words[r + 1];
        b.words.assign(words.begin() + r, words.begin() + r + length);
        out.blocks.push_back(std::move(b));
        r += length;
    }
    return out;
}

} // namespace pcxfer
