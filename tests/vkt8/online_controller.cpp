/*
 * Plays a controller's side of the serial link in memory, so that tests can script its answers and
 * inspect its state. The port's respond hook records each request, lets the test's fault hook take
 * over, and otherwise passes the request to Answer, which hands function 13's logic sub-functions
 * to Logic13. Registers live in words and the ladder nodes in logic, where the first node of type
 * 5 from LogicStart() on ends the program. Answer and Logic13 build replies without a check value,
 * and the hook frames them.
 */
#include "online_controller.h"

#include <map>

#include "common/colour_table.h"
#include "tests/support/check_value.h"

namespace vkt8::test {

void WriteColours(plat::test::Harness &h) {
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
}

// On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty string.
std::string Row2(const plat::Screen &screen) {
    std::string r = screen.Text(2, 1, 80);
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

Bytes Framed(Bytes bytes) {
    return testsupport::Framed(std::move(bytes));
}

// The hook captures this, so the object must stay in place for as long as the port can call it.
OnlineController::OnlineController(plat::test::FakeSerialPort &port) {
    DefaultModel();
    port.respond = [this](std::span<const uint8_t> frame) {
        // The last two bytes are the check value; handlers and recorded requests hold only what
        // precedes it.
        Bytes request(frame.begin(), frame.end() - 2);
        requests.push_back(request);
        // The index passed is zero-based, since the request is already recorded. No value from the
        // hook means the normal answer, an empty one means silence, and anything else is framed
        // and sent.
        if (fault)
            if (std::optional<Bytes> r = fault(requests.size() - 1, request))
                return r->empty() ? Bytes{} : Framed(*r);
        Bytes reply = Answer(request);
        if (reply.empty()) return reply;
        reply = Framed(reply);
        // Damage comes after framing, so the reply's content stays intact and only its last byte
        // is wrong.
        if (damageSub && request.size() > 3 && request[1] == 13 && request[3] == *damageSub)
            reply.back() ^= 0xFF;
        return reply;
    };
}

void OnlineController::DefaultModel() {
    // Fills consecutive words from at: set(53, ...) puts 0x0100 in word 54 and 0x0110 in word 56.
    // Logic13 takes words 54, 56, 59 and 61 as bases of its bit tables; they lie 16 words apart,
    // room for 256 bits each.
    auto set = [this](uint32_t at, std::initializer_list<uint16_t> values) {
        for (uint16_t v : values)
            words[at++] = v;
    };
    set(53, {256, 0x0100, 0, 0x0110});
    set(58, {256, 0x0120, 0, 0x0130});
    set(62, {16, 0x0200, 1024, 0x0300});
    set(74, {2048, 0x1000});
    set(78, {64, 0x0800});
    set(96, {0x8000});
    set(98, {0});
    set(101, {0x0140});
    set(105, {0});
    set(106, {4});
    set(107, {0x00F0});
    set(0x00F0, {0x1010});
    set(145, {512, 0x0900});
    set(158, {0x0910});
    set(159, {3});
    set(171, {1, 0});
    SetLogic({});
}

Bytes OnlineController::Answer(const Bytes &r) {
    if (r.size() < 2 || r[0] != station) return {};
    const uint8_t a = r[0];
    if (r[1] == 14) {
        // With busyPolls at 2, a start or stop is followed by two busy answers, and the third poll
        // gets the final one with errorCode.
        if (busyLeft_ > 0) {
            --busyLeft_;
            return {a, 142, 5};
        }
        return {a, 14, 0, 0, errorCode};
    }
    if (r.size() < 4) return {};
    const uint8_t sub = r[3];
    if (r[1] == 126) {
        if (sub == 54) return {a, 126, 1, 54, static_cast<uint8_t>(dim ? 1 : 0)};
        return {a, 126, 1, sub};
    }
    if (r[1] == 16 && r.size() >= 7) {
        uint32_t start = r[2] * 256u + r[3], n = r[4] * 256u + r[5];
        // Data starts at byte 7. A request shorter than its count writes only the whole words it
        // carries, at the base held in word 65.
        for (uint32_t i = 0; i < n && 7 + 2 * i + 1 < r.size(); ++i)
            words[words[65] + start + i] = static_cast<uint16_t>(r[7 + 2 * i] * 256 + r[8 + 2 * i]);
        return {a, 16, r[2], r[3], r[4], r[5]};
    }
    if (r[1] != 13) return {};
    switch (sub) {
    case 1:
    case 2:
        // The state changes at once, even when the reply says busy.
        stopped = sub == 1;
        busyLeft_ = busyPolls;
        if (busyPolls > 0) return {a, 141, 5};
        return {a, 13, 1, sub};
    case 3: {
        if (r.size() < 8) return {};
        int n = r[4];
        // A first address byte of 15 selects the upper half: 15, 0x00, 0x10 reads from 0x8010.
        uint32_t at = (r[5] == 15 ? 0x8000u : 0u) + r[6] * 256u + r[7];
        Bytes reply{a, 13, static_cast<uint8_t>(2 * n + 5), 3, r[4], r[5], r[6], r[7]};
        for (int i = 0; i < n; ++i) {
            uint16_t w = words[(at + i) & 0xFFFF];
            // Bit 0x40 of word 101 follows stopped in the reply only; the stored word keeps its
            // value.
            if ((at + i) == 101) w = static_cast<uint16_t>((w & ~0x40) | (stopped ? 0x40 : 0));
            reply.push_back(static_cast<uint8_t>(w >> 8));
            reply.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        return reply;
    }
    case 42: {
        // Descriptors are numbered from 1; a request without a number counts as 0 and is refused.
        size_t k = r.size() > 4 ? r[4] : 0;
        if (k < 1 || k > descriptors.size()) return {a, 141, 7};
        Bytes reply{a, 13, 17, 42};
        reply.insert(reply.end(), descriptors[k - 1].begin(), descriptors[k - 1].end());
        return reply;
    }
    default:
        return Logic13(r);
    }
}

// Gives the address of the end marker, one past the last node, or the size of logic if there is no
// marker.
uint32_t OnlineController::End() const {
    uint32_t at = LogicStart();
    while (at < logic.size() && !(logic[at].type == 5))
        ++at;
    return at;
}

std::vector<plclink::LinkNode> OnlineController::Logic() const {
    return {logic.begin() + LogicStart(), logic.begin() + End()};
}

void OnlineController::SetLogic(const std::vector<plclink::LinkNode> &nodes) {
    // Clearing everything first keeps nodes of a longer earlier program from surviving behind the
    // new marker.
    std::fill(logic.begin(), logic.end(), plclink::LinkNode{});
    uint32_t at = LogicStart();
    for (const auto &n : nodes)
        logic[at++] = n;
    logic[at] = {5, 0};
}

// Takes an absolute address; End() appends. Rebuilding through SetLogic moves the end marker
// along.
void OnlineController::Insert(uint32_t at, const std::vector<plclink::LinkNode> &nodes) {
    std::vector<plclink::LinkNode> all = Logic();
    all.insert(all.begin() + (at - LogicStart()), nodes.begin(), nodes.end());
    SetLogic(all);
}

// The n nodes from at must all lie before End().
void OnlineController::Remove(uint32_t at, int n) {
    std::vector<plclink::LinkNode> all = Logic();
    all.erase(all.begin() + (at - LogicStart()), all.begin() + (at - LogicStart()) + n);
    SetLogic(all);
}

namespace {

// An address field is three bytes, of which the first is skipped: 0, 0x0A, 0x91 gives 0x0A91.
uint32_t At(const Bytes &r, size_t i) {
    return r[i + 1] * 256u + r[i + 2];
}

// A node is its type, then its value high byte first: 8, 1, 0 is type 8 with value 256.
plclink::LinkNode NodeOf(const Bytes &r, size_t i) {
    return {r[i], static_cast<uint16_t>(r[i + 1] * 256 + r[i + 2])};
}

std::vector<plclink::LinkNode> NodesOf(const Bytes &r, size_t i, int n) {
    std::vector<plclink::LinkNode> nodes;
    for (int k = 0; k < n; ++k)
        nodes.push_back(NodeOf(r, i + 3 * k));
    return nodes;
}

void PutWord(Bytes &b, uint32_t w) {
    b.push_back(static_cast<uint8_t>(w >> 8));
    b.push_back(static_cast<uint8_t>(w & 0xFF));
}

} // namespace

// Sub-functions on logic, each checked only as far as the tests need.
Bytes OnlineController::Logic13(const Bytes &r) {
    const uint8_t a = r[0], sub = r[3];
    // A scripted refusal comes before the address checks and leaves its code for the next function
    // 14 poll.
    if (refuse && refuse->first == sub) {
        errorCode = refuse->second;
        return {a, 141, 7};
    }
    const Bytes done{a, 13, 2, sub, 0};
    // Node addresses must lie in the logic (its end included, to append).
    auto inside = [&](size_t offset) {
        if (r.size() < offset + 3) return false;
        uint32_t at = At(r, offset);
        return at >= LogicStart() && at <= End();
    };
    // Maps a sub-function to the offsets of its address fields. Sub-function 12 has two: the node
    // to rewrite at 4 and the insertion point at 11.
    static const std::map<uint8_t, std::vector<size_t>> kAddresses = {
        {7, {5}},  {8, {5}},      {9, {5}},      {12, {4, 11}}, {13, {4, 11}},
        {15, {4}}, {17, {4, 10}}, {18, {4, 10}}, {19, {13}},    {20, {4}}};
    if (auto it = kAddresses.find(sub); it != kAddresses.end())
        for (size_t offset : it->second)
            if (!inside(offset)) {
                errorCode = 2;
                return {a, 141, 7};
            }
    // A deletion may reach up to End() but not past it, which would take the end marker too.
    if (sub == 9 && (r.size() < 8 || At(r, 5) + r[4] > End())) return {a, 141, 7};
    // Unlike an insertion, a removal needs an existing node, so End() itself is refused.
    if ((sub == 13 || sub == 18) && At(r, sub == 13 ? 11 : 10) >= End()) return {a, 141, 7};
    switch (sub) {
    case 6: {
        int n = r[4];
        uint32_t at = At(r, 5);
        Bytes reply{a, 13, static_cast<uint8_t>(5 + 3 * n), 6, r[4], r[5], r[6], r[7]};
        for (int i = 0; i < n; ++i) {
            const auto &node = logic[(at + i) & 0xFFFF];
            reply.push_back(node.type);
            PutWord(reply, node.value);
        }
        return reply;
    }
    case 7:
        for (int i = 0; i < r[4]; ++i)
            logic[At(r, 5) + i] = NodeOf(r, 8 + 3 * i);
        return done;
    case 8:
        Insert(At(r, 5), NodesOf(r, 8, r[4]));
        return done;
    case 9:
        Remove(At(r, 5), r[4]);
        return done;
    case 12:
        // The rewrite comes first because its address refers to the logic before the insertion
        // shifts later nodes. The combined edits below keep the same order.
        logic[At(r, 4)] = NodeOf(r, 7);
        Insert(At(r, 11), NodesOf(r, 14, r[10]));
        return done;
    case 13:
        logic[At(r, 4)] = NodeOf(r, 7);
        Remove(At(r, 11), r[10]);
        return done;
    case 15:
        logic[At(r, 4)] = NodeOf(r, 7);
        return done;
    case 17:
        logic[At(r, 4)] = NodeOf(r, 7);
        Insert(At(r, 10), {NodeOf(r, 13)});
        return done;
    case 18:
        logic[At(r, 4)] = NodeOf(r, 7);
        Remove(At(r, 10), 1);
        return done;
    case 19: {
        int n = r[12];
        uint32_t at = At(r, 13);
        for (int i = 0; i < n; ++i)
            logic[at + i] = NodeOf(r, 16 + 3 * i);
        return done;
    }
    case 23: {
        // With networkOffset 10, a request for 12 means the second network, and the reply says 12
        // again.
        int wanted = r[4] * 256 + r[5] - networkOffset;
        std::vector<uint32_t> starts;
        for (uint32_t at = LogicStart(); at < End(); ++at)
            if (logic[at].type == 4) starts.push_back(at);
        if (starts.empty()) return {a, 13, 2, 151, 12};
        // A number out of range gets code 2 and the last network's number instead of a location.
        if (wanted < 1 || wanted > static_cast<int>(starts.size())) {
            Bytes reply{a, 13, 4, 23, 2};
            PutWord(reply, static_cast<uint32_t>(starts.size() + networkOffset));
            return reply;
        }
        uint32_t start = starts[static_cast<size_t>(wanted - 1)];
        // The end is inclusive: with starts at 100 and 110 and End() at 115, the networks are
        // 100-109 and 110-114.
        uint32_t end = static_cast<size_t>(wanted) < starts.size()
                           ? starts[static_cast<size_t>(wanted)] - 1
                           : End() - 1;
        Bytes reply{a, 13, 11, 23, 1};
        PutWord(reply, static_cast<uint32_t>(wanted + networkOffset));
        reply.push_back(0);
        PutWord(reply, start);
        reply.push_back(0);
        PutWord(reply, end);
        reply.push_back(1);
        return reply;
    }
    case 24: {
        int networks = 0;
        for (uint32_t at = LogicStart(); at < End(); ++at)
            networks += logic[at].type == 4;
        Bytes reply{a, 13, 8, 24, 0, r[4]};
        PutWord(reply, static_cast<uint32_t>(networks));
        reply.push_back(0);
        PutWord(reply, End());
        return reply;
    }
    case 27:
    case 28:
    case 30:
    case 31: {
        int cls = r[4], ref = r[5] * 256 + r[6];
        // Sub-functions 27 and 28 clear and set a bit in one pair of tables, 30 and 31 in the
        // other; cls picks the table within the pair.
        uint32_t table = sub <= 28 ? words[cls ? 61 : 56] : words[cls ? 59 : 54];
        // References count from 1 and the highest bit comes first: reference 18 is bit 0x4000 of
        // the table's second word.
        uint16_t &w = words[table + (ref - 1) / 16];
        uint16_t bit = static_cast<uint16_t>(0x8000 >> ((ref - 1) % 16));
        if (sub == 28 || sub == 31)
            w |= bit;
        else
            w &= static_cast<uint16_t>(~bit);
        return done;
    }
    case 55:
    case 56:
        return done;
    case 20: {
        uint32_t from = At(r, 4);
        plclink::LinkNode key = NodeOf(r, 7);
        for (uint32_t at = from; at < End(); ++at) {
            const auto &n = logic[at];
            // A zero in byte 11 matches on type alone; otherwise the value must agree too.
            bool match = n.type == key.type && (r[11] == 0 || n.value == key.value);
            if (!match) continue;
            int networks = 0;
            // Networks are counted from the search's start address, not from LogicStart(), so the
            // number is relative to where the search began.
            for (uint32_t k = from; k <= at; ++k)
                networks += logic[k].type == 4;
            Bytes reply{a, 13, 13, 20, 1, 0};
            PutWord(reply, at);
            reply.push_back(n.type);
            PutWord(reply, n.value);
            reply.insert(reply.end(), {0, 0, 0});
            PutWord(reply, static_cast<uint32_t>(networks));
            return reply;
        }
        return {a, 13, 2, 148, 0};
    }
    case 33: {
        Bytes reply{a, 13, 14, 33, 0};
        reply.insert(reply.end(), power.begin(), power.end());
        return reply;
    }
    default:
        return {a, 141, 7};
    }
}

} // namespace vkt8::test
