/*
 * Converts port settings to and from packed words, and keeps a configuration's dependent fields in
 * step with its sizes, segments and model. Layout is recomputed only on request, so a caller that
 * changes a size must call RecomputeLayout. A model change runs through the segment limit, the
 * solve table and then the memory check.
 */
#include "config/controller_config.h"

#include <algorithm>

namespace config {

namespace {
int RoundUp16(int v) {
    return (v + 15) / 16 * 16;
}
} // namespace

uint16_t ControllerPortWord(uint16_t w) {
    // Bit 0x40 is stored inverted as 0x1000, and 0x80 selects one of two bits: 0x82 becomes
    // 0x5FE2, and PortWordFromController turns that back into 0x82.
    uint16_t c = 0x4BE0 | (w & 0x0F);
    c |= (w & 0x80) ? 0x0400 : 0x0010;
    if (!(w & 0x40)) c |= 0x1000;
    if (w & 0x20) c |= 0x2000;
    if (w & 0x10) c |= 0x8000;
    return c;
}

uint16_t PortWordFromController(uint16_t c) {
    uint16_t w = c & 0x0F;
    if (!(c & 0x0010)) w |= 0x80;
    if (!(c & 0x1000)) w |= 0x40;
    if (c & 0x2000) w |= 0x20;
    if (c & 0x8000) w |= 0x10;
    return w;
}

uint16_t AsciiPortWord(const AsciiPort &p) {
    uint16_t w = 0x4BE0 | (p.baud & 0x0F);
    if (p.eightData) w |= 0x0400;
    if (p.twoStop) w |= 0x8000;
    // Parity 0 to 3 gives 0x1000, 0x3000, 0 and 0x2000; any other value encodes like 2.
    if (p.parity == 0 || p.parity == 1) w |= 0x1000;
    if (p.parity == 1 || p.parity == 3) w |= 0x2000;
    return w;
}

AsciiPort AsciiPortFromWord(uint16_t w) {
    AsciiPort p;
    p.baud = w & 0x0F;
    p.eightData = (w & 0x0400) != 0;
    p.parity = ((w & 0x1000) ? 0 : 2) + ((w & 0x2000) ? 1 : 0);
    p.twoStop = (w & 0x8000) != 0;
    return p;
}

StateLayout ControllerConfig::ComputeLayout(int size0, int size1, int size3, int size4) {
    StateLayout l;
    l.s0 = 0;
    l.e0 = size0 - 1;
    l.s1 = l.e0 + 1;
    l.e1 = l.e0 + size1;
    // Discretes count in bits, registers in words: 16 + 16 discretes fill 2 words, so s3 is 16;
    // with size3 10, e3 is 25 and s4 is 32.
    l.s3 = RoundUp16((size0 + size1 + 15) / 16);
    l.e3 = l.s3 + size3 - 1;
    l.s4 = RoundUp16(l.e3 + 1);
    l.e4 = l.s4 + size4 - 1;
    return l;
}

void RecomputeLayout(ControllerConfig &c) {
    c.layout = ControllerConfig::ComputeLayout(c.size0, c.size1, c.size3, c.size4);
}

void ResetTrafficCop(ControllerConfig &c, TrafficCopStyle style) {
    if (style == TrafficCopStyle::ChannelPair) {
        c.channelCop = ChannelTrafficCop{};
    } else {
        c.dropCop = DropTrafficCop{};
    }
}

void ApplyDefaultSolveRule(ControllerConfig &c) {
    const bool drop = IsDropStyle(c.model);
    c.solveTable = SolveTable{};
    // Leaves one entry free for the Eol mark.
    const int n = std::min(std::max(c.segments, 0), kSolveEntries - 1);
    for (int i = 0; i < n; ++i) {
        SolveEntry &e = c.solveTable[i];
        e.mode = SolveMode::Continuous;
        e.segment = i + 1;
        e.input = e.output = (drop && i >= c.drops) ? 0 : i + 1;
    }
    c.solveTable[n].mode = SolveMode::Eol;
}

void SetSegments(ControllerConfig &c, int segments) {
    c.segments = segments;
    c.drops = segments;
    ApplyDefaultSolveRule(c);
}

bool CheckMemory(ControllerConfig &c) {
    c.memory = FitMemoryRow(c.model, c.memory);
    // Rows outside 1 to 8 skip the compatibility test.
    if (c.memory >= 1 && c.memory <= 8 && !IsCompatible(c.model, c.memory, c.extended)) {
        c.memory = 1;
        c.extended = 1;
        return false;
    }
    return true;
}

bool SelectModel(ControllerConfig &c, int model) {
    c.model = model;
    // Needs the new model already set, because the solve rule reads it.
    if (IsK12Family(model) && c.segments > 16) SetSegments(c, 16);
    return CheckMemory(c);
}

} // namespace config
