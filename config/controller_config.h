// The controller configuration held in memory while it is edited: model,
// memory, reference sizes and the state-RAM layout derived from them, ports,
// specials, the I/O map (traffic cop) in either style, the segment scheduler
// and the remote serial ports.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/model_table.h"

namespace config {

// State-RAM layout: coil and input bits from word 0, then the register words.
struct StateLayout {
    int s0 = 0, e0 = 0, s1 = 0, e1 = 0; // bit numbers
    int s3 = 0, e3 = 0, s4 = 0, e4 = 0; // register word addresses
};
inline constexpr int kStateRamLimit = 8191; // last word the 8K state RAM holds

// A controller serial port.  The port word: bits 0-3 baud index, bit 4 two
// stop bits, bits 5-6 parity index (ODD, EVEN, NONE, NONE), bit 7 RTU with 8
// data bits (clear: ASCII, 7 data bits).
struct Port {
    uint16_t word = 0xAE;
    int address = 1; // 1..247
    int delay = 1;   // 1..20
};
inline constexpr int kPortCount = 3; // the K12 family stores the first two

// The port word as the K16 family stores it, and back.
uint16_t ControllerPortWord(uint16_t portWord);
uint16_t PortWordFromController(uint16_t controllerWord);

struct AsciiPort {
    int baud = 0; // index into the 16 rates
    bool eightData = false;
    bool twoStop = false;
    int parity = 0; // 0..3
};
uint16_t AsciiPortWord(const AsciiPort &port);
AsciiPort AsciiPortFromWord(uint16_t word);

struct Specials {
    bool skips = false;
    int timerRegister = 0;  // 4xxxx number, 0 = none
    int clockRegisters = 0; // first of 7 registers, 0 = none (K16 family)
    int batteryCoil = 0;    // coil number, 0 = none
    bool channelsRemote = false;
    int asciiOutput = 0; // first of 32 registers, 0 = none (K16 family)
    int asciiInput = 0;  // register, 0 = none (K16B models)
    AsciiPort asciiPort;
};

// The specials a model's configuration table holds a word for; the others
// are neither taken nor written.  Skips, the timer register, the battery
// coil and channels 1-4 every model holds.
struct SpecialWords {
    bool clockRegisters, asciiOutput, asciiInput, asciiPort;
};
inline SpecialWords SpecialWordsOf(int model) {
    const bool k16 = !IsK12Family(model);
    return {k16, k16, IsK16B(model), k16};
}

// Channel-pair traffic cop word: bits 13-15 mode, bits 0-12 state-RAM word.
inline constexpr uint16_t kInhibited = 0x8000;
inline constexpr uint16_t kDiscreteWord = 0xA000;
inline constexpr uint16_t kRegisterBin = 0xC000;
inline constexpr uint16_t kRegisterBcd = 0xE000;
inline constexpr uint16_t kModeMask = 0xE000;
inline constexpr uint16_t kAddressMask = 0x1FFF;

struct TcopPosition {
    uint16_t input = kInhibited, output = kInhibited;
    int inputCount = 0, outputCount = 0; // points: 16 discrete, 1 register, 0 empty
};
inline constexpr int kChannelPairs = 16;
inline constexpr int kPositions = 16;
struct ChannelTrafficCop {
    std::array<std::array<TcopPosition, kPositions>, kChannelPairs> pairs{};
};

enum class CardMode { Bin, Bcd, DiscreteInput, DiscreteOutput };

// One rack slot of a drop; cardType 0 = empty.  Reference numbers count from
// 1 within their kind (coil 00017 is 17, register 40001 is 1).
struct Slot {
    int cardType = 0;
    int variant = 0;
    int inputBytes = 0, outputBytes = 0;
    CardMode mode = CardMode::Bin;
    int inputKind = 0; // 1 = 1xxxx, 3 = 3xxxx
    int inputRef = 0;
    int outputKind = 0; // 0 = 0xxxx, 4 = 4xxxx
    int outputRef = 0;
    bool Occupied() const { return cardType != 0; }
};
inline constexpr int kDrops = 32;
inline constexpr int kRacks = 5;
inline constexpr int kSlots = 11;
struct Drop {
    int timeout = 3;                                      // 0..999
    int portAddress = 0;                                  // 0..31
    std::array<std::array<Slot, kSlots>, kRacks> racks{}; // [rack-1][slot-1]
};
struct DropTrafficCop {
    std::array<Drop, kDrops> drops{};
};

enum class SolveMode { Null, Eol, Wdt, Continuous, Controlled };
// Control reference: bit 15 sense ON, bit 14 1xxxx input (else 0xxxx coil),
// bits 0-13 reference number.
struct SolveEntry {
    SolveMode mode = SolveMode::Null;
    int segment = 0;
    int input = 0, output = 0; // channel pairs
    uint16_t control = 0;
};
inline constexpr int kSolveEntries = 64;
inline constexpr int kK16SolveEntries = 33;
using SolveTable = std::array<SolveEntry, kSolveEntries>;

// Remote serial port word: bits 0-3 baud index, bit 4 keyboard port, bits
// 10-11 data-bit index (5..8), bits 12-13 parity index (NONE, ODD, NONE,
// EVEN), bit 15 two stop bits.
inline constexpr int kRemotePortWords = 33;
using RemotePortTable = std::array<uint16_t, kRemotePortWords>;

inline constexpr int kDxSlots = 16;
using DxSlotTable = std::array<int, kDxSlots>; // function index per slot, 0 = empty

struct ControllerConfig {
    int model = kK12M;
    int memory = 1;
    int extended = 1;
    int redundant = 1; // shown only
    int size0 = 256, size1 = 256, size3 = 16, size4 = 2048;
    int messages = 0;
    int asciiWords = 0;
    int segments = 0;
    int remotePorts = 0;
    int drops = 0, cards = 0;
    int wdt = 0, iolTimeout = 0; // shown only
    std::array<Port, kPortCount> ports{};
    Specials specials;
    ChannelTrafficCop channelCop;
    DropTrafficCop dropCop;
    SolveTable solveTable{};
    RemotePortTable remotePortWords{};
    DxSlotTable dxSlots{1, 2};
    std::string oldFileName;
    StateLayout layout = ComputeLayout(256, 256, 16, 2048);

    static StateLayout ComputeLayout(int size0, int size1, int size3, int size4);
};

inline TrafficCopStyle StyleOf(const ControllerConfig &c) {
    return ModelRow(c.model).style;
}

// Derives the state-RAM layout from the four sizes.
void RecomputeLayout(ControllerConfig &c);

// Empties the traffic cop of one style.
void ResetTrafficCop(ControllerConfig &c, TrafficCopStyle style);

// The default rule of the segment scheduler: one CONTINUOUS entry per
// segment, then EOL, then NULL.
void ApplyDefaultSolveRule(ControllerConfig &c);

// Highest number of segments the model takes.
inline int MaxSegments(int model) {
    return IsK12Family(model) ? 16 : 32;
}

// Sets the number of segments (drops follow) and rebuilds the scheduler.
void SetSegments(ControllerConfig &c, int segments);

// Chooses a model: the memory row is fitted to it and the K12 family caps the
// segments.  Returns false when the compatibility check fails, in which case
// memory and extended are back at row 1.
bool SelectModel(ControllerConfig &c, int model);

// Runs the fit and compatibility check after a memory or extended change.
bool CheckMemory(ControllerConfig &c);

// "TCOP TOTAL": the words reserved for the drop-style traffic cop block.
inline int DropBlockReserve(const ControllerConfig &c) {
    return 6 * c.cards + 5 * c.drops + 4;
}

} // namespace config
