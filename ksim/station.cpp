/*
 * Plays the station on the serial line: bytes become frames, frames go to the controller, and
 * replies are queued byte by byte with the time at which each is due. Receive cuts frames by the
 * length their header gives, Advance ends what is left after a silence, Process checks and
 * answers, and Emit applies the line faults and the timing. The caller asks NextDeadline when to
 * come back, then calls Advance and fetches the bytes with TakeDue. Fault rules may replace,
 * alter, delay or drop a reply on the way, and requests, discards and replies are noted in the
 * trace.
 */
#include "ksim/station.h"

#include <algorithm>
#include <cstdio>

#include "link/crc.h"

namespace ksim {
namespace {

constexpr size_t kRecentTraceLines = 400;
constexpr char kDigits[] = "0123456789ABCDEF";

struct SubName {
    int sub;
    const char *name;
};
constexpr SubName kSubNames[] = {
    {1, "Stop"},
    {2, "Start"},
    {3, "read words"},
    {4, "write words"},
    {6, "read logic"},
    {7, "write logic"},
    {8, "insert nodes"},
    {9, "delete nodes"},
    {12, "insert element"},
    {13, "delete element"},
    {15, "replace coil"},
    {17, "insert coil"},
    {18, "delete coil"},
    {19, "replace element"},
    {20, "search node"},
    {23, "locate net"},
    {24, "segment end"},
    {25, "Login"},
    {26, "Logout"},
    {27, "enable"},
    {28, "disable"},
    {30, "force off"},
    {31, "force on"},
    {33, "flow net"},
    {42, "read descriptor"},
    {43, "Clear logic"},
    {45, "search reference"},
    {53, "new configuration"},
    {54, "apply/ready"},
    {55, "message"},
    {56, "delete message"},
    {57, "write message words"},
    {58, "Clear ascii"},
};

const char *SubNameOf(int sub) {
    for (const SubName &s : kSubNames)
        if (s.sub == sub) return s.name;
    return "unknown";
}

void AppendCrc(Bytes &frame) {
    uint16_t crc = plclink::Crc16(frame);
    frame.push_back(static_cast<uint8_t>(crc & 0xFF)); // low byte first
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

bool CrcOk(std::span<const uint8_t> frame) {
    // Station, function and two CRC bytes are the least; with fewer than two bytes the sizes below
    // would wrap around.
    if (frame.size() < 4) return false;
    uint16_t crc = plclink::Crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

// What an on-line command acts on, for matching faults: the node address
// (the insertion point of 12, 13, 17 and 18), the reference of forcing, the
// network, segment or message number; -1 for the others.
int SubjectOf(std::span<const uint8_t> f, int sub) {
    // Gives -1 when the two bytes are not both there, so a short request has no subject instead of
    // being read past its end.
    auto word = [&f](size_t i) { return i + 1 < f.size() ? f[i] << 8 | f[i + 1] : -1; };
    switch (sub) {
    case 6:
    case 8:
    case 9:
        return word(6);
    case 12:
    case 13:
        return word(12);
    case 17:
    case 18:
        return word(11);
    case 15:
    case 20:
    case 45:
    case 27:
    case 28:
    case 30:
    case 31:
        return word(5);
    case 19:
        return word(14);
    case 23:
    case 33:
    case 55:
    case 56:
        return word(4);
    case 24:
        return f.size() > 4 ? f[4] : -1;
    default:
        return -1;
    }
}

// Needs at least two bytes, which CrcOk has ensured for Process.
RequestKey KeyOf(std::span<const uint8_t> f) {
    RequestKey k;
    k.fn = f[1];
    auto word = [&f](size_t i) { return i + 1 < f.size() ? f[i] << 8 | f[i + 1] : -1; };
    if (k.fn == kFnProgram || k.fn == kFnProgramOnline) {
        k.sub = f.size() > 3 ? f[3] : -1;
        // Addresses in page 15 are marked by 0x8000: the bytes 15, 0x01, 0x2C from byte 5 on give
        // 0x8000 + 300 = 0x812C.
        if (f.size() > 7 && (k.sub == 3 || k.sub == 4 || k.sub == 7 || k.sub == 57))
            k.address = f[5] == 15 ? 0x8000 + ((f[6] & 0x7F) << 8 | f[7]) : word(6);
        else
            k.address = SubjectOf(f, k.sub);
    } else if (k.fn == kFnReadRegisters || k.fn == kFnWriteRegisters) {
        k.address = word(2);
    } else if ((k.fn == kFnReadExtended || k.fn == kFnWriteExtended) && f.size() > 7) {
        k.address = word(4) * 10000 + word(6);
    }
    return k;
}

} // namespace

// ------------------------------------------------------------------ trace

void Trace::Line(double t, const std::string &text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "t=%.4f ", t);
    std::string line = stamp + text;
    if (file_) {
        std::fprintf(file_, "%s\n", line.c_str());
        // Flushed per line, so that the file holds the events up to the last one even if the
        // process is killed.
        std::fflush(file_);
    }
    if (stderr_) std::fprintf(stderr, "%s\n", line.c_str());
    recent_.push_back(std::move(line));
    if (recent_.size() > kRecentTraceLines) recent_.pop_front();
}

std::string HexText(std::span<const uint8_t> bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

std::string RequestName(std::span<const uint8_t> f) {
    if (f.size() < 2) return "?";
    int fn = f[1];
    std::string name = std::to_string(fn);
    if ((fn == kFnProgram || fn == kFnProgramOnline) && f.size() > 3) {
        int sub = f[3];
        name += "/" + std::to_string(sub) + " " + SubNameOf(sub);
        int subject = SubjectOf(f, sub);
        if ((sub == 23 || sub == 33 || sub == 24 || sub == 56) && subject >= 0)
            name += " " + std::to_string(subject);
        else if (sub == 55 && f.size() > 6)
            name += " " + std::to_string(subject) + " frame " + std::to_string(f[6]);
        return name;
    }
    switch (fn) {
    case kFnReadRegisters:
        return name + " read registers";
    case kFnPoll:
        return name + " poll";
    case kFnWriteRegisters:
        return name + " write registers";
    case kFnReadExtended:
        return name + " read extended";
    case kFnWriteExtended:
        return name + " write extended";
    default:
        return name + " unknown";
    }
}

// Requests carry their own length: functions 3 and 14 are fixed, 16 counts
// its values in byte 6, and 13, 20, 21 and 126 count what follows byte 2.
int RequestLength(std::span<const uint8_t> b) {
    if (b.size() < 2) return 0;
    switch (b[1]) {
    case kFnReadRegisters:
        return 8;
    case kFnPoll:
        return 4;
    case kFnWriteRegisters:
        return b.size() < 7 ? 0 : 9 + b[6];
    case kFnProgramOnline:
    case kFnReadExtended:
    case kFnWriteExtended:
    case kFnProgram:
        return b.size() < 3 ? 0 : 5 + b[2];
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- station

Station::Station(Controller &controller, FaultEngine &faults, Trace &trace, LineTiming timing)
    : controller_(controller), faults_(faults), trace_(trace), timing_(timing) {}

// True for a request whose first byte came too soon after the end of our last reply. It takes both
// strictGap and pacing, and txEnd_ above 0 shows that something has been sent.
bool Station::InsideTheGap(double firstByte) const {
    return timing_.strictGap && timing_.paced && txEnd_ > 0 &&
           firstByte < txEnd_ + kStrictGapChars * CharTime();
}

double Station::Silence() const {
    return std::max(3.5 * CharTime(), 0.002);
}

void Station::Receive(double now, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (rx_.empty()) rxFirst_ = now;
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    rxLast_ = now;
    while (rx_.size() >= 2) {
        int length = RequestLength(rx_);
        // Covers a length not known yet and an unknown function as well: both wait in rx_ for more
        // bytes or for Advance.
        if (length <= 0 || rx_.size() < static_cast<size_t>(length)) break;
        Bytes frame(rx_.begin(), rx_.begin() + length);
        rx_.erase(rx_.begin(), rx_.begin() + length);
        Process(frame, rxFirst_, now);
        rxFirst_ = now;
    }
}

void Station::Advance(double now) {
    // The sum is written just as in NextDeadline. Worked out as now - rxLast_, rounding could say
    // not yet at the very deadline, and the caller would wake again and again for nothing.
    if (rx_.empty() || now < rxLast_ + Silence()) return; // as NextDeadline computes it
    Bytes bytes;
    bytes.swap(rx_);
    // After the silence an unknown function addressed to this station is answered, while a known
    // one that is still incomplete is discarded as short.
    if (bytes.size() >= 2 && RequestLength(bytes) < 0 &&
        bytes[0] == controller_.options().station) {
        if (InsideTheGap(rxFirst_)) return Discard(now, "inside the gap " + HexText(bytes));
        trace_.Line(now, "RX " + HexText(bytes) + " " + RequestName(bytes));
        // The function with its top bit set, then exception code 1: function 5 is answered with
        // 0x85 and 1.
        Bytes reply{bytes[0], static_cast<uint8_t>(bytes[1] | 0x80), 1};
        // A request of unknown length ends with the silence after its last
        // byte on the line; the reply is paced from there like any other.
        const double ready =
            timing_.paced ? std::max(now, rxFirst_ + bytes.size() * CharTime() + Silence()) : now;
        Emit(reply, ready, {}, false, RequestName(bytes), now);
        return;
    }
    Discard(now, "short " + HexText(bytes));
}

double Station::NextDeadline() const {
    // Bytes are queued in the order of their times, so the front one is the earliest.
    double next = out_.empty() ? kNever : out_.front().at;
    if (!rx_.empty()) next = std::min(next, rxLast_ + Silence());
    return next;
}

std::vector<uint8_t> Station::TakeDue(double now) {
    std::vector<uint8_t> bytes;
    while (!out_.empty() && out_.front().at <= now) {
        bytes.push_back(out_.front().byte);
        out_.pop_front();
    }
    return bytes;
}

void Station::Discard(double now, const std::string &reason) {
    trace_.Line(now, "RX-DISCARD " + reason);
}

void Station::Process(std::span<const uint8_t> frame, double firstByte, double now) {
    // A pseudo-terminal can hand a frame over at once, where a real line needs its time: 8 bytes
    // at 1 ms each from t = 1.000 are ready at 1.008.
    double ready = timing_.paced ? std::max(now, firstByte + frame.size() * CharTime()) : now;
    // The first check that fails names the reason in the trace. None of them sends a reply, so the
    // client meets silence.
    if (InsideTheGap(firstByte)) return Discard(now, "inside the gap " + HexText(frame));
    if (now < resetUntil_) return Discard(now, "reset " + HexText(frame));
    if (!CrcOk(frame)) return Discard(now, "crc " + HexText(frame));
    if (frame[0] != controller_.options().station) return Discard(now, "station " + HexText(frame));
    std::string name = RequestName(frame);
    trace_.Line(now, "RX " + HexText(frame) + " " + name);

    std::span<const uint8_t> request = frame.first(frame.size() - 2);
    // Asked after the checks, so a discarded frame fires no rule.
    std::vector<const FaultRule *> fired = faults_.Fire(KeyOf(frame));
    for (const FaultRule *f : fired)
        trace_.Line(now, "FAULT rule#" + std::to_string(f->id) + " " + f->text);
    // The first replacing rule wins, and the request is then not passed to Handle.
    auto replacing = std::find_if(fired.begin(), fired.end(),
                                  [](const FaultRule *f) { return f->ReplacesReply(); });
    Bytes reply;
    bool afterReset = false;
    if (replacing != fired.end()) {
        const FaultRule &f = **replacing;
        if (f.kind == FaultKind::RxDrop) return Discard(now, "rxdrop " + HexText(frame));
        if (f.kind == FaultKind::Nak)
            reply = controller_.Refuse(
                request, static_cast<uint8_t>(f.args.empty() ? kErrMalformed : f.args[0]));
        else if (f.kind == FaultKind::Reply)
            reply = f.hex;
        else if (f.args.size() == 1)
            reply = controller_.ExceptionTo(request, static_cast<uint8_t>(f.args[0]));
        else
            reply = {request[0], static_cast<uint8_t>(f.args[0]), static_cast<uint8_t>(f.args[1])};
    } else {
        bool wasRunning = controller_.state().running;
        int applies = controller_.applies(), clears = controller_.logicClears();
        Controller::Reply r = controller_.Handle(request);
        TraceEffects(now, wasRunning, applies, clears);
        reply = std::move(r.bytes);
        afterReset = r.afterReset;
        // Comes before the busy faults, so that replies_ keeps the real answer and not the
        // deferral.
        reply = Remember(KeyOf(frame), std::move(reply), fired);
        for (const FaultRule *f : fired) {
            if (f->kind == FaultKind::Busy)
                reply = controller_.Defer(std::move(reply), f->args.empty() ? 0 : f->args[0]);
            else if (f->kind == FaultKind::BusyForever)
                reply = controller_.Defer(std::move(reply), -1);
        }
    }
    Emit(std::move(reply), ready, fired, afterReset, name, now);
}

// Stores the reply under its kind and returns the one to send. replies_ holds one entry per kind,
// ordered from the oldest to the latest, which the backward search for a stale reply relies on.
Bytes Station::Remember(const RequestKey &key, Bytes reply,
                        const std::vector<const FaultRule *> &fired) {
    const int kind = key.fn << 8 | (key.sub & 0xFF);
    const bool stale = std::any_of(fired.begin(), fired.end(),
                                   [](const FaultRule *f) { return f->kind == FaultKind::Stale; });
    Bytes sent = reply;
    if (stale) {
        // The latest reply to another kind of request; none yet: its own.
        for (auto other = replies_.rbegin(); other != replies_.rend(); ++other)
            if (other->first != kind) {
                sent = other->second;
                break;
            }
    }
    // An empty reply is not kept. The old entry is erased and the new one appended, to make it the
    // latest; sent was copied above because reply is moved here.
    if (!reply.empty()) {
        std::erase_if(replies_, [kind](const auto &r) { return r.first == kind; });
        replies_.emplace_back(kind, std::move(reply));
    }
    return sent;
}

// What a request did to the controller, after the RX line of the request.
void Station::TraceEffects(double now, bool wasRunning, int applies, int clears) {
    // Counts are compared instead of layouts, so an apply that ends in the same layout is traced
    // too.
    if (controller_.applies() != applies) {
        const Layout &l = controller_.layout();
        trace_.Line(now, "CONFIG APPLY C=" + std::to_string(l.configLength) +
                             " logic=" + std::to_string(l.logicStart) + "+" +
                             std::to_string(l.logicSize) + (controller_.state().dim ? " dim" : ""));
    }
    if (controller_.logicClears() != clears) trace_.Line(now, "CLEAR LOGIC");
    bool running = controller_.state().running;
    if (running != wasRunning) trace_.Line(now, running ? "STATE STOP->RUN" : "STATE RUN->STOP");
}

void Station::Emit(Bytes reply, double ready, const std::vector<const FaultRule *> &fired,
                   bool afterReset, const std::string &name, double now) {
    if (reply.empty()) return;
    double delay = 0, splitGap = 0;
    int splitAt = -1;
    bool drop = false;
    // Done before the CRC is added, so the client gets a frame with a matching CRC from another
    // station.
    for (const FaultRule *f : fired)
        if (f->kind == FaultKind::Station) reply[0] = static_cast<uint8_t>(f->args[0]);
    Bytes wire = reply;
    AppendCrc(wire);
    // These work on the finished frame in the order of the fired rules, which matters: BadCrc
    // flips the last two bytes, and after Truncate or Pad256 those may no longer be the CRC.
    for (const FaultRule *f : fired) {
        switch (f->kind) {
        case FaultKind::Drop:
            drop = true;
            break;
        case FaultKind::BadCrc:
            wire[wire.size() - 1] ^= 0xFF;
            wire[wire.size() - 2] ^= 0xFF;
            break;
        case FaultKind::Truncate:
            wire.resize(std::min<size_t>(wire.size(), f->args[0]));
            break;
        case FaultKind::DropByte:
            if (f->args[0] >= 0 && static_cast<size_t>(f->args[0]) < wire.size())
                wire.erase(wire.begin() + f->args[0]);
            break;
        case FaultKind::Prefix:
            wire.insert(wire.begin(), f->hex.begin(), f->hex.end());
            break;
        case FaultKind::Pad256:
            if (wire.size() < 256) wire.resize(256, 0);
            break;
        case FaultKind::Delay:
            delay += f->args[0] / 1000.0;
            break;
        case FaultKind::Split:
            splitAt = f->args[0];
            splitGap = f->args[1] / 1000.0;
            break;
        default:
            break;
        }
    }
    // txEnd_ stays as it was, so a dropped reply neither delays the next one nor opens a gap.
    if (drop) return trace_.Line(now, "TX-DROP " + HexText(wire) + " " + name);

    bool paced = timing_.paced;
    double tc = paced ? CharTime() : 0;
    // Waits for the previous reply to end, so that two replies do not mix on the line.
    double start = std::max(ready, txEnd_) + (paced ? timing_.turnaround : 0) + delay;
    // Process discards requests that come before this time, as a station in the middle of a reset
    // would.
    if (afterReset) {
        start += timing_.resetTime;
        resetUntil_ = start;
    }
    double t = start;
    // A byte is due when it has fully gone over the line: start 2.000 and 1 ms per character give
    // 2.001 for the first. Unpaced, tc is 0 and the bytes fall due together, apart from a split.
    for (size_t i = 0; i < wire.size(); ++i) {
        if (static_cast<int>(i) == splitAt) t += splitGap;
        t += tc;
        out_.push_back({t, wire[i]});
    }
    txEnd_ = t;

    // Judged from the reply before the wire faults, so a prefix or a lost byte does not mislead
    // it.
    bool exception = reply.size() > 1 && (reply[1] & 0x80) != 0;
    char detail[96];
    std::snprintf(detail, sizeof detail, " %s delay=%.1fms %zuB@%d", exception ? "exc" : "ok",
                  (start - ready) * 1000.0, wire.size(), baud());
    // Stamped with the start of sending, which may lie ahead of now, so trace times need not rise
    // from line to line.
    trace_.Line(start, "TX " + HexText(wire) + " " + name + detail);
}

std::string Station::ArmFault(const std::string &text, double now) {
    FaultRule rule = ParseFault(text);
    // State faults act on the controller at once; they are armed below as well, which gives them a
    // number.
    if (rule.IsStateFault()) {
        if (rule.kind == FaultKind::Status)
            controller_.ForceStatus(rule.args[0], static_cast<uint16_t>(rule.args[1]));
        else if (rule.kind == FaultKind::Battery)
            controller_.SetBattery(rule.args[0] != 0);
        else
            controller_.SetMemoryProtect(rule.args[0] != 0);
    }
    const FaultRule &armed = faults_.Arm(std::move(rule));
    std::string described = "rule#" + std::to_string(armed.id) + " " + armed.text;
    trace_.Line(now, "FAULT ARM " + described);
    return described;
}

// Clears the rules and also the effects of faults in the controller, which removing the rules
// alone would leave in place.
void Station::ClearFaults() {
    faults_.Clear();
    controller_.ClearFaultEffects();
}

} // namespace ksim
