/*
 * Keeps the card descriptions in one constant table and finds rows by walking it from the front,
 * so the first match wins and row order matters. The module rows stand at the head: FindCard
 * starts behind them, while CardTable and FindCardRow include them. The closing zero row is left
 * out of the span and of both searches. Returned pointers and spans refer to the static table, so
 * they stay valid while the program runs and nobody frees them.
 */
#include "config/card_table.h"

#include <array>

namespace config {

namespace {

// The drop's own modules, then the cards, then the row of zeros that ends
// the table.
constexpr CardRow kRows[] = {
    {184, 1, 0, 0, "K19 CPU               "},  {130, 1, 0, 0, "P615 ASCII            "},
    {110, 1, 0, 0, "REMOTE I/O INTERFACE  "},  {112, 1, 0, 0, "REMOTE I/O & ASCII    "},
    {120, 1, 0, 0, "REMOTE I/O            "},  {121, 1, 0, 0, "REMOTE I/O            "},
    {2, 1, 0, 1, "110 VAC  8 PNT OUTPUT "},    {3, 1, 1, 0, "110 VAC  8 PNT INPUT  "},
    {4, 1, 0, 2, "110 VAC 16 PNT OUTPUT "},    {5, 1, 2, 0, "110 VAC 16 PNT INPUT  "},
    {6, 1, 0, 4, "        32 PNT OUTPUT "},    {7, 1, 4, 0, "        32 PNT INPUT  "},
    {8, 1, 0, 2, "230 VAC 16 PNT OUTPUT "},    {9, 1, 2, 0, "230 VAC 16 PNT INPUT  "},
    {10, 1, 0, 1, "110 VAC  8 PNT ISO/OUT"},   {11, 1, 1, 0, "         8 PNT INPUT  "},
    {12, 1, 0, 1, "230 VAC  8 PNT ISO/OUT"},   {13, 1, 1, 0, "         8 PNT INPUT  "},
    {14, 1, 0, 1, "RELAY NO 8 PNT OUTPUT "},   {14, 2, 0, 1, "RELAY NC 8 PNT OUTPUT "},
    {15, 1, 1, 0, "GEN AC   8 PNT INPUT  "},   {16, 1, 0, 2, "GEN AC  16 PNT OUTPUT "},
    {17, 1, 2, 0, "ACV ISO 16 PNT INPUT  "},   {18, 1, 0, 4, "GEN AC  32 PNT OUTPUT "},
    {19, 1, 4, 0, "GEN AC  32 PNT INPUT  "},   {20, 1, 0, 1, "10-60 VDC 8 PNT OUT   "},
    {21, 1, 1, 0, "10-60 VDC 8 PNT IN    "},   {22, 1, 0, 4, "        32 PNT OUTPUT "},
    {23, 1, 4, 0, "        32 PNT INPUT  "},   {24, 1, 0, 2, "24 VDC  16 PNT OUT/TH "},
    {25, 1, 2, 0, "24 VDC  16 PNT IN/TH  "},   {26, 1, 0, 4, "24 VDC  32 PNT OUT/TH "},
    {27, 1, 4, 0, "24 VDC  32 PNT IN/TH  "},   {28, 1, 0, 2, "5 V TTL 16 PNT OUTPUT "},
    {29, 1, 2, 0, "5 V TTL 16 PNT INPUT  "},   {30, 1, 0, 4, "5 V TTL 32 PNT OUTPUT "},
    {31, 1, 4, 0, "5 V TTL 32 PNT INPUT  "},   {32, 1, 0, 2, "24 VDC  16 PNT LT/OUT "},
    {33, 1, 2, 0, "24 VDC  16 PNT LT/IN  "},   {34, 1, 0, 1, "GEN DC   8 PNT OUTPUT "},
    {35, 1, 1, 0, "GEN DC   8 PNT INPUT  "},   {36, 1, 0, 2, "GEN DC  16 PNT OUTPUT "},
    {37, 1, 1, 0, "24 VAC  16 PNT INPUT  "},   {38, 1, 0, 4, "GEN DC  32 PNT OUTPUT "},
    {39, 1, 4, 0, "GEN DC  32 PNT INPUT  "},   {40, 1, 0, 1, "RELAY NO 8 PNT OUTPUT "},
    {41, 1, 1, 0, "         8 PNT INPUT  "},   {42, 1, 0, 1, "RELAY NC 8 PNT OUTPUT "},
    {43, 1, 1, 0, "         8 PNT INPUT  "},   {44, 1, 0, 1, "         8 PNT OUTPUT "},
    {45, 1, 1, 0, "         8 PNT INPUT  "},   {46, 1, 0, 2, "ANALOG MUX 1 REG OUT  "},
    {47, 1, 2, 0, "        16 PNT INPUT  "},   {48, 1, 0, 2, "        16 PNT OUTPUT "},
    {49, 1, 2, 0, "        16 PNT INPUT  "},   {50, 1, 0, 2, "        16 PNT OUTPUT "},
    {51, 1, 2, 0, "        16 PNT INPUT  "},   {52, 1, 0, 2, "        16 PNT OUTPUT "},
    {53, 1, 2, 0, "125 VDC 16 PNT INPUT  "},   {54, 1, 0, 2, "        16 PNT OUTPUT "},
    {55, 1, 2, 0, "        16 PNT INPUT  "},   {56, 1, 0, 4, "        32 PNT OUTPUT "},
    {57, 1, 4, 0, "        32 PNT INPUT  "},   {58, 1, 0, 4, "        32 PNT OUTPUT "},
    {59, 1, 4, 0, "        32 PNT INPUT  "},   {60, 1, 0, 4, "2 REGCH 32 PNT OUTPUT "},
    {61, 1, 4, 0, "2 REGCH 32 PNT INPUT  "},   {62, 1, 0, 8, "4 REGCH 64 PNT OUTPUT "},
    {63, 1, 8, 0, "4 REGCH 64 PNT INPUT  "},   {64, 1, 0, 16, "8 REGCH 128 PNT OUT   "},
    {65, 1, 16, 0, "8 REGCH 128 PNT IN    "},  {66, 1, 0, 32, "16 REGCH 256 PNT OUT  "},
    {67, 1, 32, 0, "16 REGCH 256 PNT IN   "},  {68, 1, 2, 4, "REG MUX OUTPUT 1-I 2-O"},
    {69, 1, 4, 2, "REG MUX INPUT 2-I 1-O "},   {70, 1, 0, 4, "ANAL 2 CH OUTPUT      "},
    {71, 1, 4, 0, "ANAL 2 CH INPUT       "},   {72, 1, 0, 8, "ANAL 4 CH OUTPUT      "},
    {73, 1, 8, 0, "ANAL 4 CH INPUT       "},   {74, 1, 0, 16, "ANAL 8 CH OUTPUT      "},
    {75, 1, 16, 0, "ANAL 8 CH INPUT       "},  {76, 1, 0, 32, "ANAL 16 CH OUTPUT     "},
    {77, 1, 32, 0, "ANAL 16 CH INPUT      "},  {78, 1, 2, 4, "ANAL SCAN OUT 1-I 2-O "},
    {79, 1, 4, 2, "ANAL SCAN IN  2-I 1-O "},   {80, 1, 1, 1, "BI DIR  8 PNT (I&O)   "},
    {81, 1, 2, 2, "BI DIR 1 REG          "},   {82, 1, 4, 4, "BI DIR 2 REG          "},
    {83, 1, 6, 6, "BI DIR 3 REG          "},   {84, 1, 8, 8, "BI DIR 4 REG          "},
    {85, 1, 12, 12, "BI DIR 6 REG          "}, {86, 1, 16, 16, "BI DIR 8 REG          "},
    {87, 1, 24, 24, "BI DIR 12 REG         "}, {88, 1, 32, 32, "BI DIR 16 REG         "},
    {89, 1, 64, 64, "REG SCAN 32-I 32-O    "}, {0, 0, 0, 0, ""},
};
// Must equal the number of module rows at the head of kRows (codes 184, 130, 110, 112, 120 and
// 121). With a module added there and this count unchanged, FindCard would begin on a module row
// and could return it as a card.
constexpr size_t kModules = 6;

} // namespace

// The size is reduced by one so that callers looping over the span never see the zero row as a
// card.
std::span<const CardRow> CardTable() {
    return {kRows, std::size(kRows) - 1};
}

// The variant is ignored, so code 14 gives the normally-open relay of variant 1; its variant 2 row
// is reached through FindCardRow. Code 184 gives nullptr because the search starts after the
// modules, and code 0 gives nullptr because k + 1 stops short of the zero row.
const CardRow *FindCard(int code) {
    for (size_t k = kModules; k + 1 < std::size(kRows); ++k)
        if (kRows[k].code == code) return &kRows[k];
    return nullptr;
}

// Variant 0 matches whatever variant comes first. FindCardRow(14, 2) returns the "RELAY NC" row,
// FindCardRow(14, 0) the variant 1 row above it, and FindCardRow(14, 3) nullptr. No real row has
// variant 0, which is what frees that value to mean "any".
const CardRow *FindCardRow(int code, int variant) {
    for (size_t k = 0; k + 1 < std::size(kRows); ++k)
        if (kRows[k].code == code && (kRows[k].variant == variant || variant == 0))
            return &kRows[k];
    return nullptr;
}

} // namespace config
