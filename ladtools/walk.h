// The network walk shared by the checking and converting utilities: the
// source program read record by record from a first to a last network, the
// records grouped into logic elements in a window of the last three records,
// each element classified and given to the utility's node handler, and in
// the converting utilities every record written to the output.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ladder/node.h"
#include "ladtools/environment.h"
#include "ladtools/error_list.h"

namespace plat {
class FileSystem;
}

namespace ladtools {

// The kinds of reference a node accepts, as a mask.
namespace kind {
inline constexpr int Constant = 128, Coil = 64, Input = 32, InputRegister = 8, HoldingRegister = 4,
                     Length = 1;
}

struct WindowNode {
    ladder::Node node;
    int kinds = 0; // accepted kinds
    int flags = 0;
    int extra = 0; // extra registers
    int limit = 0;
};

// The last three records read, position 0 the newest.
struct NodeWindow {
    std::array<WindowNode, 3> at{};
    // Moves every node one place older; position 0 is then empty.
    void Shift();
};

// Fills the kinds, flags, extra registers and limits of the element whose
// lowest node is at position 0 and returns its block size: 1-3, a function's
// node count, 0 for a function whose definition was not loaded.
int ClassifyNode(NodeWindow &window, const LadderEnvironment &environment);

// Where the walk stands.
struct WalkPlace {
    int network = 0;
    int column = 0;
    int rowBits = 0; // rows 1-7 of the current column record
    int passed = 0;  // nodes of the current column already passed
};

// The row (1-7) of the node at `position` of a block of `blockSize` nodes,
// 0 when the column's row bits do not reach it.
int RowOf(const WalkPlace &place, int blockSize, int position);

class WalkContext;

// What a utility does with each logic element (lowest node code 8 and up).
class NodeHandler {
public:
    virtual ~NodeHandler() = default;
    virtual void StartWalk() {}
    virtual void Element(WalkContext &walk, NodeWindow &window, int blockSize) = 0;
};

// Where the converting utilities' records go.
class WalkOutput {
public:
    virtual ~WalkOutput() = default;
    virtual void Write(const ladder::Node &node) = 0;
    // Room for about this many records, told before the first Write.
    virtual void Reserve(int records) { (void)records; }
};

class WalkContext {
public:
    WalkContext(ErrorList &errors, const WalkPlace &place) : errors_(errors), place_(place) {}
    // Reports a message for the node at `position` of the current block.
    void Report(int message, int position, std::string_view suffix = {});
    const WalkPlace &Place() const { return place_; }
    int BlockSize() const { return blockSize_; }

private:
    friend class Walker;
    ErrorList &errors_;
    const WalkPlace &place_;
    int blockSize_ = 0;
};

// Room in a buffer of records for this many more.
void ReserveRecords(std::vector<uint8_t> &bytes, int records);

// The records of an output collected in memory, written whole at the end.
class RecordBuffer : public WalkOutput {
public:
    void Write(const ladder::Node &node) override;
    // One buffer of the output's size, so that the records never move.
    void Reserve(int records) override;
    // Replaces the file (a temporary file renamed into place).
    void Save(plat::FileSystem &files, std::string_view name) const;
    const std::vector<uint8_t> &Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct WalkRequest {
    std::string source;
    int from = 1, to = 9999;
};

enum class WalkEnd { Completed, Aborted };

// Walks the source's networks from..to.  The source must exist (a missing
// one raises plat::IoError).  With an output, every record read from the
// first network on is written exactly once and in order, the examined
// block's records as the handler left them.
WalkEnd WalkNetworks(plat::FileSystem &files, ErrorList &errors,
                     const LadderEnvironment &environment, const WalkRequest &request,
                     NodeHandler &handler, WalkOutput *output = nullptr);

} // namespace ladtools
