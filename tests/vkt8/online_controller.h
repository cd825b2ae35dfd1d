// A controller behind the harness's serial port that answers the on-line
// module's requests at the level of their bytes: function 126 connection
// commands, function 13 reads of words and descriptors, stop and start, and
// the poll.  Tests change its words and add faults per request.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "platform/test/harness.h"

namespace vkt8::test {

using Bytes = std::vector<uint8_t>;

// The bytes followed by their check value, low byte first.
Bytes Framed(Bytes bytes);

class OnlineController {
public:
    // Answers on the harness's port from now on.
    explicit OnlineController(plat::test::FakeSerialPort &port);

    std::vector<uint16_t> words = std::vector<uint16_t>(0x10000, 0);
    std::vector<std::array<uint8_t, 16>> descriptors; // number k is [k - 1]
    uint8_t station = 1;
    bool dim = false;
    bool stopped = true;
    // Polls that answer busy (142) after a stop or start before it is done.
    int busyPolls = 0;
    // The error code the poll after a refusal carries in its byte 5.
    uint8_t errorCode = 0;

    // A fault for request n (from 0): the reply bytes to send instead (the
    // check value is added; an empty reply is silence), or nothing to answer
    // as the controller would.
    std::function<std::optional<Bytes>(size_t index, const Bytes &request)> fault;

    // The reply to every request of this sub-function of 13 arrives with a
    // damaged check value (the controller has acted on the request).
    std::optional<uint8_t> damageSub;
    // Every request received, check value removed.
    std::vector<Bytes> requests;

    // Ladder logic from word 75's address: nodes up to the first [5, 0, 0].
    std::vector<plclink::LinkNode> logic = std::vector<plclink::LinkNode>(0x10000);
    uint32_t LogicStart() const { return words[75]; }
    // The logic as a list from the logic start to the end mark.
    std::vector<plclink::LinkNode> Logic() const;
    void SetLogic(const std::vector<plclink::LinkNode> &nodes);
    // Network k of the logic answers to number k + networkOffset.
    int networkOffset = 0;
    // The power-flow bits answered to sub-function 33 (11 column edges).
    std::array<uint8_t, 11> power{};
    // Refuses every request of this sub-function with this error code.
    std::optional<std::pair<uint8_t, uint8_t>> refuse; // sub, code

    // Words 53-172 of a small controller: 256 coils, 256 inputs, 16 and 1024
    // registers, tables, logic, messages and no extended memory.
    void DefaultModel();

private:
    Bytes Answer(const Bytes &r);
    Bytes Logic13(const Bytes &r);
    uint32_t End() const;
    void Insert(uint32_t at, const std::vector<plclink::LinkNode> &nodes);
    void Remove(uint32_t at, int n);
    int busyLeft_ = 0;
};

// The colour file VKT8 needs to start.
void WriteColours(plat::test::Harness &h);
// Row 2 without its trailing blanks.
std::string Row2(const plat::Screen &screen);

} // namespace vkt8::test
