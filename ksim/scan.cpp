/*
 * Solves the ladder logic once per call of Run, reading coils, inputs and registers from page 15
 * and writing coils and registers back. Parse cuts the logic into networks by segment, Schedule
 * picks the order, SolveNetwork carries power from the left rail through the columns, and
 * SolveColumn works out the nodes of one column. A shared Context gathers the error bits, which
 * Run merges into the caller's word at the end. Results are written as soon as they are solved, so
 * later nodes in the same scan see them. The history images are copied last, since transition
 * contacts need the previous state until then.
 */
#include "ksim/scan.h"

#include <algorithm>
#include <cmath>

namespace ksim {
namespace {

// The error bits this code owns: Run clears them and sets them anew on each scan, while the other
// bits of the error word pass through unchanged.
constexpr uint16_t kScanBits = kInvalidNode | kEndMissing | kNoSonAtSegment;

bool IsOperand(uint8_t t) {
    return t >= 16 && t <= 18;
}
bool IsFunction(uint8_t t) {
    return t >= 19 && (t < 28 || (t & 0x1F) >= 28);
}
// Operand nodes a block of this function type has above its function node.
int OperandsOf(uint8_t t) {
    if (t >= 19 && t <= 23) return 1;
    if (t >= 24 && t <= 27) return 2;
    return -1; // a loadable function: 0 to 2
}

} // namespace

// State of one scan, built in Run and shared by the networks. A discrete number runs through the
// coils first and then the inputs: with q0 = 1024, number 1030 is input index 6, counted from 0.
struct Scanner::Context {
    Memory &m;
    const Layout &l;
    uint16_t bits = 0;
    int64_t now; // microseconds
    int limit;   // 999 or 9999
    bool skips;

