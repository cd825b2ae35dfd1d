// Values of a .STA or a .EXT read and changed in place, one record at a time,
// for an editor that writes every committed value at once.  A read past the
// end of the file gives zero; a write past the end makes the file grow, the
// records in between reading zero.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "state/extended_file.h"

namespace state {

// The 2-byte words of a state file, low byte first.
class StateRecords {
public:
    StateRecords(plat::FileSystem &fs, std::string_view name, plat::Create create);
    uint16_t Read(long record);
    void Write(long record, uint16_t word);
    int64_t LengthBytes() const { return file_->LengthBytes(); }
    void Close() { file_->Close(); }
    long bytesWritten = 0;

private:
    std::unique_ptr<plat::RecordFile> file_;
};

// The registers of an extended register file, high byte first.  A write
// changes one register: its record is read, changed and written back.
class ExtendedRecords {
public:
    ExtendedRecords(plat::FileSystem &fs, std::string_view name, plat::Create create);
    uint16_t Read(ExtendedAddress at);
    void Write(ExtendedAddress at, uint16_t value);
    void Close() { file_->Close(); }
    long bytesWritten = 0;

private:
    std::unique_ptr<plat::RecordFile> file_;
};

} // namespace state
