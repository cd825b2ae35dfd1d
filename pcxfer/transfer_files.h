// The files PCXFER moves between the disk and the controller, as byte images:
// the state table (.STA), the configuration words (.CFG), the extended
// registers (.EXT), and the ladder nodes as the controller holds them.  Every
// codec names its byte order explicitly.  The message file (.ASC) has its
// codec in message/.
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

} // namespace pcxfer
