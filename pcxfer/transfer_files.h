// The files PCXFER moves between the disk and the controller, as byte images:
// the state table (.STA), the message blocks (.ASC), the configuration words
// (.CFG), the extended registers (.EXT), and the ladder nodes as the controller
// holds them.  Every codec names its byte order explicitly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/frame.h"

namespace pcxfer {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Order of the two bytes of a word inside a 2-byte file record.
enum class ByteOrder { LowFirst, HighFirst };

Bytes EncodeWords(std::span<const uint16_t> words, ByteOrder order);
// A trailing odd byte is not a word and is dropped.
Words DecodeWords(std::span<const uint8_t> bytes, ByteOrder order);

// ---------------------------------------------------------------------------
// Ladder nodes.  On the link a column record travels with the top bits of its
// 13-bit mask in the code byte: codes 0-3 are all columns.  In the program file
// the column is code 0 with the whole mask in its value.

using plclink::LinkNode; // one logic node as the controller holds it

struct FileNode { // the node code and value of a program file record
    uint8_t code = 0;
    uint16_t value = 0;
};

inline constexpr uint8_t kCodeColumn = 0;
inline constexpr uint8_t kCodeNetworkStart = 4;
inline constexpr uint8_t kCodeEndOfLogic = 5; // value 0 end of logic, 1 end of segment

FileNode FoldNode(LinkNode n);
LinkNode UnfoldNode(FileNode n);
// The end-of-logic node that ends the controller's logic (low value byte 0).
bool IsEndOfLogic(LinkNode n);

// ---------------------------------------------------------------------------
// State table (.STA): 2-byte records, low byte first.  Records 1-4 hold the
// four quantities; the tables follow in a fixed order, their sizes derived from
// those quantities.  A file may end with further zero words after them.

struct ReferenceQuantities {
    uint16_t q0 = 0; // 0xxxx coils
    uint16_t q1 = 0; // 1xxxx inputs
    uint16_t q3 = 0; // 3xxxx input registers
    uint16_t q4 = 0; // 4xxxx holding registers

    int DiscreteWords0() const { return q0 / 16; }
    int DiscreteWords1() const { return q1 / 16; }
    // One bit per holding register, the last word partly used.
    int HoldingBitWords() const { return BitWordsFor(q4); }
    static int BitWordsFor(int bits) { return bits / 16 + (bits % 16 != 0 ? 1 : 0); }
    // Words of all eight tables together.
    int TableWords() const;
};

struct StateFile {
    ReferenceQuantities quantities;
    Words coils;            // Q0 div 16 words
    Words inputs;           // Q1 div 16
    Words inputRegisters;   // Q3
    Words holdingRegisters; // Q4
    Words coilDisables;     // Q0 div 16
    Words inputDisables;    // Q1 div 16
    Words holdingBitsA;     // B4
    Words holdingBitsB;     // B4

    // A state file of the given quantities with every table zero.
    static StateFile Empty(ReferenceQuantities q);
    // The eight tables in file order.
    std::vector<Words *> Tables();
    std::vector<const Words *> Tables() const;
};

// Tables shorter than the quantities say are written padded with zeros.
Bytes EncodeStateFile(const StateFile &file);
// nullopt when the file is shorter than its header and tables announce.
std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes);

// Discrete n (from 1) of a bit table: word (n-1) div 16, bit 15 - (n-1) mod 16,
// the first discrete of a word being its most significant bit.
bool GetDiscrete(const Words &table, int n);
void SetDiscrete(Words &table, int n, bool on);

// ---------------------------------------------------------------------------
// Message blocks (.ASC): 2-byte records, high byte first.  A block is word 0
// = 0x80 high, its length L in words low; word 1 the message number; words 2
// to L-1 the message body as the controller holds it.

inline constexpr uint8_t kBlockMark = 0x80;

struct AsciiBlock {
    int firstRecord = 0; // from 1
    int length = 0;      // L, header included
    uint16_t number = 0; // the message number
    Words words;         // all L words as the file holds them
};

enum class AsciiScan {
    Ok,       // the whole file, or up to a record that does not start a block
    BadBlock, // a length below 3, a message number below 1, or a block past the end
};

struct AsciiBlocks {
    std::vector<AsciiBlock> blocks;
    AsciiScan scan = AsciiScan::Ok;
};

// Blocks in file order; stops at the first record that does not start a block
// (the end of the messages) or at a malformed block.
AsciiBlocks ScanAsciiBlocks(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------
// Extended registers (.EXT): 20-byte records of ten registers, high byte first;
// the last record is filled up with spaces.

inline constexpr int kExtendedRecordBytes = 20;
inline constexpr int kRegistersPerRecord = 10;

Bytes EncodeExtendedRecord(std::span<const uint16_t> registers); // 1 to 10 registers
Bytes EncodeExtendedFile(std::span<const uint16_t> registers);
// The first `count` registers of record r (from 1) of the file image.
Words ExtendedRecordRegisters(std::span<const uint8_t> file, int record, int count);

} // namespace pcxfer
