// KSIM stands for the controller: its memory words and tables are derived
// here with word numbers of its own, on purpose apart from the suite's
// configuration table in config/, so that the suite's tests are held against
// an independent derivation.  Do not merge them with the suite's.
#include "ksim/memory.h"

#include <cstddef>

namespace ksim {
namespace {

// Drops bit 15 of a pointer word: 0x8010 becomes offset 16.
int Offset(uint16_t pointer) {
    return pointer & 0x7FFF;
}

// A table of no words passes at any start from 0 up to and including top.
bool InsideState(int start, int words, int top) {
    return words >= 0 && start >= 0 && start + words <= top;
}

// A drop-style traffic cop block ends with the 16-bit sum of its other words.
bool TrafficCopChecksumOk(const std::vector<uint16_t> &w, int block) {
    // The first word is the length, counting itself and the sum, so 2 is the least. The block 3,
    // 7, 10 passes, since 3 + 7 = 10; the sum wraps at 16 bits.
    int length = w[block];
    if (length < 2 || block + length > kPage0Words) return false;
    uint16_t sum = 0;
    for (int i = 0; i < length - 1; ++i)
        sum = static_cast<uint16_t>(sum + w[block + i]);
    return sum == w[block + length - 1];
}

// The scheduler's entries name segments 1..G; EOL ends the table.
bool SchedulerOk(const std::vector<uint16_t> &w, int table, int length, int segments, bool k16) {
    // A table that is absent or runs past page 0 is not judged and raises no error.
    if (table <= 0 || length <= 0 || table + length > kPage0Words) return true;
    int step = k16 ? 4 : 1;
    for (int i = 0; i < length; i += step) {
        uint16_t first = w[table + i];
        if (first == 0xFFFF) return true;
        // Without k16 an entry names a segment only when its top four bits are clear and its low
        // byte is not 0. With two segments 0x0003 fails, while 0x1003 is passed over.
        bool names = k16 ? first != 0 : (first & 0xF000) == 0 && (first & 0xFF) != 0;
        int segment = first & 0xFF;
        if (names && (segment < 1 || segment > segments)) return false;
    }
    return true;
}

struct Span {
    int start, words;
};

bool Overlap(const std::vector<Span> &spans) {
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j) {
            const Span &a = spans[i];
            const Span &b = spans[j];
            // The ranges are half-open: tables that only touch, such as 0..15 and 16..31, do not
            // overlap, and an empty one overlaps nothing.
            if (a.words > 0 && b.words > 0 && a.start < b.start + b.words &&
                b.start < a.start + a.words)
                return true;
        }
    return false;
}

} // namespace

// The history tables and top are left out of the comparison.
bool Layout::SameState(const Layout &o) const {
    return q0 == o.q0 && q1 == o.q1 && q3 == o.q3 && q4 == o.q4 && coils == o.coils &&
           inputs == o.inputs && coilDisable == o.coilDisable && inputDisable == o.inputDisable &&
           reg3 == o.reg3 && reg4 == o.reg4 && bits4a == o.bits4a && bits4b == o.bits4b;
}

// Takes the words over first, then judges them together. w must be a whole page 0, since the block
// and table addresses in it can lead anywhere up to word 65535.
Layout DeriveLayout(const std::vector<uint16_t> &w) {
    Layout l;
    l.q0 = w[53];
    l.q1 = w[58];
    l.q3 = w[62];
    l.q4 = w[64];
    l.coils = Offset(w[54]);
    l.coilHistory = Offset(w[55]);
    l.coilDisable = Offset(w[56]);
    l.batteryCoil = w[57];
    l.inputs = Offset(w[59]);
    l.inputHistory = Offset(w[60]);
    l.inputDisable = Offset(w[61]);
    l.reg3 = Offset(w[63]);
    l.reg4 = Offset(w[65]);
    l.bits4a = Offset(w[66]);
    l.bits4b = Offset(w[67]);
    l.configLength = w[72];
    l.logicSize = w[74];
    l.logicStart = w[75];
    l.coilUsageWords = w[76];
    l.coilUsage = w[77];
    l.messageSlots = w[78];
    l.messageTable = w[79];
    l.messageAreaSize = w[145];
    l.messageArea = w[146];
    l.descriptors = w[98] & 0xFF;
    l.segments = (w[106] & 0xFF) == 0 ? 1 : (w[106] & 0xFF);
    l.skips = (w[96] & 0x8000) != 0;
    int files = w[171] & 0xFF;
    l.extended = files >= 1 ? (files - 1) * 10000 + w[172] : 0;
    int d0 = l.q0 / 16, d1 = l.q1 / 16;
    // The end of the input-disable table is the limit for the checks below, so no other checked
    // state table may reach above it.
    l.top = l.inputDisable + d1;
    l.eolPointer = Offset(w[107]);

    int high = w[48] >> 8, low = w[48] & 0xFF;
    // High byte 9 has four-word scheduler entries either way, but its traffic cop is checksummed
    // only with bit 0x10 set: 0x0910 is drop style, 0x0900 is not.
    l.dropStyle = high == 8 || (high == 9 && (low & 0x10) != 0);
    bool k16 = high == 8 || high == 9;
    l.k16 = k16;

    bool ok = l.configLength >= kFixedTableWords && l.q0 % 16 == 0 && l.q1 % 16 == 0 && l.q0 > 0 &&
              l.q1 > 0 && l.top <= kPage15Words;
    ok = ok && InsideState(l.coils, d0, l.top) && InsideState(l.inputs, d1, l.top) &&
         InsideState(l.reg3, l.q3, l.top) && InsideState(l.reg4, l.q4, l.top) &&
         InsideState(l.coilDisable, d0, l.top) && InsideState(l.inputDisable, d1, l.top) &&
         InsideState(l.bits4a, l.BitWords4(), l.top) && InsideState(l.bits4b, l.BitWords4(), l.top);
    ok = ok && !Overlap({{l.coils, d0},
                         {l.inputs, d1},
                         {l.reg3, l.q3},
                         {l.reg4, l.q4},
                         {l.coilDisable, d0},
                         {l.inputDisable, d1}});
    ok = ok && l.logicStart >= l.configLength && l.logicSize > 0 &&
         l.logicStart + l.logicSize <= kLogicNodes;
    ok = ok && l.coilUsage + l.coilUsageWords <= kPage0Words &&
         l.messageTable + l.messageSlots <= kPage0Words &&
         l.messageArea + l.messageAreaSize <= kPage0Words;
    if (!ok) {
        // Nothing of an invalid table is used: no sizes reach past the memory.
        l.errors |= kBadConfig;
        // The addresses stay as read. With the sizes at 0 LoadStateTable copies nothing, and
        // LoadMessages refuses any message for want of a slot.
        l.q0 = l.q1 = l.q3 = l.q4 = 0;
        l.logicSize = 0;
        l.coilUsageWords = 0;
        l.messageSlots = l.messageAreaSize = 0;
        l.batteryCoil = 0;
        l.eolPointer = -1;
    }
    // These two faults only set their bits; the layout stays in use.
    if (ok && l.dropStyle && !TrafficCopChecksumOk(w, w[89])) l.errors |= kBadTrafficCop;
    if (ok && !SchedulerOk(w, w[93], w[94], l.segments, k16)) l.errors |= kBadSolveOrder;
    return l;
}

} // namespace ksim
