/*
 * Copies networks between ladder programs in memory, compares environment files and maps segment
 * marks. A ProgramImage holds the output, and CopyNetworks starts after its last logic record, so
 * repeated calls on one image join programs end to end. Load has to come first when an existing
 * file is to be extended, and the file changes when the caller saves the bytes. Networks are
 * counted by their start records, in the copy and in MapEos alike.
 */
#include "ladtools/segments.h"

#include <algorithm>

#include "common/frame.h"
#include "ladder/program_file.h"
#include "platform/files.h"

namespace ladtools {

namespace {

using ladder::Node;

constexpr int kMostMarks = 32;

const Node kMark{ladder::kEndOfLogic, ladder::kSegmentEnd, ladder::kBlankMnemonic};

// EOL/S records are compared by their whole code byte.
bool IsEol(const Node &n) {
    return n.code == ladder::kEndOfLogic;
}
bool IsSon(const Node &n) {
    return n.code == ladder::kStartOfNetwork;
}

} // namespace

void ProgramImage::Load(plat::FileSystem &files, std::string_view name) {
    bytes_.clear();
    if (files.Exists(name)) bytes_ = files.ReadAll(name);
    // Integer division drops an incomplete record at the end, so the size stays a multiple of the
    // record size.
    bytes_.resize(bytes_.size() / ladder::kRecordSize * ladder::kRecordSize);
}

void ProgramImage::Save(plat::FileSystem &files, std::string_view name) const {
    files.WriteAll(name, bytes_);
}

void ProgramImage::Reserve(int records) {
    ReserveRecords(bytes_, records);
}

// Trailing end-of-logic records are passed over, so the next copy overwrites them. The result is 0
// for an image with nothing else in it, and the copy then begins at record 1.
int ProgramImage::LastLogicRecord() const {
    for (int r = Records(); r >= 1; --r) {
        const uint8_t *b = bytes_.data() + static_cast<std::size_t>(r - 1) * ladder::kRecordSize;
        if (!(b[0] == ladder::kEndOfLogic && b[1] == 0 && b[2] == 0)) return r;
    }
    return 0;
}

// Records count from 1. Writing past the end grows the image, and any records skipped over are
// filled with zero bytes.
void ProgramImage::Write(int record, const Node &node) {
    const std::size_t at = static_cast<std::size_t>(record - 1) * ladder::kRecordSize;
    if (bytes_.size() < at + ladder::kRecordSize) bytes_.resize(at + ladder::kRecordSize, 0);
    ladder::EncodeRecord(
        node, std::span<uint8_t, ladder::kRecordSize>(bytes_.data() + at, ladder::kRecordSize));
}

WalkEnd CopyNetworks(plat::FileSystem &files, ErrorList &errors, std::string_view source,
                     ProgramImage &output, const CopyRequest &request) {
    int position = output.LastLogicRecord();
    // One below the first network, so that its start record raises the count to request.first.
    int network = request.first - 1;
    int eosCount = 0;
    auto write = [&](const Node &node) { output.Write(++position, node); };
    // Writes the marks due after network n. At the end of the copy, locations at or beyond n are
    // taken too: with 10 networks and locations 3 and 50, one mark follows network 3 and the other
    // closes the output.
    auto insertMarks = [&](int n, bool atEnd) {
        for (int location : request.locations) {
            if (location < 0 || (atEnd ? location < n : location != n)) continue;
            // The EOL/S records counted from the source when marks are kept use up the same limit
            // of 32, which leaves fewer to insert.
            if (++eosCount <= kMostMarks) write(kMark);
        }
    };
    auto finish = [&](WalkEnd end) {
        if (request.insert) insertMarks(network, true);
        return end;
    };
    if (!files.Exists(source)) return WalkEnd::Completed;
    ladder::FileRecords records(files, source, plat::Create::Never);
    const int count = records.Count();
    output.Reserve(count + kMostMarks);
    int r = 1;
    if (request.search) {
        int sons = 0;
        // Leaves r on the start record of the first wanted network. A source with fewer networks
        // copies nothing.
        for (r = 1; r <= count; ++r)
            if (IsSon(records.Read(r)) && ++sons == request.first) break;
        if (r > count) return WalkEnd::Completed;
    }
    for (; r <= count; ++r) {
        const Node node = records.Read(r);
        if (!request.remove && IsEol(node)) ++eosCount;
        if (IsSon(node)) {
            // Must run before the count goes up: the marks belong after the network just finished
            // and before the next start record. Location 0 thus puts a mark ahead of the first
            // network.
            if (request.insert) insertMarks(network, false);
            ++network;
            if (errors.KeyFound()) return finish(WalkEnd::Aborted);
            if (network > request.last) return finish(WalkEnd::Completed);
            errors.UpdateProcessing(network);
            write(node);
        } else if (IsEol(node)) {
            // The end of logic ends the copy and is not written itself, so a further program can
            // follow directly.
            if (node.value == 0) return finish(WalkEnd::Completed);
            if (!request.remove) write(node);
        } else {
            write(node);
        }
    }
    return finish(WalkEnd::Completed);
}

// Lines 1-6 as numbers, then the definitions the second file names: their
// number lines read, their name lines equal; both files ending together.
bool CompareEnvironments(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    auto number = [](const std::string &line) { return common::FieldNumber(line); };
    std::size_t at = 0;
    for (; at < 6; ++at) {
        if (at >= a.size() || at >= b.size()) return a.size() <= at && b.size() <= at;
        if (number(a[at]) != number(b[at])) return false;
    }
    const long definitions = number(b[5]);
    for (long d = 0; d < definitions; ++d, at += 2) {
        if (at >= a.size() || at >= b.size()) return a.size() <= at && b.size() <= at;
        // A number line without its name line agrees only if both files stop at that same place.
        if (at + 1 >= a.size() || at + 1 >= b.size())
            return a.size() <= at + 1 && b.size() <= at + 1;
        if (a[at + 1] != b[at + 1]) return false;
    }
    return (a.size() <= at) == (b.size() <= at);
}

EosMap MapEos(plat::FileSystem &files, std::string_view source) {
    EosMap map;
    map.rows.emplace_back();
    if (!files.Exists(source)) return map;
    ladder::FileRecords records(files, source, plat::Create::Never);
    int network = 0;
    for (int r = 1; r <= records.Count(); ++r) {
        const Node node = records.Read(r);
        if (IsSon(node)) ++network;
        if (!IsEol(node)) continue;
        if (node.value == ladder::kSegmentEnd) {
            map.rows.back().push_back(network);
            // A full row of twelve opens the next one at once, so the last row may be empty.
            if (map.rows.back().size() == 12) map.rows.emplace_back();
            continue;
        }
        map.rows.emplace_back();
        if (node.value == 0) {
            map.endOfLogic = true;
            map.end = network;
            return map;
        }
    }
    map.end = network;
    return map;
}

} // namespace ladtools
