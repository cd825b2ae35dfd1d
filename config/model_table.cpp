/*
 * Holds the constant tables of models and memory options, and turns a row number into a label, a
 * size or configuration words. Models and rows count from 1, and the size and label lookups answer
 * an unknown row with a default instead of an error. Extended memory also goes the other way, from
 * words back to its row.
 */
#include "config/model_table.h"

#include <array>

namespace config {

namespace {

using enum TrafficCopStyle;

// The order must follow the Model enum, since ModelRow indexes with model - 1. The last two
// numbers are the first and last allowed memory row.
constexpr std::array<ModelInfo, kModelCount> kModels = {{
    {"K12M       ", 0x0044, 0xB78A, 0xF985, -1, 0x3500, ChannelPair, 32, 1, 9},
    {"K12L       ", 0x0044, 0xB78A, 0xF985, -1, 0x3500, ChannelPair, 32, 1, 9},
    {"K16A-Q227  ", 0x0901, 0x9489, 0xF84B, 0, 0x1000, ChannelPair, 32, 1, 9},
    {"K16A-Q235  ", 0x0911, 0x94EE, 0xF4B6, 1, 0x1000, Drop, 32, 1, 9},
    {"K16B-Q227  ", 0x0921, 0xB689, 0xFAF4, 2, 0x3200, ChannelPair, 32, 1, 9},
    {"K16B-Q235  ", 0x0931, 0xB6EE, 0xF627, 3, 0x3200, Drop, 32, 1, 9},
    {"K16X-Q227  ", 0x0901, 0x9489, 0xF84B, 0, 0x1000, ChannelPair, 32, 1, 9},
    {"K16X-Q235  ", 0x0918, 0x94EE, 0xF2E0, 1, 0x1000, Drop, 7, 1, 9},
    {"K16-R20    ", 0x0801, 0x94EE, 0x0000, 1, 0x1000, Drop, 7, 14, 15},
    {"K16-R10    ", 0x0821, 0x94EE, 0x0000, 1, 0x1000, Drop, 7, 11, 15},
    {"K16-R05/R06", 0x0811, 0x9380, 0x0000, 1, 0x1000, Drop, 32, 10, 13},
}};

// Each cell is 5 characters, a 4-character label and a blank; row 9 starts at offset 40 and reads
// \"64k \".
constexpr std::string_view kMemoryLabels =
    "4k   8k   12k  16k  20k  24k  28k  32k  64k   2k   4k   6k   8k  10k  18k  ";
constexpr std::string_view kExtendedLabels = "     16k  32k  48k  64k  80k  96k  ";

// Allowed memory rows (bit row-1) and extended rows (bit row-1) per model:
// every model allows every row.
constexpr uint16_t kMemoryMask = 0x7FFF;
constexpr uint16_t kExtendedMask = 0x00FF;

} // namespace

const ModelInfo &ModelRow(int model) {
    if (model < 1 || model > kModelCount) model = 1;
    return kModels[model - 1];
}

std::string_view MemoryLabel(int row) {
    if (row < 1 || row > kMemoryRows) row = 1;
    return kMemoryLabels.substr((row - 1) * 5, 4);
}

std::string_view ExtendedLabel(int row) {
    if (row < 1 || row > kExtendedRows) row = 1;
    return kExtendedLabels.substr((row - 1) * 5, 4);
}

// Do not derive the size from the label: row 12 is shown as 6k but gives (12 - 10) * 2048 = 4096
// words, and row 10, shown as 2k, gives 3072.
int MemoryWords(int row) {
    if (row >= 1 && row <= 8) return row * 4096;
    if (row == 9) return 65536;
    if (row == 10) return 3072;
    if (row >= 11 && row <= 14) return (row - 10) * 2048;
    if (row == 15) return 16384;
    return 4096;
}

int ExtendedWords(int row) {
    return row >= 2 && row <= kExtendedRows ? (row - 1) * 16384 : 0;
}

MemoryWordSet MemoryWordsFor(int model, int row) {
    const bool large = model == kK12L || IsK16B(model);
    const uint16_t base100 = large ? 12 : 2;
    const uint16_t base101 = large ? 0xF0E0 : 0xF1E0;
    // In each row w99 ends up as MemoryWords in units of 4096, rounded up: row 13 has 6144 words
    // and gets 2. Rows 10, 11 and 13 replace the whole set, so the model's base words count only
    // in the others.
    MemoryWordSet w{0, base100, base101, 0, 0};
    if (row >= 1 && row <= 8) w.w99 = static_cast<uint16_t>(row);
    switch (row) {
    case 9:
        w.w99 = 16;
        w.w174 = 0x5555;
        break;
    case 10:
        w = {1, 1, 0xF1E1, 0, 0x20A0};
        break;
    case 11:
        w = {1, 2, 0xF1E1, 0, 0x0080};
        break;
    case 12:
        w.w99 = 1;
        break;
    case 13:
        w = {2, 2, 0xF1E1, 0, 0x0080};
        break;
    case 14:
        w.w99 = 2;
        break;
    case 15:
        w.w99 = 4;
        break;
    default:
        break;
    }
    return w;
}

ExtendedWordPair ExtendedWordsFor(int row) {
    const int e = ExtendedWords(row);
    if (e == 0) return {0, 0};
    // Row 2 has 16384 words; 16384 + 9999 = 26383 is stored as 2 and 6383. ExtendedRowFromWords
    // compares with the same sum, so both must change together.
    return {static_cast<uint16_t>((e + 9999) / 10000), static_cast<uint16_t>((e + 9999) % 10000)};
}

int ExtendedRowFromWords(uint16_t w171, uint16_t w172) {
    const long v = static_cast<long>(w171 & 0xFF) * 10000 + w172;
    for (int row = 2; row <= kExtendedRows; ++row)
        if (v == ExtendedWords(row) + 9999) return row;
    return 1;
}

int FitMemoryRow(int model, int row) {
    const ModelInfo &m = ModelRow(model);
    if (row >= m.memoryLow && row <= m.memoryHigh) return row;
    // This model falls back to its lowest row from either side: row 15 becomes 10, not 13. The
    // other R models go to the nearer end.
    if (model == kK16R05) return m.memoryLow;
    if (IsRModel(model)) return row < m.memoryLow ? m.memoryLow : m.memoryHigh;
    return 1;
}

bool IsCompatible(int model, int memoryRow, int extendedRow) {
    (void)model; // one pair of masks serves every model
    // Rows 9 to 15 pass without a look at the extended row. For the rest the extended row must be
    // at least 1, as it sets a shift count.
    if (memoryRow < 1 || memoryRow > 8) return true;
    return (kMemoryMask >> (memoryRow - 1) & 1) && (kExtendedMask >> (extendedRow - 1) & 1);
}

} // namespace config
