/*
 * Walks a range of networks in a ladder source file and hands each element block to a NodeHandler,
 * optionally writing the records on to an output. Records pass through a three-node window with
 * the newest at 0. Upper nodes are only collected; the record that follows them completes the
 * block, and ClassifyNode then gives its size and what each position accepts. The handler may
 * change nodes in the window, and the changed nodes replace the pending records before they are
 * written. The walk's place is kept alongside, so that a report can name network, column and row.
 */
#include "ladtools/walk.h"

#include <algorithm>

#include "ladder/program_file.h"
#include "platform/files.h"

namespace ladtools {

namespace {

using ladder::Node;

constexpr int kOperand = kind::Constant | kind::InputRegister | kind::HoldingRegister; // 140

// All four fields are written each time, since a node moved up by Shift still carries those of its
// earlier classification.
void Set(NodeWindow &w, int position, int kinds, int flags = 0, int extra = 0, int limit = 0) {
    w.at[static_cast<std::size_t>(position)].kinds = kinds;
    w.at[static_cast<std::size_t>(position)].flags = flags;
    w.at[static_cast<std::size_t>(position)].extra = extra;
    w.at[static_cast<std::size_t>(position)].limit = limit;
}

} // namespace

void RecordBuffer::Write(const Node &node) {
    // The offset is taken before the resize and the pointer after it, because growing may move the
    // buffer.
    const std::size_t at = bytes_.size();
    bytes_.resize(at + ladder::kRecordSize);
    ladder::EncodeRecord(
        node, std::span<uint8_t, ladder::kRecordSize>(bytes_.data() + at, ladder::kRecordSize));
}

void ReserveRecords(std::vector<uint8_t> &bytes, int records) {
    // A negative count reserves nothing. With a capacity of 1000, a need of 1200 reserves 2000 and
    // a need of 2500 reserves 2500.
    const std::size_t need =
        bytes.size() + static_cast<std::size_t>(std::max(records, 0)) * ladder::kRecordSize;
    // Growing by at least double keeps a run of reserves linear.
    if (need > bytes.capacity()) bytes.reserve(std::max(need, 2 * bytes.capacity()));
}

void RecordBuffer::Reserve(int records) {
    ReserveRecords(bytes_, records);
}

void RecordBuffer::Save(plat::FileSystem &files, std::string_view name) const {
    files.WriteAll(name, bytes_);
}

void NodeWindow::Shift() {
    // The oldest node goes first; in the other order one node would fill all three places.
    at[2] = at[1];
    at[1] = at[0];
    at[0] = WindowNode{};
}

// Returns the number of nodes in the block that ends with the newest record, and sets what each of
// its positions accepts. Position 0 is the bottom node, which carries the type; higher positions
// are the nodes above it. A return of 0 means a function whose definition gives no usable node
// count.
int ClassifyNode(NodeWindow &w, const LadderEnvironment &environment) {
    const int limit = environment.ConstantLimit();
    const int type = w.at[0].node.Type();
    switch (type) {
    case ladder::kContactOpen:
    case ladder::kContactClosed:
    case ladder::kContactPositive:
    case ladder::kContactNegative:
        Set(w, 0, kind::Coil | kind::Input);
        return 1;
    case ladder::kCoil:
    case ladder::kLatchedCoil:
        Set(w, 0, kind::Coil);
        return 1;
    case ladder::kSkipConstant:
    case ladder::kSkipRegister:
        Set(w, 0, kOperand, 0, 0, limit);
        return 1;
    case ladder::kDownCounter:
    case ladder::kUpCounter:
    case ladder::kTimer1s:
    case ladder::kTimer01s:
    case ladder::kTimer001s:
        Set(w, 1, kOperand, 0, 0, limit);
        Set(w, 0, kind::HoldingRegister);
        return 2;
    case ladder::kAdd:
    case ladder::kSubtract:
        Set(w, 2, kOperand, 0, 0, limit);
        Set(w, 1, kOperand, 0, 0, limit);
        Set(w, 0, kind::HoldingRegister);
        return 3;
    case ladder::kMultiply:
        Set(w, 2, kOperand, 0, 0, limit);
        Set(w, 1, kOperand, 0, 0, limit);
        Set(w, 0, kind::HoldingRegister, 0, 1);
        return 3;
    case ladder::kDivide:
        Set(w, 2, kOperand, 0, 1, limit);
        Set(w, 1, kOperand, 0, 0, limit);
        Set(w, 0, kind::HoldingRegister, 0, 1);
        return 3;
    case ladder::kFunction1:
    case ladder::kFunction2:
    case ladder::kFunction3:
    case ladder::kFunction4: {
        const ladder::FunctionDefinition &def = environment.Function(w.at[0].node.code);
        const int n = def.NodeCount();
        // The window holds three nodes, so a larger block could not be addressed.
        if (n < 1 || n > 3) return 0;
        // Definitions count nodes from the top, the window from the bottom: with n = 3, definition
        // node 1 goes to position 2 and node 3 to position 0.
        for (int j = 1; j <= n; ++j)
            Set(w, n - j, def.Mask(j), def.Flags(j), def.Flags(j) % 64);
        // Must follow the loop, because Set puts the limit back to 0.
        w.at[0].limit = def.LargestLength();
        return n;
    }
    default:
        Set(w, 0, 0);
        return 1;
    }
}

// Finds the block's top row as the set row bit that has `passed` set bits below it, then counts
// down to the position. With rows 1, 3, 4 and 5 set, one row passed and a block of 3, position 2
// is row 3 and position 0 is row 5. The answer is 0 when no such row exists.
int RowOf(const WalkPlace &place, int blockSize, int position) {
    int seen = 0;
    for (int r = 1; r <= 7; ++r) {
        if (!(place.rowBits & (1 << (r - 1)))) continue;
        if (seen++ == place.passed) {
            const int row = r + (blockSize - 1 - position);
            return row >= 1 && row <= 7 ? row : 0;
        }
    }
    return 0;
}

void WalkContext::Report(int message, int position, std::string_view suffix) {
    errors_.Report({place_.network, place_.column, RowOf(place_, blockSize_, position)}, message,
                   suffix);
}

// One walk over the source.
class Walker {
public:
    Walker(plat::FileSystem &files, ErrorList &errors, const LadderEnvironment &environment,
           const WalkRequest &request, NodeHandler &handler, WalkOutput *output)
        : files_(files), errors_(errors), env_(environment), request_(request), handler_(handler),
          output_(output), context_(errors, place_) {}