    bool Valid(int v) const { return v >= 0 && v < l.q0 + l.q1; }
    BitAddress Discrete(int v, bool history) const {
        if (v < l.q0) return BitOf(history ? l.coilHistory : l.coils, v);
        return BitOf(history ? l.inputHistory : l.inputs, v - l.q0);
    }
    bool State(int v, bool history = false) const {
        if (!Valid(v)) return false;
        BitAddress b = Discrete(v, history);
        return (m.page15[b.word] & b.mask) != 0;
    }
    bool Register(int v) const { return v >= 0 && v < l.top; }
    int Read(int v) {
        if (!Register(v)) return bits |= kInvalidNode, 0;
        return m.page15[v];
    }
    void Write(int v, int value) {
        if (Register(v))
            m.page15[v] = static_cast<uint16_t>(value);
        else
            bits |= kInvalidNode;
    }
    // The value an operand node gives: a constant, a register, or the word
    // of the 16 discretes of a group.
    int Operand(const Node &n) {
        if (n.type == 16) return n.value;
        if (n.type == 17) return Read(n.value);
        if (!Valid(n.value)) return bits |= kInvalidNode, 0;
        return m.page15[Discrete(n.value - n.value % 16, false).word];
    }
};

// Networks by segment: every SON starts one (networks are numbered across
// segment ends); nodes before a segment's first SON are not solved.
void Scanner::Parse(const Memory &m, const Layout &l, uint16_t &bits) {
    segments_.assign(1, {});
    int end = l.logicStart + l.logicSize, number = 0;
    bool foundEnd = false, atSegmentStart = true;
    for (int a = l.logicStart; a < end; ++a) {
        const Node &n = m.logic[a];
        std::vector<Network> &seg = segments_.back();
        // Either type closes the open network, whose end is inclusive; -1 marks one still open.
        // Two SONs in a row give end == start, a network without columns.
        if (n.type == kTypeSon || n.type == kTypeEnd) {
            if (!seg.empty() && seg.back().end < 0) seg.back().end = a - 1;
        }
        if (n.type == kTypeEnd) {
            // Value 0 ends the whole logic; another value ends one segment and opens the next.
            if (n.value == 0) {
                foundEnd = true;
                break;
            }
            segments_.emplace_back();
            atSegmentStart = true;
            continue;
        }
        if (n.type == kTypeSon)
            seg.push_back({a, -1, ++number});
        else if (atSegmentStart)
            bits |= kNoSonAtSegment;
        atSegmentStart = false;
    }
    if (!foundEnd) bits |= kEndMissing;
    if (!segments_.back().empty() && segments_.back().back().end < 0)
        segments_.back().back().end = end - 1;
    // Sized before solving, because SolveNetwork indexes it by network number.
    flow_.assign(number, FlowEdges{});
}

// The segments in the scheduler's order.  A K12 entry is the segment
// number (0 nothing, 0xFFFF the end); a K16 entry four words: segment,
// 0xFFFF or the control reference (bit 15 the sense, bit 14 an input,
// bits 0-13 its number), ...  A table that is missing or outside memory
// solves segments 1..G in order.
std::vector<int> Scanner::Schedule(const Memory &m, const Layout &l) const {
    std::vector<int> order;
    int table = m.page0[93], length = m.page0[94];
    if (table <= 0 || length <= 0 || table + length > kPage0Words) {
        for (int s = 1; s <= l.segments; ++s)
            order.push_back(s);
        return order;
    }
    int step = l.k16 ? 4 : 1;
    for (int i = 0; i + step <= length; i += step) {
        uint16_t first = m.page0[table + i];
        if (first == 0xFFFF) break;
        if (first == 0) continue;
        if (l.k16) {
            uint16_t control = m.page0[table + i + 1];
            if (control != 0xFFFF) {
                // References count from 1, so 0 becomes -1 and reads as off. With 0xC005 the
                // segment is solved while input 5 is on: bit 15 asks for on, and bit 14 adds q0 to
                // index 4.
                int number = (control & 0x3FFF) - 1;
                int v = control & 0x4000 ? l.q0 + number : number;
                bool state = false;
                if (number >= 0 && v < l.q0 + l.q1) {
                    BitAddress b = v < l.q0 ? BitOf(l.coils, v) : BitOf(l.inputs, v - l.q0);
                    state = (m.page15[b.word] & b.mask) != 0;
                }
                if (state != ((control & 0x8000) != 0)) continue;
            }
        }
        order.push_back(first & 0xFF);
    }
    return order;
}

void Scanner::Run(Memory &m, const Layout &l, uint16_t &errors, double now) {
    Context c{m, l, 0, std::llround(now * 1e6), (m.page0[101] & 0x100) ? 999 : 9999, l.skips};
    Parse(m, l, c.bits);
    // Schedule returns the complete order before the first segment is solved, so a coil changed in
    // this scan influences the choice of segments from the next scan on.
    for (int s : Schedule(m, l)) {
        if (s < 1 || s > static_cast<int>(segments_.size())) continue;
        const std::vector<Network> &nets = segments_[s - 1];
        for (size_t i = 0; i < nets.size(); ++i) {
            int skip = SolveNetwork(c, nets[i]);
            // Adds to the loop's own step: skip 2 in network i continues at i + 3. The count ends
            // with the segment, as nets holds no other.
            i += static_cast<size_t>(std::max(0, skip));
        }
    }
    // The image the transition contacts of the next scan compare with.
    std::copy_n(m.page15.begin() + l.coils, l.q0 / 16, m.page15.begin() + l.coilHistory);
    // q0 and q1 count discretes, 16 to a word. Copied before solving, the input image would equal
    // the present inputs, and a transition contact on an input would see no change.
    std::copy_n(m.page15.begin() + l.inputs, l.q1 / 16, m.page15.begin() + l.inputHistory);
    errors = static_cast<uint16_t>((errors & ~kScanBits) | c.bits);
}

FlowEdges Scanner::Flow(int network) const {
    if (network < 1 || network > static_cast<int>(flow_.size())) return {};
    return flow_[network - 1];
}

// Returns the networks to skip after this one.
int Scanner::SolveNetwork(Context &c, const Network &n) {
    const auto &logic = c.m.logic;
    FlowEdges &edges = flow_[n.number - 1];
    bool edge[8];
    std::fill(std::begin(edge), std::end(edge), true); // the left rail
    edges[0] = 0xFE;
    int skip = 0, column = 0;
    // The body moves a: one header word, then the rows it names. A word that is no header is
    // flagged and stepped over, and solving resumes at the next header.
    for (int a = n.start + 1; a <= n.end;) {
        const Node &start = logic[a++];
        if (start.type > 3) {
            c.bits |= kInvalidNode; // a node where a column start belongs
            continue;
        }
        // Bits 0 to 6 name the rows that have a node, bits 7 to 12 the links below rows 1 to 6;
        // the type supplies bits 11 and 12. Header 0x83 means nodes in rows 1 and 2, joined at the
        // right.
        unsigned header = (start.type * 8u + (start.value >> 8)) * 256u + (start.value & 0xFF);
        int rowAt[8];
        std::fill(std::begin(rowAt), std::end(rowAt), -1);
        for (int r = 1; r <= 7; ++r) {
            if (!(header & (1u << (r - 1)))) continue;
            // A type below 4 is the next header: a is left on it for the outer loop, and the rows
            // found so far are still solved.
            if (a > n.end || logic[a].type < 4) {
                c.bits |= kInvalidNode; // the header names more rows than follow
                break;
            }
            rowAt[r] = a++;
        }
        for (; a <= n.end && logic[a].type >= 4; ++a)
            c.bits |= kInvalidNode; // more nodes than the header names
        bool out[8] = {};
        SolveColumn(c, rowAt, edge, out, skip);
        // Vertical links at the column's right edge join rows r and r + 1.
        for (int r = 1; r <= 7;) {
            // With links below rows 1 and 2, last runs from 1 to 3 and the three rows share one
            // state: power on any of them reaches all three. The search then goes on at row 4.
            int last = r;
            while (last < 7 && (header & (1u << (6 + last))))
                ++last;
            bool any = false;
            for (int k = r; k <= last; ++k)
                any = any || out[k];
            for (int k = r; k <= last; ++k)
                edge[k] = any;
            r = last + 1;
        }
        edge[0] = false;
        if (++column <= 10) {
            uint8_t bits = 0;
            for (int r = 1; r <= 7; ++r)
                if (edge[r]) bits |= static_cast<uint8_t>(0x100 >> r);
            edges[column] = bits;
        }
    }
    return skip;
}

void Scanner::SolveColumn(Context &c, const int (&rowAt)[8], const bool (&in)[8], bool (&out)[8],
                          int &skip) {
    auto &logic = c.m.logic;
    for (int r = 1; r <= 7; ++r) {
        if (rowAt[r] < 0) continue;
        const Node &n = logic[rowAt[r]];
        bool power = in[r];
        switch (n.type) {
        case 6: // NULL
            break;
        case 7:
            out[r] = power;
            break;
        case 8:
        case 9:
        case 10:
        case 11: {
            if (!c.Valid(n.value)) {
                c.bits |= kInvalidNode;
                break;
            }
            // Types 10 and 11 compare with the image copied at the end of the last scan: 10 passes
            // when off became on, 11 when on became off.
            bool s = c.State(n.value), before = c.State(n.value, true);
            bool pass = n.type == 8    ? s
                        : n.type == 9  ? !s
                        : n.type == 10 ? s && !before
                                       : !s && before;
            out[r] = power && pass;
            break;
        }
        case kTypeCoil:
        case kTypeLatch: {
            if (n.value >= c.l.q0) {
                c.bits |= kInvalidNode;
                break;
            }
            BitAddress off = BitOf(c.l.coilDisable, n.value);
            // A disabled coil keeps its stored state, while power still goes on to the right.
            if (!(c.m.page15[off.word] & off.mask)) {
                BitAddress b = BitOf(c.l.coils, n.value);
                c.m.page15[b.word] =
                    power ? (c.m.page15[b.word] | b.mask) : (c.m.page15[b.word] & ~b.mask);
            }
            out[r] = power;
            break;
        }
        case 14:
        case 15:
            if (power && c.skips) skip = std::max(skip, n.type == 14 ? n.value : c.Read(n.value));
            break;
        default: {
            // A block: its operand nodes in the rows above its function node.
            int rows[3], count = 0, k = r;
            // Collects the block downwards from row r to the first node that is no operand. Types
            // 17, 16 and 24 in rows 1 to 3 give count 3, thus two operands, which fits type 24.
            while (k <= 7 && count < 3) {
                if (rowAt[k] < 0) break;
                rows[count++] = k;
                if (!IsOperand(logic[rowAt[k]].type)) break;
                ++k;
            }
            const Node &fn = logic[rowAt[rows[count - 1]]];
            int operands = OperandsOf(fn.type);
            if (!IsFunction(fn.type) || (operands >= 0 && operands != count - 1)) {
                c.bits |= kInvalidNode;
                r = rows[count - 1];
                break;
            }
            bool top = in[rows[0]], bottom = in[rows[count - 1]];
            bool outs[3] = {};
            const Node &a = logic[rowAt[rows[0]]];
            int d = fn.value, limit = c.limit;
            NodeState &st = nodes_[rowAt[rows[count - 1]]];
            if (fn.type == 19 || fn.type == 20) {
                int preset = c.Operand(a), acc = c.Read(d);
                bool rising = top && !st.topBefore;
                // Kept up to date during a reset too: a top input held on while bottom returns is
                // no new edge and counts nothing.
                st.topBefore = top;
                if (!bottom)
                    acc = fn.type == 19 ? preset : 0;
                else if (rising && fn.type == 19 && acc > 0)
                    --acc;
                else if (rising && fn.type == 20 && acc < preset)
                    ++acc;
                c.Write(d, acc);
                outs[0] = fn.type == 19 ? acc == 0 : acc >= preset;
                outs[1] = fn.type == 19 ? acc > 0 : acc < preset;
            } else if (fn.type >= 21 && fn.type <= 23) {
                int64_t tick = fn.type == 21 ? 1000000 : fn.type == 22 ? 100000 : 10000;
                int preset = c.Operand(a), acc = c.Read(d);
                if (!bottom) {
                    acc = 0;
                    st.rest = 0;
                } else if (top && st.last >= 0 && acc < preset) {
                    // The remainder goes over to the next scan: with 10 ms ticks and 7 ms scans,
                    // 7000 microseconds give 0 ticks and rest 7000, then 14000 give 1 tick and
                    // rest 4000. Without it such a timer would stand still.
                    int64_t elapsed = c.now - st.last + st.rest;
                    int64_t ticks = elapsed / tick;
                    st.rest = elapsed % tick;
                    acc = static_cast<int>(std::min<int64_t>(preset, acc + ticks));
                } else {
                    st.rest = 0;
                }
                // Noted on each solve, powered or not, so that time spent with the top input off
                // is not counted later.
                st.last = c.now;
                c.Write(d, acc);
                outs[0] = acc >= preset;
                outs[1] = bottom && acc < preset;
            } else if (fn.type >= 24 && fn.type <= 27 && top) {
                const Node &b = logic[rowAt[rows[1]]];
                int x = c.Operand(a), y = c.Operand(b);
                if (fn.type == 24) {
                    int sum = x + y;
                    outs[0] = sum > limit;
                    c.Write(d, outs[0] ? sum - (limit + 1) : sum);
                } else if (fn.type == 25) {
                    c.Write(d, std::abs(x - y));
                    outs[0] = x > y, outs[1] = x == y, outs[2] = x < y;
                } else if (fn.type == 26) {
                    // 64 bits, because the product of two words of up to 65535 can overflow an
                    // int. With limit 999, 250 * 7 = 1750 writes 750 and sets the middle output.
                    int64_t product = static_cast<int64_t>(x) * y;
                    outs[0] = true;
                    outs[1] = product > limit;
                    c.Write(d, static_cast<int>(product % (limit + 1)));
                } else {
                    // A register operand gives a two-word dividend, high word first: with limit
                    // 9999, 12 and 3456 make 123456. Divided by 100 this writes 1234 to d and 56
                    // to d + 1.
                    int64_t dividend = a.type == 17
                                           ? static_cast<int64_t>(c.Read(a.value)) * (limit + 1) +
                                                 c.Read(a.value + 1)
                                           : x;
                    if (y == 0) {
                        outs[2] = true;
                    } else if (dividend / y > limit) {
                        outs[1] = true;
                    } else {
                        c.Write(d, static_cast<int>(dividend / y));
                        c.Write(d + 1, static_cast<int>(dividend % y));
                        outs[0] = true;
                    }
                }
            } else if (fn.type >= 28) {
                outs[0] = top; // a loadable function passes its top input on
            }
            if (fn.type <= 23) {
                out[rows[0]] = outs[0];
                out[rows[count - 1]] = outs[1];
            } else {
                for (int i = 0; i < count; ++i)
                    out[rows[i]] = outs[i];
            }
            r = rows[count - 1];
            break;
        }
        }
    }
}

} // namespace ksim
