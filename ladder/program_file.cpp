/*
 * Reads and writes single records of a file on disk through two handles on the same file, one for
 * records and one for blocks. ReadBlock fills the block cache, and Write and Truncate must keep
 * that cache and the record count in step with the file.
 */
#include "ladder/program_file.h"

#include <algorithm>

#include "platform/errors.h"

namespace ladder {

FileRecords::FileRecords(plat::FileSystem &files, std::string_view name, plat::Create create)
    : records_(files.OpenRecords(name, kRecordSize, create)),
      blocks_(files.OpenRecords(name, kBlockBytes, plat::Create::Never)),
      count_(static_cast<int>(records_->RecordCount())) {}

// Record n after reading its block into the cache.
Node FileRecords::ReadBlock(int n) {
    if (n < 1 || n > count_) throw plat::IoError(plat::kBadRecordNumber, "read record", "program");
    // Record 513 gives block 2 and offset 0; record 512 is the last one in block 1.
    const int block = (n - 1) / kBlockRecords + 1;
    if (block != cachedBlock_) {
        blocks_->ReadInto(block, cache_);
        cachedBlock_ = block;
    }
    const std::size_t offset = static_cast<std::size_t>((n - 1) % kBlockRecords) * kRecordSize;
    return DecodeRecord(std::span<const uint8_t, kRecordSize>(cache_.data() + offset, kRecordSize));
}

void FileRecords::Write(int n, const Node &node) {
    std::array<uint8_t, kRecordSize> bytes;
    EncodeRecord(node, bytes);
    records_->Write(n, bytes);
    count_ = std::max(count_, n);
    // Without this, reads from the cached block would still return the old record.
    if ((n - 1) / kBlockRecords + 1 == cachedBlock_) {
        const std::size_t offset = static_cast<std::size_t>((n - 1) % kBlockRecords) * kRecordSize;
        std::copy(bytes.begin(), bytes.end(), cache_.begin() + offset);
    }
}

void FileRecords::Truncate(int n) {
    records_->Truncate(n);
    count_ = std::min(count_, n);
    // The cached block may hold records that were just cut off, so the next read loads a block
    // afresh.
    cachedBlock_ = 0;
}

} // namespace ladder
