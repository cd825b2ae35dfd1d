/*
 * Turns the typed range entries into numeric spans of node values, then copies a program while
 * adding an offset to the values inside them. ParseRanges checks the entries once, so RangeCopy
 * can compare plain numbers record by record. Nodes that match no range are written as they were
 * read.
 */
#include "ladtools/ranger.h"

#include "common/frame.h"
#include "ladder/node.h"
#include "ladder/program_file.h"
#include "ladtools/walk.h"
#include "platform/files.h"

namespace ladtools {

namespace {

// Discrete and register nodes by their whole code byte: functions and codes
// of 32 and above are never changed.
bool IsDiscreteNode(uint8_t code) {
    return (code >= ladder::kContactOpen && code <= ladder::kLatchedCoil) ||
           code == ladder::kDiscrete;
}
bool IsRegisterNode(uint8_t code) {
    return code == ladder::kSkipRegister || code == ladder::kRegister ||
           (code >= ladder::kDownCounter && code <= ladder::kDivide);
}

// Both callers put five characters in front, so the subtraction cannot go below zero: "00000" +
// "123" leaves "00123".
std::string LastFive(std::string text) {
    return text.substr(text.size() - 5);
}

} // namespace

std::string ReferenceText(std::string_view answer) {
    return LastFive("00000" + std::string(answer));
}

std::string OffsetText(std::string_view answer) {
    return LastFive("     " + std::string(answer));
}

std::vector<ParsedRange> ParseRanges(const RangeTable &table, const ReferenceRanges &ranges) {
    std::vector<ParsedRange> out;
    for (const RangeEntry &e : table) {
        const long f = common::FieldNumber(e.from), t = common::FieldNumber(e.to);
        const long o = common::FieldNumber(e.offset);
        if (f < 1 || f > 49999 || t < 1 || t > 49999 || o < -9999 || o > 9999) continue;
        // The ten-thousands digit picks the kind and its base, and the rest counts from 1: 40001
        // to 40100 gives kind 4 and the values b4 + 0 to b4 + 99.
        const long kind = f / 10000;
        if (kind != t / 10000 || kind == 2) continue;
        const long bases[] = {0, ranges.inputs.low, 0, ranges.b3, ranges.b4};
        const long base = bases[kind];
        // A From above its To gives low > high, a range that matches no value.
        out.push_back({kind <= 1, base + f % 10000 - 1, base + t % 10000 - 1, o});
    }
    return out;
}

void RangeCopy(plat::FileSystem &files, ErrorList &errors, std::string_view source,
               RecordBuffer &out, const std::vector<ParsedRange> &ranges) {
    ladder::FileRecords records(files, source, plat::Create::Never);
    out.Reserve(records.Count());
    int network = 0;
    for (int r = 1; r <= records.Count(); ++r) {
        ladder::Node node = records.Read(r);
        const bool discrete = IsDiscreteNode(node.code), reg = IsRegisterNode(node.code);
        if (discrete || reg) {
            for (const ParsedRange &range : ranges) {
                if (range.discrete != discrete || node.value < range.low || node.value > range.high)
                    continue;
                // Kept as its 16-bit pattern, whatever the sum.
                node.value = static_cast<int16_t>(static_cast<uint16_t>(node.value + range.offset));
                // The first matching entry wins. Without the break a value just moved could fall
                // into a later range and be moved again.
                break;
            }
        }
        if (node.code == ladder::kStartOfNetwork) errors.UpdateProcessing(++network);
        out.Write(node);
    }
}

} // namespace ladtools
