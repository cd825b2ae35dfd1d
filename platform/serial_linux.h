// The serial port on Linux.  "COM1:" is the entry COM1 of the working
// directory (any case; normally a link to /dev/ttyUSB0 or a pseudo-terminal),
// else /dev/ttyS0; "COM2:" likewise with COM2 and /dev/ttyS1.
//
// The receive queue of 256 bytes lives here, not in the driver.  Drivers hand
// over received bytes in batches (a UART every 8 bytes, a USB adapter every
// few milliseconds); each byte enters the queue no sooner than 0.95 character
// times after the one before it, so that the queue fills as steadily as the
// line delivered it and a pause in the queue is a pause on the line.  Bytes
// beyond 256 are lost, as the PC lost them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/poll_clock.h"
#include "platform/serial_line.h"
#include "platform/serial_port.h"

namespace plat {

// The parts of an open string "COM1:9600,e,7,1,cs,ds,cd" that the port uses.
struct PortOpenString {
    int portNumber = 1; // 1 or 2
    serial::LineFormat format;
};
// Nothing when the string does not name COM1: or COM2: with a usable format.
std::optional<PortOpenString> ParsePortOpenString(std::string_view openString);

class LinuxSerialPort final : public SerialPort {
public:
    // workingDirectory is where COM1 and COM2 are looked for; onPoll runs at
    // every poll (the terminal flushes its screen there).
    LinuxSerialPort(PollClock &clock, std::string workingDirectory,
                    std::function<void()> onPoll = {});
    ~LinuxSerialPort() override;

    void Open(std::string_view openString) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    void Write(std::span<const uint8_t> bytes) override;
    int BytesWaiting() override;
    PollResult PollUntilChange(int waiting, int maxPolls) override;
    PollResult PollUntilQuiet(int waiting, int quietPolls) override;
    PollResult PollUntilCount(int waiting, int count, int quietPolls) override;
    std::vector<uint8_t> Read(int n) override;
    std::vector<uint8_t> Peek(int n) override;
    void Discard() override;
    bool DiscardWaiting() override;
    bool TakeReceiveFault() override;
    void PortOut(uint16_t ioAddress, uint8_t value) override;
    void BusyWait(int passes) override;

    // The device path COM1 or COM2 resolves to.
    std::string ResolveDevice(int portNumber) const;
    const serial::LineFormat &Format() const { return format_; }

private:
    struct Pending {
        uint8_t byte;
        int64_t release;
    };

    int Inspect(int polls);
    PollResult AwaitFrame(int waiting, int count, int quietPolls);
    int64_t LineCarried(size_t wanted) const;
    size_t Drain(int64_t now, bool lookedAway = false);
    void Release(int64_t now);
    int64_t CharacterNanos() const;
    bool WaitReadable(int64_t until, bool forBytes = true);
    void CheckErrorCounters();

    PollClock &clock_;
    std::string dir_;
    std::function<void()> onPoll_;
    int fd_ = -1;
    int portNumber_ = 0;
    serial::LineFormat format_;
    std::deque<uint8_t> queue_;
    std::deque<Pending> pending_;
    int64_t lastRelease_ = 0;
    int64_t lastLook_ = 0;     // when the driver was last read
    int64_t frontRelease_ = 0; // when the oldest byte waiting entered the queue
    std::vector<uint8_t> drained_;
    std::optional<uint64_t> errorBaseline_;
    bool fault_ = false;
    bool breakOn_ = false;
    bool hungUp_ = false; // the port reported an error or a hang-up
};

} // namespace plat