    WalkEnd Run() {
        handler_.StartWalk();
        ladder::FileRecords source(files_, request_.source, plat::Create::Never);
        const int count = source.Count();
        if (output_) output_->Reserve(count);
        int r = 0;
        bool found = false;
        // The count goes up only on start records, so from = 2 stops with r on the second one. A
        // from of 0 matches none, and the walk completes with nothing written.
        for (int sons = 0; r < count && !found;)
            found = ladder::IsStart(source.Read(++r)) && ++sons == request_.from;
        if (!found) return WalkEnd::Completed;
        // One less than the first network, since the loop below adds one on each start record,
        // this one included.
        place_.network = request_.from - 1;
        // Records are read straight into the window; the newest is at 0.
        const Node &newest = window_.at[0].node;
        ReadNext(source, r);
        for (;;) {
            // The newest record is a SON or an EOL/S record.
            if (ladder::IsStart(newest)) {
                ++place_.network;
                if (errors_.KeyFound()) return Finish(WalkEnd::Aborted);
                // Tested before Take, so the start record of the network after the range never
                // reaches the output.
                if (place_.network > request_.to) return Finish(WalkEnd::Completed);
                errors_.UpdateProcessing(place_.network);
            } else if (newest.value == 0) {
                return Finish(WalkEnd::Completed);
            }
            Take();
            for (;;) {
                if (++r > count) return Finish(WalkEnd::Completed);
                ReadNext(source, r);
                // Left for the outer loop, which decides whether the walk goes on before the
                // record is taken.
                if (ladder::IsStart(newest) || ladder::IsEndOfLogic(newest)) break;
                if (ladder::IsUpperNode(newest.Type())) {
                    if (output_) pending_.push_back(newest);
                    ++collected_;
                    continue;
                }
                Take();
            }
        }
    }

private:
    void ReadNext(ladder::FileRecords &source, int r) {
        // Shifting first frees position 0; reading first would overwrite the previous record.
        window_.Shift();
        source.ReadInto(r, window_.at[0].node);
    }

