// The uploads and downloads: every transfer as the exact sequence of requests
// to the controller, over three seams: the link (Channel), the progress box and
// message row (TransferView), and the project files (ProjectFiles).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_words.h"
#include "link/frame.h"
#include "link/link.h"
#include "pcxfer/transfer_files.h"

namespace pcxfer {

using plclink::LinkStatus;

// The controller link as the transfers use it.  The link shows its own
// messages (no response, NAK, port errors) before it returns.
class Channel {
public:
    virtual ~Channel() = default;
    // False when the port cannot be opened (the link has shown why).
    virtual bool OpenPort() = 0;
    virtual void ClosePort() = 0;
    virtual LinkStatus Exchange(const plclink::LinkRequest &request) = 0;
    // The reply of the last exchange, check value removed.
    virtual const plclink::LinkReply &Reply() const = 0;
    virtual LinkStatus PollUntilReady() = 0;
    // Sends the request and, while no first byte arrives, waits up to
    // `periods` first-byte periods in all before classifying (controller reset).
    virtual LinkStatus ExchangeAwaitingReset(const plclink::LinkRequest &request, int periods) = 0;
    virtual uint8_t Station() const = 0;
    virtual bool DualTrace() const = 0;
};

// The progress box and the transfer's messages.
class TransferView {
public:
    virtual ~TransferView() = default;
    // Draws the box once per menu choice, then the operation and item words.
    virtual void Begin(std::string_view operation, std::string_view item) = 0;
    virtual void ShowRemaining(int count) = 0;
    // A transfer message at row 16, column 20; waits for a key.
    virtual void ShowMessage(std::string_view text) = 0;
    // The message line (row 2) during a controller reset, and its blanking.
    virtual void ShowResetWait() = 0;
    virtual void ClearMessageLine() = 0;
    // The error box of an unreadable environment file.
    virtual void ShowEnvironmentError() = 0;
    // A DISC node without its function node below it.
    virtual void ShowNoFunctionFound() = 0;
    // Dual trace: one printer line per node queued for the controller.
    virtual void PrintQueuedNode(int position, int type, int value) = 0;
};

// The environment as the controller describes it and as the file holds it.
struct FunctionDescriptor {
    std::vector<int> numbers; // 2N + 5 numbers, the first N
    std::string name;         // four characters
};

struct EnvironmentData {
    int modelClass = 1;             // line 1
    ReferenceQuantities quantities; // lines 2-5
    std::vector<FunctionDescriptor> functions;
};

enum class WordFile { State, Ascii, Extended, Config };

// The project files.  Readers return nothing for a missing file; writers
// replace the file whole (beside it, then renamed) and report success.
class ProjectFiles {
public:
    virtual ~ProjectFiles() = default;
    virtual std::optional<std::vector<FileNode>> ReadLadder() = 0;
    virtual void WriteLadder(const std::vector<FileNode> &nodes) = 0;
    virtual std::optional<Bytes> ReadFile(WordFile which) = 0;
    virtual void WriteFile(WordFile which, const Bytes &bytes) = 0;
    virtual void DeleteFile(WordFile which) = 0;
    // Nothing when the file cannot be opened or read.
    virtual std::optional<EnvironmentData> ReadEnvironment() = 0;
    virtual void WriteEnvironment(const EnvironmentData &env) = 0;
};

// The controller words that describe its tables.
namespace word = config::word;

struct ReferenceLayout {
    ReferenceQuantities quantities;
    // Addresses of the tables: words 54, 56, 59, 61, 63, 65, 66, 67.
    uint16_t coils = 0, coilDisables = 0, inputs = 0, inputDisables = 0;
    uint16_t inputRegisters = 0, holdingRegisters = 0, holdingBitsA = 0, holdingBitsB = 0;
};

// One bit per coil reference, 16 per group word; a group of 0xFFFF is taken
// by a loadable function.  Wide enough for every value a node can hold.
class CoilUsageTable {
public:
    static constexpr int kGroups = 4096;
    void Clear() { groups_.fill(0); }
    // Sets the bit of reference value v; false when it was already set.
    bool Mark(uint16_t v);
    uint16_t Group(int g) const { return g >= 0 && g < kGroups ? groups_[g] : 0; }
    uint16_t &GroupRef(int g) { return groups_[g]; }

private:
    std::array<uint16_t, kGroups> groups_{};
};

class Transfers {
public:
    Transfers(Channel &channel, TransferView &view, ProjectFiles &files)
        : link_(channel), view_(view), files_(files) {}

    bool UploadComplete();
    bool UploadLadder();
    bool UploadState();
    bool UploadAscii();
    bool UploadExtended();
    bool UploadConfig();
    bool UploadEnvironment();

    bool DownloadComplete();
    bool DownloadLadder();
    bool DownloadState();
    bool DownloadAscii();
    bool DownloadExtended();
    bool DownloadConfig();

    // The controller's reference quantities and table addresses.
    LinkStatus ReadReferenceLayout(ReferenceLayout &layout);
    // The Start command: reset message, sub-function 54, Start with up to ten
    // first-byte periods for the reset.
    LinkStatus StartController();

    bool MultipleCoilFound() const { return multipleCoil_; }
    // The last configuration download found a file too short to send
    // ("Illegal Config File") and sent nothing.
    bool ConfigFileRefused() const { return configRefused_; }
    const CoilUsageTable &CoilUsage() const { return coilUsage_; }

private:
    struct NodeTransfer;

    plclink::RequestBuilder Requests() const {
        return {link_.Station(), plclink::kPcxferProgramming};
    }
    LinkStatus Send(const plclink::LinkRequest &r) { return link_.Exchange(r); }
    LinkStatus ReadWords(uint32_t address, int count, Words &out);
    LinkStatus ReadWord(uint32_t address, uint16_t &out);
    LinkStatus WriteWords(uint32_t address, std::span<const uint16_t> words);
    LinkStatus StopWithPolling();
    LinkStatus ReadWordBlock(int count, uint32_t address, Words &out);
    LinkStatus WriteWordRun(std::span<const uint16_t> words, uint32_t address);

    bool ReportUploadFailure();
    bool ReadEnvironmentFromController(EnvironmentData &env);
    bool LoadEnvironment();
    bool CheckLadderFile(const std::vector<FileNode> &nodes, int logicSize);
    bool TransferNodes(NodeTransfer &t);
    bool Flush(NodeTransfer &t);
    void CheckCoils(const std::vector<plclink::LinkNode> &buffer);
    void MarkFunctionCoils(const std::vector<plclink::LinkNode> &buffer, std::size_t disc);
    LinkStatus WriteCoilUsage();

    Channel &link_;
    TransferView &view_;
    ProjectFiles &files_;

    // Kept between ladder downloads.
    ReferenceQuantities environment_;
    std::array<std::vector<int>, 32> functionTable_;
    CoilUsageTable coilUsage_;
    bool multipleCoil_ = false;
    bool configRefused_ = false;
    // The last configuration download sent its table, but the controller
    // did not start on it.
    bool startFailed_ = false;
};

// The loadable-function table entry of a function node code.
inline int FunctionEntry(int opcode) {
    return opcode / 32 + (opcode % 4) * 8;
}

} // namespace pcxfer
