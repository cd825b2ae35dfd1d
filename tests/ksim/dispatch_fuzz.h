// Any bytes as a run of programming requests to a logged-in, running
// controller, with the memory checks that must hold after every one of
// them.  Shared by the bounded run in the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ksim/controller.h"
#include "ksim/model.h"

namespace ksimtest {

// What must hold whatever was sent: the end of logic inside the logic
// area, every coil node's bit in the coil-usage table (set bits belong to a
// coil node, the battery coil or a taken group), and every message inside
// the message area.  Empty when all holds, else what failed.
inline std::string BrokenInvariant(ksim::Controller &c) {
    const ksim::Layout &l = c.layout();
    const ksim::Memory &m = c.memory();
    int eol = -1;
    for (int a = l.logicStart; a < l.logicStart + l.logicSize && eol < 0; ++a)
        if (m.logic[a].type == ksim::kTypeEnd && m.logic[a].value == 0) eol = a;
    if (eol < 0) return "no end of logic";
    std::vector<uint16_t> coils(l.coilUsageWords, 0);
    for (int a = l.logicStart; a < eol; ++a) {
        const ksim::Node &n = m.logic[a];
        if ((n.type == 12 || n.type == 13) && n.value < l.q0)
            coils[n.value / 16] |= static_cast<uint16_t>(0x8000 >> (n.value % 16));
    }
    if (l.batteryCoil > 0 && l.batteryCoil <= l.q0)
        coils[(l.batteryCoil - 1) / 16] |=
            static_cast<uint16_t>(0x8000 >> ((l.batteryCoil - 1) % 16));
    for (int g = 0; g < l.coilUsageWords; ++g) {
        uint16_t table = m.page0[l.coilUsage + g];
        if (table != 0xFFFF && table != coils[g]) return "coil-usage group " + std::to_string(g);
    }
    for (int k = 0; k < l.messageSlots; ++k) {
        uint16_t p = m.page0[l.messageTable + k];
        if (p == 0xFFFF) continue;
        int offset = p & 0x7FFF, length = m.page0[l.messageArea + offset] & 0xFF;
        if (offset + length > l.messageAreaSize) return "message " + std::to_string(k + 1);
    }
    return {};
}

// The on-line sub-functions, and a few of the others; the raw writes (4, 7
// and 57) are left out, since they may write any word or node.
inline constexpr uint8_t kFuzzSubs[] = {1,  2,  3,  6,  8,  9,  12, 13, 15, 17, 18, 19, 20,
                                        23, 24, 27, 28, 30, 31, 33, 42, 45, 55, 56, 54, 43};

struct FuzzOutcome {
    std::string broken; // empty when every check held
    int accepted = 0;   // requests answered without an exception
    int edits = 0;      // of them, edits that moved or rewrote logic
};

// Input: records of [selector, length, bytes...].  The selector picks the
// sub-function and whether the count byte is the record's own length; the
// bytes are the parameters.  The controller starts with messages (logic from
// node 0x0C00) and one network there: contact 10001, coil 00001.
inline FuzzOutcome RunDispatchFuzz(std::span<const uint8_t> data) {
    ksim::Controller c({.virtualClock = true});
    c.LoadConfiguration(ksim::BuildK12Configuration({.messages = 10, .messageWords = 357}));
    const uint8_t login[] = {1, 126, 1, 25}, start[] = {1, 13, 1, 2};
    const uint8_t rung[] = {1, 126, 23, 7, 6, 0, 0x0C, 0x00, 4, 0, 0, 0, 0,
                            1, 8,   1,  0, 0, 0, 1,    12,   0, 0, 5, 0, 0};
    c.Handle(login);
    c.Handle(rung);
    c.memory().page0[c.layout().coilUsage] = 0x8000;
    c.MarkLogicWritten();
    c.Handle(start);
    FuzzOutcome outcome;
    for (size_t at = 0; at + 2 <= data.size();) {
        uint8_t selector = data[at], length = data[at + 1];
        at += 2;
        size_t n = std::min<size_t>(length, data.size() - at);
        std::vector<uint8_t> request{1, 13, 0, kFuzzSubs[selector % std::size(kFuzzSubs)]};
        request.insert(request.end(), data.begin() + at, data.begin() + at + n);
        at += n;
        // Mostly a count that fits the frame, sometimes any count.
        request[2] = selector & 0x80 ? static_cast<uint8_t>(length)
                                     : static_cast<uint8_t>(request.size() - 3);
        ksim::Bytes reply = c.Handle(request).bytes;
        bool ok = reply.size() > 1 && reply[1] < 0x80;
        uint8_t sub = request[3];
        outcome.accepted += ok;
        outcome.edits += ok && ((sub >= 8 && sub <= 19) || sub == 55 || sub == 56);
        const uint8_t poll[] = {1, 14};
        c.Handle(poll); // completes a deferred reply
        c.RunScans(1);
        outcome.broken = BrokenInvariant(c);
        if (!outcome.broken.empty()) break;
    }
    return outcome;
}

} // namespace ksimtest
