/*
 * Converts between references and mnemonics in the nodes of a ladder program, block by block. Both
 * handlers rest on one record layout: four consecutive sections of coils, inputs, input registers
 * and holding registers, so that a record number less its section's first record is the distance
 * of a reference from its base. One handler looks a mnemonic up in the index and writes the value
 * and type its record stands for; the other turns a value into a record number and copies the name
 * found there. Nodes are changed in place in the walk's window, and a mnemonic missing from the
 * index is reported and its node left alone.
 */
#include "ladtools/transfer.h"

#include <algorithm>
#include <cstring>

#include "ladtools/text.h"

namespace ladtools {

namespace {

// Inverse of kSectionKinds for the four reference kinds. Whatever else comes in also gives 3, so
// the caller tests IsReference first.
int SectionOfKind(RefKind kind) {
    switch (kind) {
    case RefKind::Coil:
        return 0;
    case RefKind::Input:
        return 1;
    case RefKind::InputRegister:
        return 2;
    default:
        return 3;
    }
}

constexpr RefKind kSectionKinds[] = {RefKind::Coil, RefKind::Input, RefKind::InputRegister,
                                     RefKind::HoldingRegister};

// Byte order of two five-character names.
int Compare(const std::array<char, 5> &key, const std::array<char, 5> &name) {
    return std::memcmp(key.data(), name.data(), key.size());
}

} // namespace

// Sections follow one another without gaps from record 2. Counts {3, 2, 0, 4} give 2-4, 5-6, 7-6
// and 7-10: an empty section has its last below its first and so matches no record.
MnemonicSections::MnemonicSections(const std::array<long, 4> &counts) {
    long next = 2;
    for (std::size_t s = 0; s < 4; ++s) {
        first[s] = next;
        next += std::max(0L, counts[s]);
        last[s] = next - 1;
    }
}

std::optional<int> MnemonicSections::SectionOf(long p) const {
    for (int s = 0; s < 4; ++s)
        if (p >= first[static_cast<std::size_t>(s)] && p <= last[static_cast<std::size_t>(s)])
            return s;
    return std::nullopt;
}

std::optional<uint16_t> LookupMnemonic(const std::vector<mnemonic::IndexRecord> &index,
                                       const ladder::Mnemonic &mnemonic) {
    std::array<char, 5> key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = mnemonic[i];
        key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    const long n = static_cast<long>(index.size());
    if (n < 2) return std::nullopt;
    auto at = [&](long record) -> const mnemonic::IndexRecord & {
        return index[static_cast<std::size_t>(record - 1)];
    };
    // Both ends are compared first, so the loop can keep name(low) < key < name(high) and stop
    // once the two are neighbours. This holds only for an index sorted in byte order.
    long low = 1, high = n;
    int c = Compare(key, at(low).name);
    if (c < 0) return std::nullopt;
    if (c == 0) return at(low).record;
    c = Compare(key, at(high).name);
    if (c > 0) return std::nullopt;
    if (c == 0) return at(high).record;
    for (;;) {
        if (high - low < 2) return std::nullopt;
        const long mid = (low + high) / 2;
        c = Compare(key, at(mid).name);
        if (c == 0) return at(mid).record;
        if (c < 0)
            high = mid;
        else
            low = mid;
    }
}

std::optional<std::array<long, 4>> IndexCounts(const std::vector<mnemonic::IndexRecord> &index) {
    std::array<long, 4> counts{};
    // The first marker with a given digit wins; its record number is taken as the count of that
    // section.
    std::array<bool, 4> found{};
    const char digits[] = {'0', '1', '3', '4'};
    for (const mnemonic::IndexRecord &r : index)
        for (std::size_t s = 0; s < 4; ++s)
            if (!found[s] && std::memcmp(r.name.data(), "!!!!", 4) == 0 && r.name[4] == digits[s]) {
                counts[s] = r.record;
                found[s] = true;
            }
    if (std::find(found.begin(), found.end(), false) != found.end()) return std::nullopt;
    return counts;
}

// ---------------------------------------------------------------- Mnem-Ref

MnemRefHandler::MnemRefHandler(const LadderEnvironment &environment, mnemonic::Index index)
    : limits_(LimitsOf(environment)) {
    // Without all four counts index_ stays empty, and LookupMnemonic then answers nullopt to every
    // name.
    if (const auto counts = IndexCounts(index.Records())) {
        index_ = index.Records();
        sections_ = MnemonicSections(*counts);
    }
}

void MnemRefHandler::Element(WalkContext &walk, NodeWindow &window, int blockSize) {
    for (int k = 0; k < blockSize; ++k) {
        WindowNode &n = window.at[static_cast<std::size_t>(k)];
        const RefKind present = KindOf(n.node, limits_.ranges);
        if (!IsReference(present)) continue;
        if (n.node.mnemonic == ladder::kBlankMnemonic) continue;
        const auto p = LookupMnemonic(index_, n.node.mnemonic);
        if (!p) {
            walk.Report(message::NotInIndex, k, ladder::MnemonicText(n.node.mnemonic));
            continue;
        }
        const std::optional<int> section = sections_.SectionOf(*p);
        // A record outside the sections counts as a length.
        const RefKind kind = section ? kSectionKinds[*section] : RefKind::Length;
        // A change of kind is reported but does not stop the rewrite; only a kind the position
        // does not accept does, below.
        if (kind != present) walk.Report(message::TypeChange, k);
        if (const int m = KindMessage(kind, n.kinds)) {
            walk.Report(m, k);
            continue;
        }
        if (section) {
            const long bases[] = {0, limits_.ranges.inputs.low, limits_.ranges.b3,
                                  limits_.ranges.b4};
            const std::size_t s = static_cast<std::size_t>(*section);
            // With sections 2-4, 5-6, 7-6 and 7-10, record 6 lies 1 past the first input record,
            // so the value becomes inputs.low + 1.
            n.node.value = static_cast<int16_t>(bases[s] + *p - sections_.first[s]);
            // The new value may belong to the other family, so the low five bits of the code, its
            // type, must follow; the upper three bits are kept.
            const int type = n.node.Type();
            if (type == ladder::kRegister && s <= 1)
                n.node.code = static_cast<uint8_t>((n.node.code & ~31) | ladder::kDiscrete);
            else if (type == ladder::kDiscrete && s >= 2)
                n.node.code = static_cast<uint8_t>((n.node.code & ~31) | ladder::kRegister);
        }
        // The kind is worked out again because value and code may have changed above.
        RangeCheck(walk, window, k, KindOf(n.node, limits_.ranges), limits_, coils_);
    }
}

// ---------------------------------------------------------------- Ref-Mnem

RefMnemHandler::RefMnemHandler(const LadderEnvironment &environment, mnemonic::Image file)
    : limits_(LimitsOf(environment)), file_(std::move(file)) {
    const mnemonic::Header h = file_.Records() > 0 ? file_.Counts() : mnemonic::Header{};
    sections_ = MnemonicSections({h.coils, h.inputs, h.inputRegisters, h.holdingRegisters});
}

void RefMnemHandler::Element(WalkContext &walk, NodeWindow &window, int blockSize) {
    for (int k = 0; k < blockSize; ++k) {
        WindowNode &n = window.at[static_cast<std::size_t>(k)];
        const RefKind kind = KindOf(n.node, limits_.ranges);
        if (!IsReference(kind) || n.node.value == Unprogrammed(kind)) continue;
        const std::size_t s = static_cast<std::size_t>(SectionOfKind(kind));
        const long bases[] = {0, limits_.ranges.inputs.low, limits_.ranges.b3, limits_.ranges.b4};
        const long r = n.node.value - bases[s] + sections_.first[s];
        if (r > sections_.last[s]) {
            // LowDigits drops the leading 1: an input 4 above its base makes 110005 and is shown
            // as 10005, a coil of value 4 as 00005.
            const long prefixes[] = {100001, 110001, 130001, 140001};
            walk.Report(message::NotInMnemonics, k,
                        LowDigits(n.node.value - bases[s] + prefixes[s], 5));
            continue;
        }
        // A value below its kind's base has no record: its mnemonic stays.
        if (r < sections_.first[s] || !file_.Has(r)) continue;
        const mnemonic::Record &record = file_.At(r);
        // A record without a name leaves the node's present mnemonic standing.
        if (record.HasName()) n.node.mnemonic = ladder::MakeMnemonic(record.Name());
    }
}

} // namespace ladtools
