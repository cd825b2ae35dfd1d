/*
 * Gives node types their five-character names and converts mnemonics between text and their
 * fixed-size form.
 */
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
    // TypeOf masks to 0-31, so the index stays in the table and a full node code works too: 60
    // gives type 28, " DX1 ".
    return kTypeNames[TypeOf(type)];
}

Mnemonic MakeMnemonic(std::string_view text) {
    Mnemonic m = kBlankMnemonic;
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kMnemonicSize), m.begin());
    return m;
}

std::string_view MnemonicText(const Mnemonic &m) {
    // The view points into m, so m must outlive it.
    return {m.data(), m.size()};
}

} // namespace ladder
