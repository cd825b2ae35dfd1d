// The scan: while the controller runs, the segment scheduler picks the
// segments and each network is solved column by column, top to bottom.
// The structure is read from logic memory on every scan, so that a network
// in the middle of an edit, or a damaged one, is passed over rather than
// trusted.  Kept per node between scans (by node address): the previous
// top input of a counter and the part of a tick a timer has not counted.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ksim/memory.h"

namespace ksim {

// The edges of one network as the last scan left them: [0] the left rail,
// [k] the right edge of column k (1-10); bit 7 is row 1 down to bit 1 for
// row 7.
using FlowEdges = std::array<uint8_t, 11>;

class Scanner {
public:
    // One scan at the time given (seconds of any monotonic clock); sets the
    // logic bits 3, 8 and 10 of the errors.
    void Run(Memory &memory, const Layout &layout, uint16_t &errors, double now);
    // Networks counted from 1; zeros for a network the last scan did not
    // solve.
    FlowEdges Flow(int network) const;
    // After an edit moved the logic, and at Stop.
    void Forget() {
        nodes_.clear();
        flow_.clear();
    }
    void ClearFlow() { flow_.clear(); }

private:
    struct NodeState {
        bool topBefore = false;
        int64_t last = -1; // microseconds
        int64_t rest = 0;  // of a tick not yet counted
    };
    struct Network {
        int start, end, number;
    };
    struct Context;
    void Parse(const Memory &m, const Layout &l, uint16_t &bits);
    std::vector<int> Schedule(const Memory &m, const Layout &l) const;
    int SolveNetwork(Context &c, const Network &n);
    void SolveColumn(Context &c, const int (&rowAt)[8], const bool (&in)[8], bool (&out)[8],
                     int &skip);

    std::unordered_map<int, NodeState> nodes_;
    std::vector<FlowEdges> flow_;
    std::vector<std::vector<Network>> segments_; // from this scan's walk
};

} // namespace ksim
