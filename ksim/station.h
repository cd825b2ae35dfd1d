// The controller's end of the line: finds requests in the received bytes by
// their length, checks station and check value, lets the controller answer,
// applies the armed faults and schedules the reply bytes at the line's
// character time.  Time is in seconds on any monotonic clock, so that tests
// can drive it on virtual time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "ksim/controller.h"
#include "ksim/faults.h"

namespace ksim {

struct LineTiming {
    bool paced = true;
    int bitsPerChar = 11;      // 8E1: start, 8 data, parity, stop
    int fixedBaud = 0;         // 0: the rate the port was set to
    double turnaround = 0.005; // from the end of a request to the reply
    double resetTime = 1.5;    // a Start under 126 answers after this
    // A strict line: a request that starts inside the silence after a reply
    // (less than kStrictGapChars characters after its last byte) runs into
    // the reply and is line noise, as a real station hears it.
    bool strictGap = false;
};

inline constexpr double kStrictGapChars = 3.0;

// One line per event, "t=12.3456 RX 017E0119A19A 126/25 Login".
class Trace {
public:
    Trace() = default;
    Trace(FILE *file, bool toStderr) : file_(file), stderr_(toStderr) {}
    void Line(double t, const std::string &text);
    bool On() const { return file_ || stderr_; }
    // The most recent lines, kept for the control socket and the tests.
    const std::deque<std::string> &recent() const { return recent_; }

private:
    FILE *file_ = nullptr;
    bool stderr_ = false;
    std::deque<std::string> recent_;
};

std::string HexText(std::span<const uint8_t> bytes);
// "126/25 Login", "3 read registers", ...
std::string RequestName(std::span<const uint8_t> frame);

// Total length of the request whose first bytes are given: 0 when more
// bytes are needed to tell, -1 for a function without a length rule.
int RequestLength(std::span<const uint8_t> bytes);

class Station {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    Station(Controller &controller, FaultEngine &faults, Trace &trace, LineTiming timing);

    void SetBaud(int baud) { baud_ = baud > 0 ? baud : 9600; }
    int baud() const { return timing_.fixedBaud > 0 ? timing_.fixedBaud : baud_; }
    double CharTime() const { return static_cast<double>(timing_.bitsPerChar) / baud(); }

    void Receive(double now, std::span<const uint8_t> bytes);
    // Ends a request that stopped short (or one of unknown length) after the
    // line has been silent long enough.
    void Advance(double now);
    double NextDeadline() const;
    // The reply bytes whose time has come.
    std::vector<uint8_t> TakeDue(double now);
    bool Sending() const { return !out_.empty(); }

    // Arms a rule (state faults act at once); returns its description.
    std::string ArmFault(const std::string &text, double now);
    void ClearFaults();

    const LineTiming &timing() const { return timing_; }

private:
    void Process(std::span<const uint8_t> frame, double firstByte, double now);
    void Emit(Bytes reply, double ready, const std::vector<const FaultRule *> &fired,
              bool afterReset, const std::string &name, double now);
    void Discard(double now, const std::string &reason);
    void TraceEffects(double now, bool wasRunning, int applies, int clears);
    // Keeps the controller's reply to a request of this kind; with a stale
    // rule fired, returns the reply to the last request of another kind.
    Bytes Remember(const RequestKey &key, Bytes reply, const std::vector<const FaultRule *> &fired);
    double Silence() const;
    bool InsideTheGap(double firstByte) const;

    Controller &controller_;
    FaultEngine &faults_;
    Trace &trace_;
    LineTiming timing_;
    int baud_ = 9600;
    Bytes rx_;
    double rxFirst_ = 0, rxLast_ = 0;
    struct Due {
        double at;
        uint8_t byte;
    };
    std::deque<Due> out_;
    double txEnd_ = 0;
    double resetUntil_ = -1;
    // The last reply to each kind of request (function << 8 | sub-function),
    // the latest last.
    std::vector<std::pair<int, Bytes>> replies_;
};

} // namespace ksim
