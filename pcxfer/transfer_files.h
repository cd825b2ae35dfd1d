// The files PCXFER moves between the disk and the controller, as byte images:
// the state table (.STA), the message blocks (.ASC), the configuration words
// (.CFG), the extended registers (.EXT), and the ladder nodes as the controller
// holds them.  Every codec names its byte order explicitly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "link/frame.h"
#include "state/extended_file.h"
#include "state/state_file.h"
#include "state/word_records.h"

namespace pcxfer {

// The state table and extended register codecs are shared with the state
// table editor; PCXFER names them as its own.
using state::ByteOrder;
using state::Bytes;
using state::DecodeStateFile;
using state::DecodeWords;
using state::EncodeExtendedFile;
using state::EncodeExtendedRecord;
using state::EncodeStateFile;
using state::EncodeWords;
using state::ExtendedRecordRegisters;
using state::GetDiscrete;
using state::kExtendedRecordBytes;
using state::kRegistersPerRecord;
using state::ReferenceQuantities;
using state::SetDiscrete;
using state::StateFile;
using state::Words;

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

} // namespace pcxfer
