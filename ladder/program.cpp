/*
 * Finds, measures and shifts networks in a run of records numbered from 1. FindNetwork counts SON
 * records to locate a network, NetworkLength finds where it ends, and MoveRecords shifts
 * everything from a record up to EndOfLogic. An empty column and a record left by growing the file
 * look alike (code 0, value 0), so such records count as fill only behind the last network.
 * RewriteTrailingBlanks turns them into real fill, where forward searches stop.
 */
#include "ladder/program.h"

#include <algorithm>

#include "platform/errors.h"

namespace ladder {

MemoryRecords::MemoryRecords(std::span<const Node> nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        Write(static_cast<int>(i) + 1, nodes[i]);
}

Node MemoryRecords::Read(int n) {
    if (n < 1 || n > Count()) throw plat::IoError(plat::kBadRecordNumber, "read record", "memory");
    ++reads;
    return DecodeRecord(
        std::span<const uint8_t, kRecordSize>(bytes_.data() + (n - 1) * kRecordSize, kRecordSize));
}

void MemoryRecords::Write(int n, const Node &node) {
    if (n < 1) throw plat::IoError(plat::kBadRecordNumber, "write record", "memory");
    // Writing past the end grows the store; records skipped on the way are zero bytes, which
    // decode as blank records.
    if (static_cast<std::size_t>(n) * kRecordSize > bytes_.size())
        bytes_.resize(static_cast<std::size_t>(n) * kRecordSize, 0);
    EncodeRecord(
        node, std::span<uint8_t, kRecordSize>(bytes_.data() + (n - 1) * kRecordSize, kRecordSize));
}

NetworkSearch FindNetwork(RecordStore &file, NetworkPosition from, int k) {
    NetworkSearch result;
    result.at = from;
    // Position {0, 0} is no network, so k = 0 is not found there: the walk starts at record -1 and
    // ends at once with stop 0.
    if (k == from.number && from.number >= 1) {
        result.found = true;
        return result;
    }
    const int last = file.Count();
    const int step = k > from.number ? 1 : -1;
    int count = from.number;
    for (int p = from.record + step;; p += step) {
        if (p < 1 || p > last) {
            result.stop = p < 1 ? 0 : p;
            return result;
        }
        const Node rec = file.Read(p);
        if (IsFill(rec)) {
            result.stop = step > 0 ? p : 0;
            return result;
        }
        if (!IsStart(rec)) continue;
        // Going backward the SON of the current network is not passed again.
        count += step;
        // Kept for each SON passed, so a failed search still reports the last network it reached.
        // From network 5, a search for 3 counts 4 at the first SON it meets and 3 at the second.
        result.at = {count, p};
        if (count == k) {
            result.found = true;
            return result;
        }
    }
}

int NetworkLength(RecordStore &file, int start) {
    const int last = file.Count();
    int end = start + 1; // first record after the network
    while (end <= last) {
        const Node rec = file.Read(end);
        if (IsStart(rec) || IsEndOfLogic(rec)) break;
        ++end;
    }
    // Blanks before a SON or an end-of-segment mark are empty columns and stay in the length. The
    // SON itself is never trimmed, so the length is at least 1.
    if (end > last || IsFill(file.Read(end))) {
        while (end - 1 > start && IsBlankRecord(file.Read(end - 1)))
            --end;
    }
    return end - start;
}

LoadReport ReadNetwork(RecordStore &file, int start, NetworkBuffer &buffer) {
    const int length = NetworkLength(file, start);
    std::vector<Node> records;
    records.reserve(length);
    for (int i = 0; i < length; ++i)
        records.push_back(file.Read(start + i));
    return buffer.Load(records);
}

int EndOfLogic(RecordStore &file) {
    const int last = file.Count();
    int end = last;
    if (last >= 1 && IsFill(file.Read(last))) {
        if (IsFill(file.Read(1))) {
            end = 0;
        } else {
            int low = 1;     // not fill
            int high = last; // fill
            // Each step keeps low on a record that is not fill and high on one that is. With 10
            // records and fill from 7 on, middle is 5, 7, 6 and low ends at 6.
            while (high - low > 1) {
                const int middle = (low + high) / 2;
                (IsFill(file.Read(middle)) ? high : low) = middle;
            }
            end = low;
        }
    }
    // Blank records left by an extension of the file are fill as well.
    while (end >= 1) {
        const Node rec = file.Read(end);
        if (!IsBlankRecord(rec) && !IsFill(rec)) break;
        --end;
    }
    return end;
}

void MoveRecords(RecordStore &file, int from, int to) {
    constexpr int kChunk = 511;
    // Taken before the first write, because the move itself changes where the logic ends.
    const int end = EndOfLogic(file);
    const int count = std::max(0, end - from + 1);
    if (from == to) return;
    std::vector<Node> chunk;
    chunk.reserve(kChunk);
    auto copy = [&](int first, int n) {
        // The whole chunk is read before any of it is written, since source and target may
        // overlap.
        chunk.clear();
        for (int i = 0; i < n; ++i)
            chunk.push_back(file.Read(first + i));
        for (int i = 0; i < n; ++i)
            file.Write(first + (to - from) + i, chunk[i]);
    };
    if (to > from) {
        // From the end of the range backwards, so nothing is overwritten unread.
        for (int left = count; left > 0; left -= kChunk) {
            // For 1200 records the chunks start at from + 689, from + 178 and from, the last one
            // 178 records long.
            const int n = std::min(kChunk, left);
            copy(from + left - n, n);
        }
        for (int p = from; p < to; ++p)
            file.Write(p, Node{});
    } else {
        // Here the chunks go front to back: each write lands below the records still unread.
        for (int done = 0; done < count; done += kChunk)
            copy(from + done, std::min(kChunk, count - done));
        // Nothing may follow a shortened last network but fill.
        for (int p = to + count; p <= std::max(end, from - 1); ++p)
            file.Write(p, kFillNode);
    }
}

void ReplaceRecords(RecordStore &file, int start, int length, std::span<const Node> records) {
    const int size = static_cast<int>(records.size());
    // What follows must move first, or a longer network would overwrite it.
    if (size != length) MoveRecords(file, start + length, start + size);
    for (int i = 0; i < size; ++i)
        file.Write(start + i, records[i]);
    RewriteTrailingBlanks(file);
}

void RewriteTrailingBlanks(RecordStore &file) {
    for (int p = file.Count(); p >= 1; --p) {
        const Node rec = file.Read(p);
        if (IsFill(rec)) continue;
        if (!IsBlankRecord(rec)) break;
        file.Write(p, kFillNode);
    }
}

} // namespace ladder
