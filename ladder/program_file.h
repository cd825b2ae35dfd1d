// A program or library file on disk as a RecordStore.  Reads go through a
// cache of one block of 512 records, so that a walk over the whole file
// costs a read per block rather than per record; writes go straight to the
// file and into the cached block.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "ladder/program.h"
#include "platform/files.h"

namespace ladder {

class FileRecords final : public RecordStore {
public:
    // Create::IfMissing creates an empty file; Create::Never raises
    // plat::IoError when the file does not exist.
    FileRecords(plat::FileSystem &files, std::string_view name, plat::Create create);

    int Count() override { return count_; }
    // The cached block's records inline, the rest through ReadBlock.
    Node Read(int n) override {
        Node node;
        ReadInto(n, node);
        return node;
    }
    void ReadInto(int n, Node &node) {
        const int index = n - 1 - (cachedBlock_ - 1) * kBlockRecords;
        if (cachedBlock_ == 0 || n < 1 || n > count_ || index < 0 || index >= kBlockRecords) {
            node = ReadBlock(n);
            return;
        }
        DecodeRecordInto(
            std::span<const uint8_t, kRecordSize>(
                cache_.data() + static_cast<std::size_t>(index) * kRecordSize, kRecordSize),
            node);
    }
    void Write(int n, const Node &node) override;
    // Cuts the file to its first n records.
    void Truncate(int n);

private:
    Node ReadBlock(int n);

    static constexpr int kBlockRecords = 512;
    static constexpr int kBlockBytes = kBlockRecords * kRecordSize;

    std::unique_ptr<plat::RecordFile> records_; // 8-byte records, for writing
    std::unique_ptr<plat::RecordFile> blocks_;  // 4096-byte blocks, for reading
    int count_ = 0;
    int cachedBlock_ = 0; // 1-based, 0 = none
    std::array<uint8_t, kBlockBytes> cache_{};
};

} // namespace ladder