    // The newest record of the window: an element handed to the handler, or
    // a column, network or segment record kept in the books.
    void Take() {
        const Node &record = window_.at[0].node;
        if (output_) pending_.push_back(record);
        const int type = record.Type();
        if (type < ladder::kContactOpen) {
            ClassifyNode(window_, env_);
            // Upper nodes were followed by a record that is no element, so their block has no
            // bottom node. This is reported before the column moves on, so that it names the
            // column the nodes stand in.
            if (collected_ > 0) {
                context_.blockSize_ = 1;
                context_.Report(message::MissingFunction, 0);
            }
            if (type <= 3) {
                ++place_.column;
                // The low seven bits of a column record's value tell which of rows 1 to 7 are
                // occupied; RowOf reads them.
                place_.rowBits = record.value & 0x7F;
                place_.passed = 0;
            } else if (type == ladder::kStartOfNetwork) {
                place_.column = 0;
                place_.rowBits = 0;
                place_.passed = 0;
            }
        } else {
            const int size = ClassifyNode(window_, env_);
            if (size > 0) {
                // Needed before the handler runs, since Report uses the size to find a row.
                context_.blockSize_ = size;
                handler_.Element(context_, window_, size);
                // Added only after the handler, so that reports made during Element still count
                // from the top of this block.
                place_.passed += size;
            } else {
                // A function without a definition is not examined; its
                // records still occupy their rows.
                place_.passed += collected_ + 1;
            }
        }
        collected_ = 0;
        Flush();
    }

    // Writes the records read since the last write, those still in the
    // window as the handler left them.
    void Flush() {
        if (!output_) return;
        const std::size_t n = pending_.size();
        // The newest pending record is at window position 0, so the two lists run in opposite
        // directions. After a block of three, pending 2, 1 and 0 take positions 0, 1 and 2. After
        // a lone contact only position 0 is copied; older window nodes are already written, and
        // changes to them would be lost.
        for (std::size_t k = 0; k < 3 && k < n; ++k)
            pending_[n - 1 - k] = window_.at[k].node;
        for (const Node &node : pending_)
            output_->Write(node);
        pending_.clear();
    }

    // Upper nodes still waiting for their bottom node are written as they were read, after an
    // abort as well.
    WalkEnd Finish(WalkEnd end) {
        if (output_)
            for (const Node &node : pending_)
                output_->Write(node);
        pending_.clear();
        return end;
    }

    plat::FileSystem &files_;
    ErrorList &errors_;
    const LadderEnvironment &env_;
    // Held by reference: a request built in the call to WalkNetworks lives until that call
    // returns, and Run is over by then.
    const WalkRequest &request_;
    NodeHandler &handler_;
    WalkOutput *output_;
    WalkPlace place_;
    WalkContext context_;
    NodeWindow window_;
    std::vector<Node> pending_;
    // Upper nodes read since the last Take. It is counted apart from pending_, which stays empty
    // when there is no output.
    int collected_ = 0;
};

WalkEnd WalkNetworks(plat::FileSystem &files, ErrorList &errors,
                     const LadderEnvironment &environment, const WalkRequest &request,
                     NodeHandler &handler, WalkOutput *output) {
    return Walker(files, errors, environment, request, handler, output).Run();
}

} // namespace ladtools
