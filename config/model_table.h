// The controller models, memory options and extended-memory options that a
// configuration chooses from, with the configuration words each of them sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace config {

// Rows of the model table, numbered as the user steps through them.
enum Model : int {
    kK12M = 1,
    kK12L = 2,
    kK16AQ227 = 3,
    kK16AQ235 = 4,
    kK16BQ227 = 5,
    kK16BQ235 = 6,
    kK16XQ227 = 7,
    kK16XQ235 = 8,
    kK16R20 = 9,
    kK16R10 = 10,
    kK16R05 = 11,
};
inline constexpr int kModelCount = 11;

enum class TrafficCopStyle { ChannelPair, Drop };

struct ModelInfo {
    std::string_view name; // 11 characters, as shown
    uint16_t word48;       // model code word
    uint16_t word107;
    uint16_t word111;
    int word96Bits; // ORed into word 96; -1 = none
    int topT0;      // top of the state-table area
    TrafficCopStyle style;
    int maxDrops;
    int memoryLow, memoryHigh; // allowed memory rows
};

// Row `model` (1..11); any other value gives row 1.
const ModelInfo &ModelRow(int model);
inline std::string_view ModelName(int model) {
    return ModelRow(model).name;
}

inline bool IsK12Family(int model) {
    return model == kK12M || model == kK12L;
}
inline bool IsRModel(int model) {
    return model >= kK16R20 && model <= kK16R05;
}
inline bool IsK16B(int model) {
    return model == kK16BQ227 || model == kK16BQ235;
}
inline bool IsDropStyle(int model) {
    return ModelRow(model).style == TrafficCopStyle::Drop;
}

// Memory rows 1..15 and extended rows 1..7.
inline constexpr int kMemoryRows = 15;
inline constexpr int kExtendedRows = 7;

// 4-character labels as the PLC screen shows them.
std::string_view MemoryLabel(int row);   // "4k  " .. "18k "
std::string_view ExtendedLabel(int row); // "    ", "16k " .. "96k "

// Memory size in words used for the user-logic space (M).
int MemoryWords(int row);
// Extended words of an extended row (0 for row 1).
int ExtendedWords(int row);

// The memory words 99, 100, 101, 174 and 175 of a model and memory row.
struct MemoryWordSet {
    uint16_t w99, w100, w101, w174, w175;
};
MemoryWordSet MemoryWordsFor(int model, int memoryRow);

// Words 171 and 172 of an extended row, and the row read back from them.
struct ExtendedWordPair {
    uint16_t w171, w172;
};
ExtendedWordPair ExtendedWordsFor(int extendedRow);
int ExtendedRowFromWords(uint16_t w171, uint16_t w172);

// A memory row the model does not allow is replaced by the model's nearest
// allowed row, as choosing a model does.
int FitMemoryRow(int model, int memoryRow);

// Model/memory/extended compatibility; checked only for memory rows 1..8.
bool IsCompatible(int model, int memoryRow, int extendedRow);

} // namespace config
