// The state table file (.STA): what a controller's coils, inputs and registers
// start from.  2-byte records, low byte first.  Records 1-4 hold the four
// quantities; the tables follow in a fixed order, their sizes derived from
// those quantities.  A file may end with further zero words after them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "state/word_records.h"

namespace state {

struct ReferenceQuantities {
    uint16_t q0 = 0; // 0xxxx coils
    uint16_t q1 = 0; // 1xxxx inputs
    uint16_t q3 = 0; // 3xxxx input registers
    uint16_t q4 = 0; // 4xxxx holding registers

    int DiscreteWords0() const { return q0 / 16; }
    int DiscreteWords1() const { return q1 / 16; }
    // One bit per holding register, the last word partly used.
    int HoldingBitWords() const { return BitWordsFor(q4); }
    static int BitWordsFor(int bits) { return bits / 16 + (bits % 16 != 0 ? 1 : 0); }
    // Words of all eight tables together.
    int TableWords() const;
};

struct StateFile {
    ReferenceQuantities quantities;
    Words coils;            // Q0 div 16 words
    Words inputs;           // Q1 div 16
    Words inputRegisters;   // Q3
    Words holdingRegisters; // Q4
    Words coilDisables;     // Q0 div 16
    Words inputDisables;    // Q1 div 16
    Words holdingBitsA;     // B4
    Words holdingBitsB;     // B4

    // A state file of the given quantities with every table zero.
    static StateFile Empty(ReferenceQuantities q);
    // The eight tables in file order.
    std::vector<Words *> Tables();
    std::vector<const Words *> Tables() const;
};

// The tables of a state file in file order.
enum class StateSection {
    Coils,
    Inputs,
    InputRegisters,
    HoldingRegisters,
    CoilDisables,
    InputDisables,
    HoldingBitsA,
    HoldingBitsB,
};

// Words of one table for these quantities.
int SectionWords(const ReferenceQuantities &q, StateSection section);
// The record (from 1) of word `index` (from 0) of a table: the tables start
// after the four quantity records, each where the one before it ends.
long SectionRecord(const ReferenceQuantities &q, StateSection section, int index);

// Tables shorter than the quantities say are written padded with zeros.
Bytes EncodeStateFile(const StateFile &file);
// nullopt when the file is shorter than its header and tables announce.
std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes);

// Discrete n (from 1) of a bit table: word (n-1) div 16, bit 15 - (n-1) mod 16,
// the first discrete of a word being its most significant bit.
bool GetDiscrete(const Words &table, int n);
void SetDiscrete(Words &table, int n, bool on);
// The word (from 0) of a bit table that holds discrete n, and its bit.
inline int DiscreteWord(int n) {
    return (n - 1) / 16;
}
inline uint16_t DiscreteMask(int n) {
    return static_cast<uint16_t>(1u << (15 - (n - 1) % 16));
}

} // namespace state
