// A serial port on virtual time with a scripted controller behind it: every
// poll of the queue is one step of the clock, and each frame written is
// answered with the bytes the script gives, arriving at the polls it gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/serial_port.h"
#include "tests/support/check_value.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;

using testsupport::BitwiseCrc;
using testsupport::Framed;

// Bytes arriving from the controller: the first `after` polls after the
// frame was written, then one every `spacing` polls.
struct Chunk {
    Bytes bytes;
    int after = 20;
    double spacing = 11.5; // 11 bits at 9600 baud
};

class ScriptedSerial : public plat::SerialPort {
public:
    // The controller: the chunks that answer one written frame.
    std::function<std::vector<Chunk>(const Bytes &frame)> peer;
    // Replies used in turn when no peer is set (an empty one is silence).
    std::deque<std::vector<Chunk>> replies;

    std::vector<std::string> opens;
    std::vector<std::pair<uint16_t, uint8_t>> portOuts;
    std::vector<Bytes> frames;
    long busyPasses = 0;
    bool failOpen = false;
    bool faultOnNextRead = false;
    long polls = 0;

    void Open(std::string_view s) override {
        opens.emplace_back(s);
        if (failOpen) throw plat::IoError(2, "open", "COM1");
        open_ = true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }

    void Write(std::span<const uint8_t> bytes) override {
        Bytes frame(bytes.begin(), bytes.end());
        frames.push_back(frame);
        std::vector<Chunk> answer;
        if (peer) {
            answer = peer(frame);
        } else if (!replies.empty()) {
            answer = replies.front();
            replies.pop_front();
        }
        for (const Chunk &c : answer)
            Arrive(c);
    }
    // Bytes that arrive without a request, relative to now.
    void Arrive(const Chunk &c) {
        for (size_t i = 0; i < c.bytes.size(); ++i)
            arrivals_.push_back(
                {polls + c.after + static_cast<long>(c.spacing * double(i)), c.bytes[i]});
        std::stable_sort(arrivals_.begin(), arrivals_.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    int BytesWaiting() override {
        ++polls;
        while (!arrivals_.empty() && arrivals_.front().first <= polls) {
            if (queue_.size() < static_cast<size_t>(kQueueSize))
                queue_.push_back(arrivals_.front().second);
            arrivals_.pop_front();
        }
        return static_cast<int>(queue_.size());
    }
    std::vector<uint8_t> Read(int n) override {
        Bytes out;
        while (n-- > 0 && !queue_.empty()) {
            out.push_back(queue_.front());
            queue_.pop_front();
        }
        return out;
    }
    std::vector<uint8_t> Peek(int n) override {
        return {queue_.begin(),
                queue_.begin() + std::clamp<long>(n, 0, static_cast<long>(queue_.size()))};
    }
    void Discard() override { queue_.clear(); }
    bool TakeReceiveFault() override { return std::exchange(faultOnNextRead, false); }
    void PortOut(uint16_t a, uint8_t v) override { portOuts.emplace_back(a, v); }
    void BusyWait(int passes) override { busyPasses += passes; }

private:
    bool open_ = false;
    std::deque<std::pair<long, uint8_t>> arrivals_;
    std::deque<uint8_t> queue_;
};

} // namespace linktest
