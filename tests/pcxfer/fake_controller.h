// Test doubles for the transfers: a controller that answers requests at the
// level of their bytes (decoded here from the frame layout, not with the link's
// own builders), a recording progress view and in-memory project files.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pcxfer/transfers.h"

namespace pcxfer::test {

struct SentRequest {
    std::vector<uint8_t> bytes;
    int Function() const { return bytes.size() > 1 ? bytes[1] : -1; }
    // The sub-function of a programming request, -1 otherwise.
    int Sub() const { return Function() == 126 && bytes.size() > 3 ? bytes[3] : -1; }
    // The word address of sub-functions 3, 4, 6, 7 and 57.
    uint32_t Address() const;
    int Count() const { return bytes.size() > 4 ? bytes[4] : 0; }
};

class FakeController : public Channel {
public:
    FakeController();

    // Memory: words of page 0 (0-0x7FFF) and page 15 (0x8000 up).
    std::vector<uint16_t> words = std::vector<uint16_t>(0x10000, 0);
    std::vector<plclink::LinkNode> logic = std::vector<plclink::LinkNode>(0x10000);
    std::vector<uint16_t> extended; // register 10000 first
    struct Descriptor {
        std::vector<uint8_t> bytes;
        std::string name;
    };
    std::vector<Descriptor> descriptors; // number k is descriptors[k - 1]

    // A fault decides the outcome of request n (from 0) instead of the memory.
    std::function<std::optional<LinkStatus>(int index, const SentRequest &)> fault;
    // The reply bytes stored with a fault (offset 1 = 141 for a NAK to logic).
    std::vector<uint8_t> faultReply;
    int busyPolls = 0; // polls that stay busy after a Busy
    bool portOpens = true;

    std::vector<SentRequest> sent;
    int opens = 0, closes = 0;
    bool open = false;
    bool loggedIn = false, stopped = false;
    bool dual = false;
    int resetPeriods = -1; // periods given to the last Start

    // Convenience for tests.
    void SetQuantities(uint16_t q0, uint16_t q1, uint16_t q3, uint16_t q4);
    std::vector<int> Subs() const; // sub-function (or 1000 + function) of every request
    std::vector<const SentRequest *> WithSub(int sub) const;

    bool OpenPort() override;
    void ClosePort() override;
    LinkStatus Exchange(const plclink::LinkRequest &request) override;
    const plclink::LinkReply &Reply() const override { return reply_; }
    LinkStatus PollUntilReady() override;
    LinkStatus ExchangeAwaitingReset(const plclink::LinkRequest &request, int periods) override;
    uint8_t Station() const override { return 1; }
    bool DualTrace() const override { return dual; }

private:
    LinkStatus Answer(const SentRequest &r);
    plclink::LinkReply reply_;
};

class RecordingView : public TransferView {
public:
    std::vector<std::string> begins, messages, printed;
    std::vector<int> remaining;
    int resetWaits = 0, environmentErrors = 0, noFunction = 0;

    void Begin(std::string_view op, std::string_view item) override {
        begins.push_back(std::string(op) + "/" + std::string(item));
    }
    void ShowRemaining(int n) override { remaining.push_back(n); }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ShowResetWait() override { ++resetWaits; }
    void ClearMessageLine() override {}
    void ShowEnvironmentError() override { ++environmentErrors; }
    void ShowNoFunctionFound() override { ++noFunction; }
    void PrintQueuedNode(int pos, int type, int value) override {
        printed.push_back(std::to_string(pos) + " " + std::to_string(type) + " " +
                          std::to_string(value));
    }
};

class MemoryFiles : public ProjectFiles {
public:
    std::optional<std::vector<FileNode>> ladder;
    std::map<WordFile, Bytes> files;
    std::optional<EnvironmentData> environment;
    int writes = 0;

    std::optional<std::vector<FileNode>> ReadLadder() override { return ladder; }
    void WriteLadder(const std::vector<FileNode> &nodes) override {
        ladder = nodes;
        ++writes;
    }
    std::optional<Bytes> ReadFile(WordFile w) override {
        auto it = files.find(w);
        return it == files.end() ? std::nullopt : std::optional<Bytes>(it->second);
    }
    void WriteFile(WordFile w, const Bytes &b) override {
        files[w] = b;
        ++writes;
    }
    void DeleteFile(WordFile w) override { files.erase(w); }
    std::optional<EnvironmentData> ReadEnvironment() override { return environment; }
    void WriteEnvironment(const EnvironmentData &e) override {
        environment = e;
        ++writes;
    }
};

} // namespace pcxfer::test
