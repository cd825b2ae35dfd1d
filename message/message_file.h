// The message file (.ASC): 2-byte records numbered from 1, each one message
// word with its code byte first.  The messages stand one after another in
// ascending number; the record after the last one has a code byte of 0 (the
// end mark) and the records after it are free (two zero bytes).  A file may
// also simply end after its last message.
//
// A place where a message should start but whose record is neither a header
// nor the end mark, a header whose length is below 3 or runs past the end of
// the file, or a message number of 0, makes the file unreadable from there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "message/words.h"

namespace plat {
class FileSystem;
class RecordFile;
} // namespace plat

namespace message {

using Bytes = std::vector<uint8_t>;

inline constexpr int kRecordBytes = 2;
// Records are moved in blocks of at most this many.
inline constexpr int kMoveBlock = 99;

// ---------------------------------------------------------------------------
// The whole file as a byte image, message by message.

struct MessageBlock {
    int64_t firstRecord = 0; // from 1
    int length = 0;          // words, header included
    uint16_t number = 0;
    Words words; // all of the message's words
};

enum class ScanEnd {
    EndMark,     // a record with code byte 0
    EndOfFile,   // the file ends after the last message
    NotAMessage, // a record that is neither a header nor the end mark
    BadBlock,    // a header of a length below 3 or past the end, or number 0
};

struct MessageScan {
    std::vector<MessageBlock> blocks;
    ScanEnd end = ScanEnd::EndOfFile;
    int64_t endRecord = 1; // the record where the scan stopped
};

MessageScan ScanMessages(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------
// The records of a message file, read and written in runs.

class RecordStore {
public:
    virtual ~RecordStore() = default;
    virtual int64_t Records() = 0; // whole records
    // Records from `first` on, out.size() / 2 of them; past the end they read zero.
    virtual void Read(int64_t first, std::span<uint8_t> out) = 0;
    // Past the end the file grows.
    virtual void Write(int64_t first, std::span<const uint8_t> bytes) = 0;
};

class MemoryRecords : public RecordStore {
public:
    MemoryRecords() = default;
    explicit MemoryRecords(Bytes bytes) : bytes_(std::move(bytes)) {}
    int64_t Records() override { return static_cast<int64_t>(bytes_.size() / kRecordBytes); }
    void Read(int64_t first, std::span<uint8_t> out) override;
    void Write(int64_t first, std::span<const uint8_t> bytes) override;
    const Bytes &bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A record file of the platform, opened with a record length of 2.
class FileRecords : public RecordStore {
public:
    explicit FileRecords(plat::RecordFile &file) : file_(file) {}
    int64_t Records() override;
    void Read(int64_t first, std::span<uint8_t> out) override;
    void Write(int64_t first, std::span<const uint8_t> bytes) override;

private:
    plat::RecordFile &file_;
};

// ---------------------------------------------------------------------------
// Lookups and changes in place.

enum class FileStatus { Ok, NotFound, BadFileTerm };

struct Place {
    enum Kind { Found, Before, EndMark, EndOfFile, Unreadable } kind = EndOfFile;
    int64_t record = 1; // where the message is, or where it would go
    int length = 0;     // Found: the stored message's length
};

class MessageFile {
public:
    explicit MessageFile(RecordStore &records) : records_(records) {}

    // Looks message `number` up from record 1.
    Place Find(int number);
    // The stored message of a Found place.
    Words ReadMessage(const Place &at);
    // Writes the message under `number` at the place Find gave for it,
    // replacing a message found there; word 1 becomes the number.  Nothing is
    // changed when the rest of the file is not readable (BadFileTerm).
    FileStatus Write(const Place &at, uint16_t number, std::span<const uint16_t> message);
    // Removes the messages from..to (one when equal); both must exist.
    FileStatus Delete(int from, int to);
    // Copies the messages in order into `out` from record 1, calling
    // progress with the count so far after each one.  BadFileTerm (and
    // nothing promised of `out`) when the file is not readable to its end.
    FileStatus CopyTo(RecordStore &out, const std::function<void(int)> &progress);

private:
    uint16_t WordAt(int64_t record);
    int64_t Records();
    // Whether a message starts at `record` (header, length, number).
    std::optional<int> MessageLengthAt(int64_t record);
    // The end mark's record (or Records() + 1) after the messages from
    // `from` on; nothing when a record on the way starts no message.
    std::optional<int64_t> EndOfMessages(int64_t from);
    // Moves the records from `from` up to and with the end mark to `to`.
    FileStatus Move(int64_t from, int64_t to);
    void WriteRecords(int64_t first, std::span<const uint8_t> bytes);

    RecordStore &records_;
    // Read-ahead of the records, so that a lookup is not one read per header.
    Bytes window_;
    int64_t windowFirst_ = 0;
    int64_t recordCount_ = -1; // known length in records; -1 after a write
};

// Opens the named message file (created when missing if asked) for one
// operation; nothing when it does not exist and is not to be created.
std::unique_ptr<plat::RecordFile> OpenMessageFile(plat::FileSystem &files, std::string_view name,
                                                  bool create);

} // namespace message
