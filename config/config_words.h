// The words of the controller's fixed configuration table (words 0-175 of
// the configuration area), named once for the whole suite: the configuration
// file's codec, the transfers and the on-line module read and write them by
// these names.  Where the two families use a word differently it has a name
// for each.  Words 0-47 and those neither named here nor listed by number in
// kConstantWords are 0 in every file.
#pragma once

#include <array>
#include <cstdint>

namespace config::word {

// Model.
inline constexpr int kModel = 48;      // model code word
inline constexpr int kOptions = 96;    // bit 15 skips enabled, the model's low bits
inline constexpr int kModelWord = 107; // model word of the file; running: end-of-logic pointer
inline constexpr int kEndOfLogic = 107;
inline constexpr int kModelCheck = 111; // second model word
inline constexpr int kModelFlag = 110;  // set to 2 by a ladder download on an R model

// Reference quantities and the state tables.  A table word is 0x8000 OR the
// state RAM word where the table starts.
inline constexpr int kCoilCount = 53;
inline constexpr int kCoilTable = 54;
inline constexpr int kCoilHistory = 55;
inline constexpr int kCoilDisables = 56;
inline constexpr int kBatteryCoil = 57;
inline constexpr int kInputCount = 58;
inline constexpr int kInputTable = 59;
inline constexpr int kInputHistory = 60;
inline constexpr int kInputDisables = 61;
inline constexpr int kInputRegisterCount = 62;
inline constexpr int kInputRegisterTable = 63;
inline constexpr int kHoldingRegisterCount = 64;
inline constexpr int kHoldingRegisterTable = 65;
inline constexpr int kHoldingBitsA = 66;
inline constexpr int kHoldingBitsB = 67;
inline constexpr int kCoilHistoryAt = 68;    // word 55 without its mark
inline constexpr int kCoilDisablesAt = 69;   // word 56 without its mark
inline constexpr int kStateEnd = 81;         // first state word behind the holding registers
inline constexpr int kStateBase = 82;        // 0x8000 OR 0
inline constexpr int kDiscreteWords = 83;    // D0 + D1
inline constexpr int kCoilDisablesMark = 84; // word 56 again

// The file and the areas behind it.
inline constexpr int kFileWords = 72;     // words in the file
inline constexpr int kFileWordsHigh = 73; // 0
inline constexpr int kLogicSize = 74;     // free user-logic words
inline constexpr int kLogicStart = 75;
inline constexpr int kCoilUsageLength = 76; // D0
inline constexpr int kCoilUsage = 77;       // the coil usage table, D0 words
inline constexpr int kCoilUsageLengthCopy = 95;

// ASCII messages.
inline constexpr int kMessageSlots = 78;
inline constexpr int kMessageTable = 79;     // 0 without messages
inline constexpr int kMessageAreaSize = 145; // words of message text
inline constexpr int kMessageArea = 146;     // 0 without message text
inline constexpr int kLastMessageWord = 158; // word 146 - 1 in the file; running: last text word
inline constexpr int kHighestMessage = 159;

// Traffic cop, segments and the segment scheduler.
inline constexpr int kTrafficCop = 89;        // channel pair: input table; drop style: the block
inline constexpr int kTrafficCopSecond = 90;  // channel pair: output table; drop style: reserve
inline constexpr int kTrafficCopEntries = 91; // channel pair: 16 x segments; drop style: an area
inline constexpr int kSolveTable = 93;
inline constexpr int kSolveLength = 94;
inline constexpr int kSegments = 106;

// Loadable functions.
inline constexpr int kFunctionCount = 98; // low byte: DX functions

// Memory.
inline constexpr int kMemorySize = 99; // memory row, 16 for 64k
inline constexpr int kMemoryClass = 100;
inline constexpr int kStatus = 101; // file: memory word; running: the first status word
inline constexpr int kStatus3 = 103;
inline constexpr int kStatus5 = 105;       // running: bit 14 dim awareness
inline constexpr int kExtendedFiles = 171; // extended memory: (E + 9999) div 10000
inline constexpr int kExtendedRest = 172;  // (E + 9999) mod 10000
inline constexpr int kMemoryHigh = 174;    // 0x5555 for 64k
inline constexpr int kMemoryOption = 175;
// Two words before the extended memory words, 0 in the file.
inline constexpr int kBeforeExtended = 169;

// Areas of the controller's own behind the file.  K12 family: four areas
// from word 113 on; the others: drop-style or channel-pair areas.
inline constexpr int kK12StateCopyLength = 112; // word 81
inline constexpr int kK12StateCopy = 113;
inline constexpr int kK12DiscreteLengthA = 114; // D0 + D1
inline constexpr int kK12DiscreteAreaB = 115;
inline constexpr int kK12DiscreteLengthB = 116;
inline constexpr int kK12DiscreteAreaA = 117;
inline constexpr int kK12RegisterBitsLength = 118; // 2 x R4
inline constexpr int kK12RegisterBits = 119;
inline constexpr int kDropPortArea = 50; // drop style
inline constexpr int kDropArea = 51;     // drop style: word 77 + word 76
inline constexpr int kDropArea2 = 70;    // drop style: word 51 + 0x80
inline constexpr int kArea118 = 118;     // K16 family
inline constexpr int kArea120 = 120;
inline constexpr int kArea121 = 121;
inline constexpr int kArea122 = 122;

// Specials.
inline constexpr int kTimerRegister = 157; // 0x8000 OR the register's state word
inline constexpr int kAsciiPort = 115;     // K16 family
inline constexpr int kClockRegisters = 116;
inline constexpr int kAsciiOutput = 117;
inline constexpr int kAsciiInput = 119; // K16B models
inline constexpr int kK12ChannelsRemote = 140;
inline constexpr int kK16ChannelsRemote = 125;

// Ports.  K12 family: two ports with their delays in 123 and 125.  K16
// family: three ports of four words from 129 on.
inline constexpr int kK12Port1Delay = 123;
inline constexpr int kK16Word123 = 123; // 0
inline constexpr int kK12Port2Delay = 125;
inline constexpr int kRemotePorts = 124;
inline constexpr int kRemoteTable = 126;
inline constexpr int kRemoteTable2 = 127; // the second table, all zero
inline constexpr int kPortHeader = 128;   // 0x100
inline constexpr int kK12Port1Address = 129;
inline constexpr int kK12Port1Word = 130;
inline constexpr int kK12Port2Address = 131;
inline constexpr int kK12Port2Word = 132;
inline constexpr int kK12PortBufferA = 133; // two words: 10, 0xB500
inline constexpr int kK12PortBufferB = 135; // two words: 0x100, 0xB600
inline constexpr int kK16Ports = 129;
inline constexpr int kK16PortWords = 4;  // address, port word, buffer, delay
inline constexpr int kPortMode = 141;    // 1 (K12 family) or 10
inline constexpr int kFamilyMark1 = 142; // 2, 2 (K12 family) or 1, 1
inline constexpr int kFamilyMark2 = 143;

// Words that hold the same value in every configuration.  Their meaning
// lies with the controller; those without a name of their own are given by
// number here and nowhere else.
struct FixedWord {
    int word;
    uint16_t value;
};
inline constexpr std::array<FixedWord, 9> kConstantWords{{{52, 15},
                                                          {80, 15},
                                                          {108, 4},
                                                          {71, 0x1400},
                                                          {kStateBase, 0x8000},
                                                          {kStatus3, 0x8000},
                                                          {kStatus5, 0x8000},
                                                          {144, 0x8000},
                                                          {kPortHeader, 0x100}}};

} // namespace config::word
