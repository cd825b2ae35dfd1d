/*
 * Edits a record sequence network by network and carries the result back to its file. Each edit
 * locates its networks with FindNetwork, lets MoveRecords open or close the gap where lengths
 * change, and writes the new records into place. Trailing blanks end up as fill, which later
 * searches need as their stop mark. Edits to the records of a ProgramImage reach the disk only
 * through Commit.
 */
#include "ladder/network_edit.h"

#include <algorithm>

#include "platform/files.h"

namespace ladder {

ProgramImage::ProgramImage(plat::FileSystem &files, std::string name)
    : files_(files), name_(std::move(name)) {
    if (!files_.Exists(name_)) files_.OpenRecords(name_, kRecordSize, plat::Create::IfMissing);
    loaded_ = files_.ReadAll(name_);
    partial_ = loaded_.size() % kRecordSize != 0;
    // A file of 20 bytes keeps 16, that is two whole records, so record arithmetic never meets a
    // remainder.
    loaded_.resize(loaded_.size() - loaded_.size() % kRecordSize);
    records_ = MemoryRecords(loaded_);
}

bool ProgramImage::Commit() {
    if (!partial_ && records_.Bytes() == loaded_) return false;
    files_.WriteAll(name_, records_.Bytes());
    // Updated after WriteAll has returned: if it throws, the next Commit still compares with the
    // old bytes and tries again. After a success, a repeated Commit finds no difference and
    // returns false.
    loaded_ = records_.Bytes();
    partial_ = false;
    return true;
}

namespace {

void WriteFrom(RecordStore &file, int start, std::span<const Node> records) {
    for (std::size_t i = 0; i < records.size(); ++i)
        file.Write(start + static_cast<int>(i), records[i]);
}

} // namespace

std::optional<NetworkPosition> InsertNetwork(RecordStore &file, NetworkPosition from, int k,
                                             std::span<const Node> records) {
    if (k < 1 || records.empty()) return std::nullopt;
    // Blank records after the last network are fill: the search then stops
    // at them instead of writing the network past them.
    RewriteTrailingBlanks(file);
    const NetworkSearch s = FindNetwork(file, from, k);
    NetworkPosition at;
    if (s.found) {
        at = s.at;
        MoveRecords(file, at.record, at.record + static_cast<int>(records.size()));
    } else if (s.stop >= 1) {
        // The network gets the next number after the last one, not k: with three networks in the
        // file, k = 9 stores it as network 4.
        at = {s.at.number + 1, s.stop};
    } else {
        // A backward search that ran out has stop 0, which is no record to write to.
        return std::nullopt;
    }
    WriteFrom(file, at.record, records);
    RewriteTrailingBlanks(file);
    return at;
}

std::optional<NetworkPosition> ReplaceNetwork(RecordStore &file, NetworkPosition from, int k,
                                              std::span<const Node> records) {
    if (k < 1 || records.empty()) return std::nullopt;
    const NetworkSearch s = FindNetwork(file, from, k);
    if (!s.found) return std::nullopt;
    ReplaceRecords(file, s.at.record, NetworkLength(file, s.at.record), records);
    return s.at;
}

bool DeleteNetworks(RecordStore &file, NetworkPosition from, int first, int count) {
    if (first < 1 || count < 1) return false;
    const NetworkSearch start = FindNetwork(file, from, first);
    if (!start.found) return false;
    const NetworkSearch last = count == 1 ? start : FindNetwork(file, start.at, first + count - 1);
    if (!last.found) return false;
    // NetworkLength ends before an end-of-segment mark, so a mark behind the last deleted network
    // moves up with the rest.
    MoveRecords(file, last.at.record + NetworkLength(file, last.at.record), start.at.record);
    RewriteTrailingBlanks(file);
    return true;
}

BlockCopyResult CopyBlock(RecordStore &file, int first, int amount, int destination) {
    BlockCopyResult result;
    // Numbers below 1 would name no network; refuse before anything moves.
    if (first < 1 || amount < 1 || destination < 1) return result;
    // For first 2 and amount 3, destinations 3 and 4 are refused; 2 and 5 pass, as they border the
    // block without splitting it.
    if (first < destination && destination < first + amount) return result;
    result.outcome = BlockCopyOutcome::Missing;
    const NetworkSearch block = FindNetwork(file, {}, first);
    const NetworkSearch after = FindNetwork(file, {}, first + amount);
    const NetworkSearch dest = FindNetwork(file, {}, destination);
    if (!block.found || !after.found || !dest.found) return result;

    int p1 = block.at.record;
    const int p3 = dest.at.record;
    // The size reaches to the next SON, so end-of-segment marks behind the block's last network
    // are copied too.
    const int size = after.at.record - p1;
    MoveRecords(file, p3, p3 + size);
    // A gap opened at or before the block has pushed the block itself up by size. With the block
    // in records 21-30 and the destination at 11, the source is now read from 31.
    if (p3 <= p1) p1 += size;
    for (int i = 0; i < size; ++i)
        file.Write(p3 + i, file.Read(p1 + i));
    RewriteTrailingBlanks(file);
    result.outcome = BlockCopyOutcome::Copied;
    result.copy = dest.at;
    return result;
}

} // namespace ladder
