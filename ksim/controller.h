// The controller: its memory, its run state and the answer to every request
// of the programming port.  Requests arrive as whole frames without their
// check value; replies leave the same way (the port adds the check value).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ksim/memory.h"
#include "ksim/scan.h"

namespace ksim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFnReadRegisters = 3;
constexpr uint8_t kFnProgramOnline = 13;
constexpr uint8_t kFnPoll = 14;
constexpr uint8_t kFnWriteRegisters = 16;
constexpr uint8_t kFnReadExtended = 20;
constexpr uint8_t kFnWriteExtended = 21;
constexpr uint8_t kFnProgram = 126;

// Exception codes in byte 2 of an exception reply.
constexpr uint8_t kExcBusy = 5;
constexpr uint8_t kExcNak = 7;

// Codes latched for the poll after a refused programming request.
enum ErrorCode : uint8_t {
    kErrLogicFull = 1,
    kErrAddress = 2,
    kErrMessagesFull = 3,
    kErrProtected = 4,
    kErrBadNode = 5,
    kErrCoilUsed = 6,
    kErrMalformed = 7,
    kErrMessageNumber = 8,
    kErrDim = 9,
    kErrNotLoggedIn = 10,
};

enum class ExceptionStyle { Fixed141, Plus128 };
enum class Profile { Immediate, Realistic };

struct ControllerOptions {
    uint8_t station = 1;
    ExceptionStyle exceptions = ExceptionStyle::Fixed141;
    Profile profile = Profile::Immediate;
    int deferredPolls = 1; // busy polls before a deferred reply (realistic profile)
    double scanPeriod = 0.010;
    bool virtualClock = false; // scans only when told to, on the controller's own clock
};

// One standard or loadable function descriptor as sub-function 42 sends it:
// n, the pairs, op code, spare, length high and low, then the 4-byte name.
struct Descriptor {
    Bytes definition;
    std::string name;
};

struct RunState {
    bool running = false;
    bool portStop = true;
    bool dim = false;
    bool batteryBad = false;
    bool memoryProtect = false;
    bool configDirty = false;
    uint16_t errors = 0; // word 105, bits 0-12
};

class Controller {
public:
    explicit Controller(ControllerOptions options);

    // A fresh controller: all memory 0 (blank) or this configuration table.
    void PowerUpBlank();
    void LoadConfiguration(std::span<const uint16_t> table);
    void SetStandardDescriptors(std::vector<Descriptor> standard);

    struct Reply {
        Bytes bytes;             // empty: no reply
        bool afterReset = false; // a Start under 126: answered after the reset time
    };
    // The reply to one request (station already checked).
    Reply Handle(std::span<const uint8_t> request);

    // Fault actions.
    Bytes Refuse(std::span<const uint8_t> request, uint8_t code); // NAK, code latched
    // An exception reply with this code to the request's own function.
    Bytes ExceptionTo(std::span<const uint8_t> request, uint8_t code) const {
        return Exception(ProgrammingExceptionFn(request[1]), code);
    }
    Bytes Defer(Bytes finalReply, int busyPolls); // -1: busy for ever
    void ForceStatus(int word, uint16_t bits);
    void SetBattery(bool bad) { state_.batteryBad = bad; }
    void SetMemoryProtect(bool on) { state_.memoryProtect = on; }
    // Ends what armed faults left behind: forced status bits, battery,
    // memory protect and a deferred reply still waiting for its polls.
    void ClearFaultEffects();

    // Reads and writes as the state RAM and page 0 hold them (status overlays
    // included), for the control socket and the listings.
    uint16_t ReadWord(int page, int address);
    void WriteWord(int page, int address, uint16_t value);

    // The power cycle after a restart from the saved image.
    void RestoreAfterPowerCycle();
    void ClearLogic();
    void ClearMessages();
    void MarkLogicWritten() { eolKnown_ = false; }
    void RunLogicChecks();
    int EndOfLogic();

    // One scan of the logic while running, at this time of the monotonic
    // clock.  RunScans advances the virtual clock by a scan period before
    // each of its scans; AdvanceClock moves it without scanning.
    void Scan(double now);
    void RunScans(int n);
    void AdvanceClock(double seconds) { clock_ += seconds; }
    double clock() const { return clock_; }
    // The power flow of a network as the last scan left it (zeros while
    // stopped); false for a network the logic does not hold.
    bool Flow(int network, FlowEdges &edges);

