// The ladder program file as a sequence of networks: finding network k,
// the length of a network, reading it into the buffer, the end of logic.
//
// The file is a run of networks (a SON record, then its column records and
// nodes), with end-of-segment marks (EOL/S, value 1) between networks, and
// then EOL/S fill (value 0) up to the end of the file.  A library file has the
// same form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ladder/network.h"
#include "ladder/node.h"

namespace ladder {

// The records of a program file, numbered from 1.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    virtual int Count() = 0;
    virtual Node Read(int n) = 0;
    virtual void Write(int n, const Node &node) = 0;
};

// A program file held in memory, as the bytes of the file.
class MemoryRecords : public RecordStore {
public:
    MemoryRecords() = default;
    explicit MemoryRecords(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit MemoryRecords(std::span<const Node> nodes);

    int Count() override { return static_cast<int>(bytes_.size() / kRecordSize); }
    Node Read(int n) override;
    void Write(int n, const Node &node) override;
    const std::vector<uint8_t> &Bytes() const { return bytes_; }

    long reads = 0; // records read so far, for measuring searches

private:
    std::vector<uint8_t> bytes_;
};

// A known network: network `number` starts at SON record `record`.
// {0, 0} stands before the first network.
struct NetworkPosition {
    int number = 0;
    int record = 0;
};

struct NetworkSearch {
    bool found = false;
    // Found: network k.  Otherwise the last network the search knew of
    // (number 0 when it knew of none).
    NetworkPosition at;
    // Where a search that ran off the networks stopped: going forward the
    // first record after the last network (the first fill record, or the
    // record past the end of the file); going backward 0.
    int stop = 0;
};

// Finds network k (k >= 1) by stepping from the known network `from` in the
// direction of k.  Each SON passed counts one network; fill or the end of the
// file means network k does not exist; end-of-segment marks are passed over.
NetworkSearch FindNetwork(RecordStore &file, NetworkPosition from, int k);

// The number of records of the network whose SON record is `start`: up to the
// next SON or EOL/S record.  Blank records (code 0, value 0) at the end of the
// last network are fill, not empty columns.
int NetworkLength(RecordStore &file, int start);

// Reads the network starting at `start` into the buffer.
LoadReport ReadNetwork(RecordStore &file, int start, NetworkBuffer &buffer);

// The record number of the last record before the trailing fill: the file's
// record count when it ends without fill, 0 when record 1 already is fill.
// Found by bisection over the contiguous fill; trailing blank records count as
// fill too.
int EndOfLogic(RecordStore &file);

// Moves the records from `from` up to the end of logic so that they start at
// `to`, in chunks of at most 511 records.  Moving towards the end of the file
// leaves blank records in the gap (the network written next overwrites them);
// moving towards the beginning turns the freed records at the end of logic
// into fill.
void MoveRecords(RecordStore &file, int from, int to);

// Writes records over the network of `length` records at `start`, moving
// what follows when the lengths differ.
void ReplaceRecords(RecordStore &file, int start, int length, std::span<const Node> records);

// Rewrites trailing blank records (code 0, value 0) as EOL/S fill.
void RewriteTrailingBlanks(RecordStore &file);

} // namespace ladder
