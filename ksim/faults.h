// Fault rules: "ACTION[@MATCH]", where MATCH is a comma list of
//   fn=N  sub=N  addr=A[-B]  nth=N  every=K  prob=P  seed=S  once
// and ACTION one of
//   drop  busy[:K]  busyforever  nak[:CODE]  exc:[FN,]CODE  badcrc  truncate:N
//   dropbyte:I  prefix:HEX  split:I,MS  pad256  delay:MS  station:N  rxdrop  stale
//   status:101=V|105=V  battery:bad|ok  memprotect:on|off  reply:HEX (these bytes,
//   the check value added, in place of the controller's answer)
// exc without FN answers as the controller's own exceptions do, to the
// request's function; stale carries
// the request out and answers with the reply last sent to a request of another
// kind (function and sub-function), as a late reply of an earlier request.
// A rule without a match applies to every request (polls included).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ksim {

enum class FaultKind {
    Drop,
    Busy,
    BusyForever,
    Nak,
    Exception,
    BadCrc,
    Truncate,
    DropByte,
    Prefix,
    Split,
    Pad256,
    Delay,
    Station,
    RxDrop,
    Status,
    Battery,
    MemoryProtect,
    Reply,
    Stale,
};

struct FaultRule {
    int id = 0;
    std::string text;
    FaultKind kind = FaultKind::Drop;
    std::vector<int> args;
    std::vector<uint8_t> hex;
    std::optional<int> fn, sub;
    std::optional<std::pair<int, int>> addresses;
    int nth = 0, every = 0;
    double probability = -1;
    bool once = false;
    int seen = 0;
    bool spent = false;
    std::mt19937 random{1};

    // Changes the controller's state when armed, rather than a reply.
    bool IsStateFault() const {
        return kind == FaultKind::Status || kind == FaultKind::Battery ||
               kind == FaultKind::MemoryProtect;
    }
    // Answers in place of the controller (the request is not carried out).
    bool ReplacesReply() const {
        return kind == FaultKind::Nak || kind == FaultKind::Exception ||
               kind == FaultKind::RxDrop || kind == FaultKind::Reply;
    }
};

// Throws std::invalid_argument with a readable reason.
FaultRule ParseFault(const std::string &text);

// What identifies a request for matching: fn, sub-function, word address.
struct RequestKey {
    int fn = -1, sub = -1, address = -1;
};

class FaultEngine {
public:
    const FaultRule &Arm(FaultRule rule);
    void Clear() { rules_.clear(); }
    // The rules that fire for this request, in the order they were armed.
    std::vector<const FaultRule *> Fire(const RequestKey &key);
    const std::vector<FaultRule> &rules() const { return rules_; }

private:
    std::vector<FaultRule> rules_;
    int nextId_ = 1;
};

} // namespace ksim
