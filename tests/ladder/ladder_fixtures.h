// Small builders for ladder networks in tests.
#pragma once

#include <vector>

#include "ladder/node.h"

namespace ladder::test {

// The casts keep the low 8 bits of the code and the low 16 of the value, so 40000 becomes -25536.
inline Node Rec(int code, int value, std::string_view mnemonic = "") {
    return Node{static_cast<uint8_t>(code), static_cast<int16_t>(value), MakeMnemonic(mnemonic)};
}
inline Node Son(int value = 0, std::string_view mnemonic = "") {
    return Rec(kStartOfNetwork, value, mnemonic);
}
// The mask holds the row bits and link bits of one column; a node record should follow for each
// row bit.
inline Node Boc(int mask) {
    return Rec(kColumn, mask);
}
inline Node Fill() {
    return kFillNode;
}
// Unlike fill, this mark may stand between networks.
inline Node SegmentEnd() {
    return Rec(kEndOfLogic, kSegmentEnd);
}
inline Node Contact(int value, std::string_view mnemonic = "") {
    return Rec(kContactOpen, value, mnemonic);
}

// Joins runs of records into one file image.
inline std::vector<Node> Join(std::initializer_list<std::vector<Node>> parts) {
    std::vector<Node> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace ladder::test
