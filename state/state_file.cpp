/*
 * Converts between a state file's bytes and its eight tables, and finds single words and bits in
 * them. The four quantities decide every table size through SectionWords, which encoding, decoding
 * and SectionRecord share, so all three agree on the layout. Tables() supplies the vectors in the
 * order of StateSection, and the two orders have to stay the same.
 */
#include "state/state_file.h"

namespace state {

int ReferenceQuantities::TableWords() const {
    // With q0 = q1 = 32, q3 = 10 and q4 = 20 this is 4 + 4 + 10 + 20 + 4 = 42 words.
    return 2 * DiscreteWords0() + 2 * DiscreteWords1() + q3 + q4 + 2 * HoldingBitWords();
}

StateFile StateFile::Empty(ReferenceQuantities q) {
    StateFile f;
    f.quantities = q;
    f.coils.assign(q.DiscreteWords0(), 0);
    f.inputs.assign(q.DiscreteWords1(), 0);
    f.inputRegisters.assign(q.q3, 0);
    f.holdingRegisters.assign(q.q4, 0);
    f.coilDisables.assign(q.DiscreteWords0(), 0);
    f.inputDisables.assign(q.DiscreteWords1(), 0);
    f.holdingBitsA.assign(q.HoldingBitWords(), 0);
    f.holdingBitsB.assign(q.HoldingBitWords(), 0);
    return f;
}

std::vector<Words *> StateFile::Tables() {
    // The position in this list is the StateSection value; encoding and decoding pair it with the
    // size at the same index. The const overload below needs the same order.
    return {&coils,        &inputs,        &inputRegisters, &holdingRegisters,
            &coilDisables, &inputDisables, &holdingBitsA,   &holdingBitsB};
}

std::vector<const Words *> StateFile::Tables() const {
    return {&coils,        &inputs,        &inputRegisters, &holdingRegisters,
            &coilDisables, &inputDisables, &holdingBitsA,   &holdingBitsB};
}

int SectionWords(const ReferenceQuantities &q, StateSection section) {
    switch (section) {
    case StateSection::Coils:
    case StateSection::CoilDisables:
        return q.DiscreteWords0();
    case StateSection::Inputs:
    case StateSection::InputDisables:
        return q.DiscreteWords1();
    case StateSection::InputRegisters:
        return q.q3;
    case StateSection::HoldingRegisters:
        return q.q4;
    case StateSection::HoldingBitsA:
    case StateSection::HoldingBitsB:
        return q.HoldingBitWords();
    }
    // Reached only by a value outside the enumeration, which then takes up no words.
    return 0;
}

long SectionRecord(const ReferenceQuantities &q, StateSection section, int index) {
    long record = 5; // after the four quantities
    // Adds up the tables before this one. With q0 = 32 the coils take records 5 and 6, so word 0
    // of the inputs is record 7. The index is not checked against the table's size.
    for (int s = 0; s < static_cast<int>(section); ++s)
        record += SectionWords(q, static_cast<StateSection>(s));
    return record + index;
}

namespace {

// Has to match both the number of StateSection values and the length of Tables(), because sizes
// and tables are walked with one index.
constexpr int kSections = 8;

std::vector<int> TableSizes(const ReferenceQuantities &q) {
    std::vector<int> sizes;
    for (int s = 0; s < kSections; ++s)
        sizes.push_back(SectionWords(q, static_cast<StateSection>(s)));
    return sizes;
}

} // namespace

Bytes EncodeStateFile(const StateFile &file) {
    const auto &q = file.quantities;
    Words words{q.q0, q.q1, q.q3, q.q4};
    const auto sizes = TableSizes(q);
    const auto tables = file.Tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const Words &table = *tables[t];
        // The size comes from the quantities and not from the vector, so a longer table is cut.
        // Otherwise every later table would shift away from its computed record.
        for (int i = 0; i < sizes[t]; ++i)
            words.push_back(i < static_cast<int>(table.size()) ? table[i] : 0);
    }
    return EncodeWords(words, ByteOrder::LowFirst);
}

std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes) {
    const Words words = DecodeWords(bytes, ByteOrder::LowFirst);
    // The header has to be complete before its four words are indexed.
    if (words.size() < 4) return std::nullopt;
    StateFile f;
    f.quantities = {words[0], words[1], words[2], words[3]};
    // This one check covers all the iterator ranges taken below. Words beyond the tables are
    // accepted and ignored.
    if (static_cast<std::size_t>(4 + f.quantities.TableWords()) > words.size()) return std::nullopt;
    const auto sizes = TableSizes(f.quantities);
    auto tables = f.Tables();
    auto at = words.begin() + 4;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        tables[t]->assign(at, at + sizes[t]);
        at += sizes[t];
    }
    return f;
}

bool GetDiscrete(const Words &table, int n) {
    // The test for n < 1 is needed by itself: for n = 0 the division rounds to word 0, which would
    // pass the size test.
    if (n < 1 || static_cast<std::size_t>(DiscreteWord(n)) >= table.size()) return false;
    // Discrete 18 is in word 1 under mask 1 << 14, or 0x4000.
    return (table[DiscreteWord(n)] & DiscreteMask(n)) != 0;
}

void SetDiscrete(Words &table, int n, bool on) {
    // A discrete outside the table is ignored; the table never grows here.
    if (n < 1 || static_cast<std::size_t>(DiscreteWord(n)) >= table.size()) return;
    uint16_t &word = table[DiscreteWord(n)];
    word = on ? (word | DiscreteMask(n)) : (word & ~DiscreteMask(n));
}

} // namespace state