    Memory &memory() { return mem_; }
    const Memory &memory() const { return mem_; }
    const Layout &layout() const { return layout_; }
    RunState &state() { return state_; }
    const RunState &state() const { return state_; }
    bool loggedIn() const { return loggedIn_; }
    uint8_t latchedError() const { return lastError_; }
    const ControllerOptions &options() const { return options_; }
    // Set whenever memory or state changed: the image is then due to be saved.
    bool TakeChanged();
    // How often a configuration was applied and the logic cleared (for the trace).
    int applies() const { return applies_; }
    int logicClears() const { return logicClears_; }
    void MarkChanged() { changed_ = true; }
    // Re-derives the layout from page 0 (used after loading an image).
    void AdoptLayout() {
        layout_ = DeriveLayout(mem_.page0);
        eolKnown_ = false;
    }

private:
    struct Request;
    using Handler = Bytes (Controller::*)(const Request &);
    struct SubFunction {
        Handler handler = nullptr;
        bool needsLogin = false;
        bool defers = false; // deferred under the realistic profile
        bool edits = false;  // changes logic, state or messages: refused under memory protect
    };

    Bytes HandleProgramming(std::span<const uint8_t> request, bool &afterReset);
    Bytes Poll();
    Bytes ReadHoldingRegisters(std::span<const uint8_t> r);
    Bytes WriteHoldingRegisters(std::span<const uint8_t> r);
    Bytes ReadExtended(std::span<const uint8_t> r);
    Bytes WriteExtended(std::span<const uint8_t> r);

    Bytes Stop(const Request &r);
    Bytes Start(const Request &r);
    Bytes ReadWords(const Request &r);
    Bytes WriteWords(const Request &r);
    Bytes ReadLogic(const Request &r);
    Bytes WriteLogic(const Request &r);
    Bytes Login(const Request &r);
    Bytes Logout(const Request &r);
    Bytes ReadDescriptor(const Request &r);
    Bytes ClearLogicCommand(const Request &r);
    Bytes PrepareConfiguration(const Request &r);
    Bytes ApplyConfiguration(const Request &r);
    Bytes ClearAsciiCommand(const Request &r);

    // On-line logic edits (online.cpp).
    Bytes InsertNodes(const Request &r);
    Bytes DeleteNodes(const Request &r);
    Bytes InsertElement(const Request &r);
    Bytes DeleteElement(const Request &r);
    Bytes ReplaceCoil(const Request &r);
    Bytes InsertCoil(const Request &r);
    Bytes DeleteCoil(const Request &r);
    Bytes ReplaceElement(const Request &r);
    struct Edit;
    uint8_t CheckColumnEdit(const Request &r, size_t first, size_t second, Edit &e);
    uint8_t ShiftUp(int at, int n);
    void ShiftDown(int at, int n);
    void ReleaseCoils(int at, int n);
    bool CoilTaken(int v) const;
    void TakeCoil(int v, bool taken);
    void LogicEdited();

    // Queries, forcing and messages (queries.cpp).
    struct NetworkSpan {
        int start, end, segment;
    };
    std::vector<NetworkSpan> Networks();
    Bytes LocateNetwork(const Request &r);
    Bytes SegmentEnd(const Request &r);
    Bytes SearchNode(const Request &r);
    Bytes SearchReference(const Request &r);
    Bytes Found(const Request &r, int from, int at);
    Bytes Discrete(const Request &r);
    Bytes MessageFrame(const Request &r);
    Bytes DeleteMessage(const Request &r);
    Bytes PowerFlow(const Request &r);
    int MessageLength(uint16_t pointer) const;
    void RemoveMessage(int m);
    std::pair<int, int> MessageAreaUse() const;
    void UpdateMessageWords();

    Bytes Ok(const Request &r, std::span<const uint8_t> payload);
    Bytes Nak(const Request &r, uint8_t code);
    Bytes Exception(uint8_t fn, uint8_t code) const;
    uint8_t ProgrammingExceptionFn(uint8_t fn) const;
    void Apply();
    std::vector<Descriptor> Descriptors() const;
    bool WordRange(int page, int high, int low, int count, int &first) const;
    uint16_t ReadPage0(int address);
    void WritePage0(int address, uint16_t value);

    ControllerOptions options_;
    Memory mem_;
    Layout layout_;
    RunState state_;
    bool loggedIn_ = false;
    uint8_t lastError_ = 0;
    uint16_t forced101_ = 0, forced105_ = 0;
    struct Pending {
        Bytes reply;
        int busyPolls; // -1: for ever
    };
    std::optional<Pending> pending_;
    struct Collecting {
        int number;
        std::vector<uint16_t> words;
    };
    std::optional<Collecting> collecting_; // message frames received so far
    std::vector<Descriptor> standard_;
    std::array<SubFunction, 256> subs_{};
    bool changed_ = false;
    int applies_ = 0, logicClears_ = 0;
    bool eolKnown_ = false;
    int eol_ = 0;
    Scanner scanner_;
    std::vector<uint16_t> scanBefore_;
    double clock_ = 0;
};

} // namespace ksim
