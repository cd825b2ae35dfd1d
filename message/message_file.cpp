/*
 * Treats a message file as a chain of blocks in which each header's length leads to the next
 * header. ScanMessages splits a whole byte image, while MessageFile works on a RecordStore: Find
 * walks the chain from record 1 and gives a Place for Write, and Delete finds its own places.
 * Changes of size go through Move, which walks to the chain's end before it writes anything.
 * Lookups share a read-ahead window and a known length; WriteRecords drops both, so changes to the
 * store go through it.
 */
#include "message/message_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"

namespace message {

namespace {

// Records read ahead at a time during lookups.
constexpr int64_t kWindowRecords = 4096;

std::size_t Offset(int64_t record) {
    return static_cast<std::size_t>(record - 1) * kRecordBytes;
}

} // namespace

MessageScan ScanMessages(std::span<const uint8_t> bytes) {
    const Words words = FromBytes(bytes);
    MessageScan out;
    std::size_t r = 0;
    for (;;) {
        out.endRecord = static_cast<int64_t>(r) + 1;
        if (r >= words.size()) {
            out.end = ScanEnd::EndOfFile;
            break;
        }
        const int c = CodeOf(words[r]), length = OperandOf(words[r]);
        if (c == 0) {
            out.end = ScanEnd::EndMark;
            break;
        }
        if (c != kHeaderCode) {
            out.end = ScanEnd::NotAMessage;
            break;
        }
        // The tests run in this order so that words[r + 1] is read only once the block is known to
        // lie within the image. With 10 words and r = 8, a length of 3 is refused since 11 > 10.
        if (length < 3 || r + length > words.size() || words[r + 1] < 1) {
            out.end = ScanEnd::BadBlock;
            break;
        }
        MessageBlock b;
        b.firstRecord = static_cast<int64_t>(r) + 1;
        b.length = length;
        b.number = words[r + 1];
        b.words.assign(words.begin() + static_cast<std::ptrdiff_t>(r),
                       words.begin() + static_cast<std::ptrdiff_t>(r + length));
        out.blocks.push_back(std::move(b));
        r += length;
    }
    return out;
}

// ----------------------------------------------------------------- stores

void MemoryRecords::Read(int64_t first, std::span<uint8_t> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    const std::size_t at = Offset(first);
    if (first < 1 || at >= bytes_.size()) return;
    const std::size_t n = std::min(out.size(), bytes_.size() - at);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
}

void MemoryRecords::Write(int64_t first, std::span<const uint8_t> bytes) {
    if (first < 1) throw plat::IoError(plat::kBadRecordNumber, "write record", "messages");
    const std::size_t at = Offset(first);
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
}

int64_t FileRecords::Records() {
    return file_.RecordCount();
}

void FileRecords::Read(int64_t first, std::span<uint8_t> out) {
    file_.ReadRecords(first, out);
}

void FileRecords::Write(int64_t first, std::span<const uint8_t> bytes) {
    file_.WriteRecords(first, bytes);
}

std::unique_ptr<plat::RecordFile> OpenMessageFile(plat::FileSystem &files, std::string_view name,
                                                  bool create) {
    if (!create && !files.Exists(name)) return nullptr;
    return files.OpenRecords(name, kRecordBytes,
                             create ? plat::Create::IfMissing : plat::Create::Never);
}

// ------------------------------------------------------------ message file

uint16_t MessageFile::WordAt(int64_t record) {
    // The window starts at the record asked for, so a forward walk refills it about once in 4096
    // records, and a step back before it loads it again. With windowFirst_ 8, record 10 is the
    // window's third record, at byte 4.
    if (window_.empty() || record < windowFirst_ ||
        record >= windowFirst_ + static_cast<int64_t>(window_.size() / kRecordBytes)) {
        window_.assign(kWindowRecords * kRecordBytes, 0);
        windowFirst_ = record;
        records_.Read(record, window_);
    }
    const std::size_t at = Offset(record - windowFirst_ + 1);
    return MakeWord(window_[at], window_[at + 1]);
}

int64_t MessageFile::Records() {
    if (recordCount_ < 0) recordCount_ = records_.Records();
    return recordCount_;
}

// The read-ahead and the length are dropped before the write, so that a write that throws leaves
// nothing stale behind.
void MessageFile::WriteRecords(int64_t first, std::span<const uint8_t> bytes) {
    window_.clear();
    recordCount_ = -1;
    records_.Write(first, bytes);
}

std::optional<int> MessageFile::MessageLengthAt(int64_t record) {
    const uint16_t header = WordAt(record);
    const int length = OperandOf(header);
    if (CodeOf(header) != kHeaderCode || length < 3) return std::nullopt;
    if (record + length - 1 > Records() || WordAt(record + 1) < 1) return std::nullopt;
    return length;
}

// Ascending order lets the search stop at the first higher number. With messages 10 and 20 stored,
// 15 gives Before at the record of 20, and 30 gives the place after 20. Each step advances by at
// least 3 records, so the walk ends.
Place MessageFile::Find(int number) {
    const int64_t records = Records();
    for (int64_t r = 1;;) {
        if (r > records) return {Place::EndOfFile, r, 0};
        if (CodeOf(WordAt(r)) == 0) return {Place::EndMark, r, 0};
        const auto length = MessageLengthAt(r);
        if (!length) return {Place::Unreadable, r, 0};
        const int stored = WordAt(r + 1);
        if (stored == number) return {Place::Found, r, *length};
        if (stored > number) return {Place::Before, r, 0};
        r += *length;
    }
}

Words MessageFile::ReadMessage(const Place &at) {
    Bytes bytes(static_cast<std::size_t>(at.length) * kRecordBytes);
    records_.Read(at.record, bytes);
    return FromBytes(bytes);
}

std::optional<int64_t> MessageFile::EndOfMessages(int64_t from) {
    const int64_t records = Records();
    for (int64_t r = from;;) {
        if (r > records || CodeOf(WordAt(r)) == 0) return r;
        const auto length = MessageLengthAt(r);
        if (!length) return std::nullopt;
        r += *length;
    }
}

// Nothing is written until the chain from `from` has been walked to its end, so BadFileTerm leaves
// the file as it was. On a move up, the records between `from` and `to` are not cleared; the
// caller must fill them.
FileStatus MessageFile::Move(int64_t from, int64_t to) {
    const auto end = EndOfMessages(from);
    if (!end) return FileStatus::BadFileTerm;
    if (from == to) return FileStatus::Ok;
    // The end mark goes with the messages, so that the moved file still ends.
    const int64_t count = *end - from + (*end <= Records() ? 1 : 0);
    Bytes block;
    auto copy = [&](int64_t offset, int64_t n) {
        block.resize(static_cast<std::size_t>(n) * kRecordBytes);
        records_.Read(from + offset, block);
        WriteRecords(to + offset, block);
    };
    if (to > from) {
        // Going up, the last block is copied first, or the copy would overwrite records not yet
        // read. A count of 250 goes as offsets 151, 52 and 0, the last one with 52 records.
        for (int64_t left = count; left > 0; left -= kMoveBlock) {
            const int64_t n = std::min<int64_t>(kMoveBlock, left);
            copy(left - n, n);
        }
        return FileStatus::Ok;
    }
    for (int64_t done = 0; done < count; done += kMoveBlock)
        copy(done, std::min<int64_t>(kMoveBlock, count - done));
    // The records given up at the end become free.
    const int64_t freed = from - to;
    // Moving records 20-49 to 10 fills 10-39 and clears 40-49. In a file without an end mark the
    // first cleared record becomes one.
    for (int64_t done = 0; done < freed; done += kMoveBlock) {
        const int64_t n = std::min<int64_t>(kMoveBlock, freed - done);
        block.assign(static_cast<std::size_t>(n) * kRecordBytes, 0);
        WriteRecords(to + count + done, block);
    }
    return FileStatus::Ok;
}

// `at` must come from Find for the same number, with no change to the file since. Room is made
// before the message is written, as its words would otherwise fall on the next message while that
// is still in place.
FileStatus MessageFile::Write(const Place &at, uint16_t number, std::span<const uint16_t> message) {
    Words words(message.begin(), message.end());
    if (words.size() > 1) words[1] = number;
    const auto length = static_cast<int64_t>(words.size());
    FileStatus status = FileStatus::Ok;
    switch (at.kind) {
    case Place::Unreadable:
        return FileStatus::BadFileTerm;
    case Place::Found:
        // A message growing from 5 to 8 words at record 20 moves what follows from 25 to 28; one
        // of equal length is overwritten where it stands.
        if (at.length != length) status = Move(at.record + at.length, at.record + length);
        break;
    case Place::Before:
        status = Move(at.record, at.record + length);
        break;
    case Place::EndMark:
    case Place::EndOfFile:
        // Only free records may follow the new last message.
        if (at.record + length <= Records() && CodeOf(WordAt(at.record + length)) != 0)
            WriteRecords(at.record + length, Bytes(kRecordBytes, 0));
        break;
    }
    if (status != FileStatus::Ok) return status;
    WriteRecords(at.record, ToBytes(words));
    return FileStatus::Ok;
}

// Only the two ends are looked up; messages numbered between them go too. What follows `last` is
// moved down onto `first`.
FileStatus MessageFile::Delete(int from, int to) {
    const Place first = Find(from);
    if (first.kind == Place::Unreadable) return FileStatus::BadFileTerm;
    const Place last = from == to ? first : Find(to);
    if (last.kind == Place::Unreadable) return FileStatus::BadFileTerm;
    if (first.kind != Place::Found || last.kind != Place::Found || from > to)
        return FileStatus::NotFound;
    return Move(last.record + last.length, first.record);
}

// Free records and the end mark are not copied, so whatever `out` already holds after the last
// message stays. Runs flushed before an unreadable record stay in `out` as well.
FileStatus MessageFile::CopyTo(RecordStore &out, const std::function<void(int)> &progress) {
    const int64_t records = Records();
    int64_t next = 1;
    int count = 0;
    Bytes pending; // written in runs, not one write a message
    auto flush = [&] {
        out.Write(next, pending);
        next += static_cast<int64_t>(pending.size() / kRecordBytes);
        pending.clear();
    };
    for (int64_t r = 1;;) {
        if (r > records || CodeOf(WordAt(r)) == 0) break;
        const auto length = MessageLengthAt(r);
        if (!length) return FileStatus::BadFileTerm;
        for (int i = 0; i < *length; ++i) {
            const uint16_t w = WordAt(r + i);
            pending.push_back(CodeOf(w));
            pending.push_back(OperandOf(w));
        }
        r += *length;
        if (pending.size() >= kWindowRecords * kRecordBytes) flush();
        if (progress) progress(++count);
    }
    if (!pending.empty()) flush();
    return FileStatus::Ok;
}

} // namespace message
