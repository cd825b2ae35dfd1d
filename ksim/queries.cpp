// The on-line queries and the commands on state and messages: locating
// networks and segment ends, searching the logic, enabling, disabling and
// forcing discretes, and the message frames of the on-line editor.
#include <algorithm>

#include "ksim/controller.h"
#include "ksim/request.h"

namespace ksim {
namespace {

// The "no result" reply of a query: [A, 13, 2, sub + 128, code].
Bytes NoResult(uint8_t station, uint8_t fn, uint8_t sub, uint8_t code) {
    return {station, fn, 2, static_cast<uint8_t>(sub | 0x80), code};
}

constexpr int kFrameWords = 17;
constexpr uint16_t kEmptyMessage = 0xFFFF;

} // namespace

// Networks and segments as the logic holds them now: every SON starts a
// network (networks are counted across segment ends); a network ends at
// the node before the next SON, segment end or end of logic.
std::vector<Controller::NetworkSpan> Controller::Networks() {
    std::vector<NetworkSpan> nets;
    int eol = EndOfLogic(), segment = 1;
    for (int a = layout_.logicStart; a <= eol; ++a) {
        const Node &n = mem_.logic[a];
        bool boundary = n.type == kTypeSon || n.type == kTypeEnd;
        if (boundary && !nets.empty() && nets.back().end < 0) nets.back().end = a - 1;
        if (n.type == kTypeSon) nets.push_back({a, -1, segment});
        if (n.type == kTypeEnd) ++segment;
    }
    if (!nets.empty() && nets.back().end < 0) nets.back().end = eol;
    return nets;
}

// 23: [3, 23, net]; st 1 = found, 2 = beyond the last: the last network's
// numbers, so that a new network can go after it.
Bytes Controller::LocateNetwork(const Request &r) {
    if (r.count() != 3) return Nak(r, kErrMalformed);
    std::vector<NetworkSpan> nets = Networks();
    if (nets.empty()) return NoResult(r.station(), r.fn(), r.sub(), 12);
    int k = r.word(4);
    uint8_t status = 1;
    if (k < 1 || k > static_cast<int>(nets.size())) {
        status = 2;
        k = k < 1 ? 1 : static_cast<int>(nets.size());
    }
    const NetworkSpan &n = nets[k - 1];
    Bytes payload{status};
    PutWord(payload, static_cast<uint16_t>(k));
    payload.push_back(0);
    PutWord(payload, static_cast<uint16_t>(n.start));
    payload.push_back(0);
    PutWord(payload, static_cast<uint16_t>(n.end));
    payload.push_back(static_cast<uint8_t>(n.segment));
    return Ok(r, payload);
}

// 24: [2, 24, segment]: the address of its segment end (the end of logic
// for the last one) and the number of the last network before it.
Bytes Controller::SegmentEnd(const Request &r) {
    if (r.count() != 2) return Nak(r, kErrMalformed);
    int wanted = r.at(4), eol = EndOfLogic(), segment = 1, networks = 0, end = -1;
    for (int a = layout_.logicStart; a <= eol && end < 0; ++a) {
        const Node &n = mem_.logic[a];
        if (n.type == kTypeSon) ++networks;
        if (n.type == kTypeEnd && segment++ == wanted) end = a;
    }
    if (end < 0) return NoResult(r.station(), r.fn(), r.sub(), 0);
    Bytes payload{1, static_cast<uint8_t>(wanted)};
    PutWord(payload, static_cast<uint16_t>(networks));
    payload.push_back(0);
    PutWord(payload, static_cast<uint16_t>(end));
    return Ok(r, payload);
}

// The found-node reply of 20 and 45: the address, the node and the number
// of SON nodes from the search address to it.
Bytes Controller::Found(const Request &r, int from, int at) {
    int networks = 0;
    for (int a = from; a <= at; ++a)
        networks += mem_.logic[a].type == kTypeSon;
    const Node &n = mem_.logic[at];
    Bytes payload{1, 0};
    PutWord(payload, static_cast<uint16_t>(at));
    payload.push_back(n.type);
    PutWord(payload, n.value);
    payload.insert(payload.end(), {0, 0, 0});
    PutWord(payload, static_cast<uint16_t>(networks));
    return Ok(r, payload);
}

// 20: [10, 20, address, t vH vL, m1 m2 m3].
Bytes Controller::SearchNode(const Request &r) {
    if (r.count() != 10) return Nak(r, kErrMalformed);
    int from = r.node(4);
    if (from < layout_.logicStart || from >= layout_.logicStart + layout_.logicSize)
        return Nak(r, kErrAddress);
    uint8_t t = r.at(7), vh = r.at(8), vl = r.at(9), m1 = r.at(10), m2 = r.at(11), m3 = r.at(12);
    for (int a = from, eol = EndOfLogic(); a < eol; ++a) {
        const Node &n = mem_.logic[a];
        if ((n.type & m1) == (t & m1) && (Hi(n.value) & m2) == (vh & m2) &&
            (Lo(n.value) & m3) == (vl & m3))
            return Found(r, from, a);
    }
    return NoResult(r.station(), r.fn(), r.sub(), 0);
}

// 45: [7, 45, address, class, reference]: the nodes that carry a discrete
// (contacts, coils, discrete operands) or a register (skips by register,
// register operands, counters, timers, arithmetic).
Bytes Controller::SearchReference(const Request &r) {
    if (r.count() != 7) return Nak(r, kErrMalformed);
    int from = r.node(4), ref = r.word(8);
    if (from < layout_.logicStart || from >= layout_.logicStart + layout_.logicSize)
        return Nak(r, kErrAddress);
    const Layout &l = layout_;
    int value = -1;
    bool discrete = r.at(7) <= 1;
    switch (r.at(7)) {
    case 0:
        value = ref >= 1 && ref <= l.q0 ? ref - 1 : -1;
        break;
    case 1:
        value = ref >= 1 && ref <= l.q1 ? l.q0 + ref - 1 : -1;
        break;
    case 3:
        value = ref >= 1 && ref <= l.q3 ? l.reg3 + ref - 1 : -1;
        break;
    case 4:
        value = ref >= 1 && ref <= l.q4 ? l.reg4 + ref - 1 : -1;
        break;
    default:
        break;
    }
    if (value < 0) return Nak(r, kErrBadNode);
    for (int a = from, eol = EndOfLogic(); a < eol; ++a) {
        const Node &n = mem_.logic[a];
        bool carries = discrete ? (n.type >= 8 && n.type <= 13) || n.type == 18
                                : n.type == 15 || n.type == 17 || (n.type >= 19 && n.type <= 27);
        if (carries && n.value == value) return Found(r, from, a);
    }
    return NoResult(r.station(), r.fn(), r.sub(), 0);
}

// 27, 28, 30, 31: [4, sub, class, reference]: enable, disable, force off,
// force on.  A forced coil that the logic drives is solved again by the
// next scan unless it is disabled too.
Bytes Controller::Discrete(const Request &r) {
    if (r.count() != 4) return Nak(r, kErrMalformed);
    int cls = r.at(4), ref = r.word(5);
    const Layout &l = layout_;
    int count = cls == 0 ? l.q0 : cls == 1 ? l.q1 : 0;
    if (ref < 1 || ref > count) return Nak(r, kErrBadNode);
    bool disableTable = r.sub() == 27 || r.sub() == 28;
    int base = disableTable ? (cls == 0 ? l.coilDisable : l.inputDisable)
                            : (cls == 0 ? l.coils : l.inputs);
    bool set = r.sub() == 28 || r.sub() == 31;
    BitAddress bit = BitOf(base, ref - 1);
    if (set)
        mem_.page15[bit.word] |= bit.mask;
    else
        mem_.page15[bit.word] &= ~bit.mask;
    changed_ = true;
    return Ok(r, std::array<uint8_t, 1>{0});
}

bool Controller::Flow(int network, FlowEdges &edges) {
    if (network < 1 || network > static_cast<int>(Networks().size())) return false;
    edges = state_.running ? scanner_.Flow(network) : FlowEdges{};
    return true;
}

// 33: [3, 33, net] -> [1, left rail, right edges of columns 1-10].
Bytes Controller::PowerFlow(const Request &r) {
    FlowEdges edges;
    if (r.count() != 3) return Nak(r, kErrMalformed);
    if (!Flow(r.word(4), edges)) return Nak(r, kErrBadNode);
    Bytes payload{1};
    payload.insert(payload.end(), edges.begin(), edges.end());
    return Ok(r, payload);
}

// ------------------------------------------------------------- messages

int Controller::MessageLength(uint16_t pointer) const {
    int at = layout_.messageArea + (pointer & 0x7FFF);
    return at < kPage0Words ? mem_.page0[at] & 0xFF : 0;
}

// The first free word of the message area (an offset), and the highest
// message number stored.
std::pair<int, int> Controller::MessageAreaUse() const {
    const Layout &l = layout_;
    int end = 0, highest = 0;
    for (int m = 1; m <= l.messageSlots; ++m) {
        uint16_t p = mem_.page0[l.messageTable + m - 1];
        if (p == kEmptyMessage) continue;
        highest = m;
        end = std::max(end, (p & 0x7FFF) + MessageLength(p));
    }
    return {end, highest};
}

// Words 158 (highest message word address) and 159 (highest number).
void Controller::UpdateMessageWords() {
    const Layout &l = layout_;
    auto [end, highest] = MessageAreaUse();
    mem_.page0[158] = static_cast<uint16_t>(l.messageAreaSize > 0 ? l.messageArea + end - 1 : 0);
    mem_.page0[159] = static_cast<uint16_t>(highest);
    changed_ = true;
}

// Removes message m and closes the gap it leaves; the pointers behind it
// move down.
void Controller::RemoveMessage(int m) {
    const Layout &l = layout_;
    uint16_t &pointer = mem_.page0[l.messageTable + m - 1];
    if (pointer == kEmptyMessage) return;
    int offset = pointer & 0x7FFF, length = MessageLength(pointer);
    length = std::min(length, l.messageAreaSize - offset);
    pointer = kEmptyMessage;
    if (length > 0) {
        auto area = mem_.page0.begin() + l.messageArea;
        std::copy(area + offset + length, area + l.messageAreaSize, area + offset);
        std::fill(area + l.messageAreaSize - length, area + l.messageAreaSize, 0);
        for (int k = 0; k < l.messageSlots; ++k) {
            uint16_t &p = mem_.page0[l.messageTable + k];
            if (p != kEmptyMessage && (p & 0x7FFF) > offset) p = static_cast<uint16_t>(p - length);
        }
    }
}

// 55: [2n+5, 55, number, flag, n, 2n bytes].  Flag 1 is a whole message, 0
// its first frame, 2 a following one and 255 the last.
Bytes Controller::MessageFrame(const Request &r) {
    int m = r.word(4), flag = r.at(6), n = r.at(7);
    if (r.count() != 2 * n + 5 || n < 1 || n > kFrameWords) {
        collecting_.reset();
        return Nak(r, kErrMalformed);
    }
    if (m < 1 || m > layout_.messageSlots) {
        collecting_.reset();
        return Nak(r, kErrMessageNumber);
    }
    bool first = flag == 0 || flag == 1, last = flag == 1 || flag == 255;
    if ((!first && flag != 2 && flag != 255) ||
        (!first && (!collecting_ || collecting_->number != m))) {
        collecting_.reset();
        return Nak(r, kErrMalformed);
    }
    if (first) collecting_ = Collecting{m, {}};
    for (int i = 0; i < n; ++i)
        collecting_->words.push_back(r.word(8 + 2 * i));
    if (!last) return Ok(r, std::array<uint8_t, 1>{0});

    std::vector<uint16_t> words = std::move(collecting_->words);
    collecting_.reset();
    if (words.size() < 2 || words.size() > 255) return Nak(r, kErrMalformed);
    words[0] = static_cast<uint16_t>(0x8000 | words.size());
    words[1] = static_cast<uint16_t>(m);
    // The slot's old message goes first; the new one must then fit.
    const Layout &l = layout_;
    std::vector<uint16_t> kept(mem_.page0.begin() + l.messageTable,
                               mem_.page0.begin() + l.messageTable + l.messageSlots);
    std::vector<uint16_t> area(mem_.page0.begin() + l.messageArea,
                               mem_.page0.begin() + l.messageArea + l.messageAreaSize);
    RemoveMessage(m);
    int end = MessageAreaUse().first;
    if (end + static_cast<int>(words.size()) > l.messageAreaSize) {
        std::copy(kept.begin(), kept.end(), mem_.page0.begin() + l.messageTable);
        std::copy(area.begin(), area.end(), mem_.page0.begin() + l.messageArea);
        return Nak(r, kErrMessagesFull);
    }
    std::copy(words.begin(), words.end(), mem_.page0.begin() + l.messageArea + end);
    mem_.page0[l.messageTable + m - 1] = static_cast<uint16_t>(end);
    UpdateMessageWords();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 56: [3, 56, number]; an empty slot is deleted without complaint.
Bytes Controller::DeleteMessage(const Request &r) {
    int m = r.word(4);
    if (r.count() != 3) return Nak(r, kErrMalformed);
    if (m < 1 || m > layout_.messageSlots) return Nak(r, kErrMessageNumber);
    RemoveMessage(m);
    UpdateMessageWords();
    return Ok(r, std::array<uint8_t, 1>{0});
}

} // namespace ksim
