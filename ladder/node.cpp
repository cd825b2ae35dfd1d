#include "ladder/node.h"

#include <algorithm>

namespace ladder {

namespace {

constexpr std::array<std::string_view, 32> kTypeNames = {
    "BOC  ", "BOC  ", "BOC  ", "BOC  ", "SON  ", "EOL/S", "NULL ", "HORIZ",
    "-] [-", "-]/[-", "-]P[-", "-]N[-", "-( )-", "-(L)-", "SKIPC", "SKIPR",
    "CONST", "REG  ", "DISC ", "DCTR ", "UCTR ", "T 1.0", "T 0.1", "T .01",
    "ADD  ", "SUB  ", "MUL  ", "DIV  ", " DX1 ", " DX2 ", " DX3 ", " DX4 ",
};

} // namespace

std::string_view NodeTypeName(int type) {
    return kTypeNames[TypeOf(type)];
}

Node DecodeRecord(std::span<const uint8_t, kRecordSize> b) {
    Node n;
    n.code = b[0];
    // The node value is stored low byte first.
    n.value = static_cast<int16_t>(static_cast<uint16_t>(b[1] | (b[2] << 8)));
    std::copy(b.begin() + 3, b.end(), n.mnemonic.begin());
    return n;
}

void EncodeRecord(const Node &n, std::span<uint8_t, kRecordSize> b) {
    const auto v = static_cast<uint16_t>(n.value);
    b[0] = n.code;
    b[1] = static_cast<uint8_t>(v & 0xFF);
    b[2] = static_cast<uint8_t>(v >> 8);
    std::copy(n.mnemonic.begin(), n.mnemonic.end(), b.begin() + 3);
}

Mnemonic MakeMnemonic(std::string_view text) {
    Mnemonic m = kBlankMnemonic;
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kMnemonicSize), m.begin());
    return m;
}

std::string_view MnemonicText(const Mnemonic &m) {
    return {m.data(), m.size()};
}

} // namespace ladder
