// The serial port to the controller (COM1 or COM2), as the PC's UART was:
// a 256-byte receive queue that is polled, and writes of whole frames.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

class SerialPort {
public:
    static constexpr int kQueueSize = 256;
    virtual ~SerialPort() = default;

    // openString as "COM1:9600,e,7,1,cs,ds,cd"; throws IoError when the port
    // cannot be opened or is not a terminal.
    virtual void Open(std::string_view openString) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // One write, nothing added.
    virtual void Write(std::span<const uint8_t> bytes) = 0;
    // One poll of the receive queue: the number of bytes waiting.  Each call
    // stands for 100 microseconds of line time (paced in real mode).
    virtual int BytesWaiting() = 0;
    int FreeSpace() { return kQueueSize - BytesWaiting(); }
    // Polls until the number of bytes waiting differs from `waiting`, at most
    // maxPolls polls.  The same as calling BytesWaiting() in a loop; a port may
    // sleep through polls in which nothing can arrive.
    struct PollResult {
        int polls;   // polls spent, 1 to maxPolls (0 when maxPolls < 1)
        int waiting; // bytes waiting after the last of them
    };
    virtual PollResult PollUntilChange(int waiting, int maxPolls) {
        PollResult r{0, waiting};
        while (r.polls < maxPolls) {
            ++r.polls;
            r.waiting = BytesWaiting();
            if (r.waiting != waiting) break;
        }
        return r;
    }
    // Polls until the number of bytes waiting has stayed the same for
    // quietPolls polls in a row: the silence that ends a frame.  The same as
    // calling PollUntilChange until it sees no change; a port may compute the
    // polls at which bytes it already holds enter the queue instead of waking
    // for each.
    virtual PollResult PollUntilQuiet(int waiting, int quietPolls) {
        PollResult total{0, waiting};
        for (;;) {
            PollResult r = PollUntilChange(total.waiting, quietPolls);
            total.polls += r.polls;
            if (r.waiting == total.waiting) return total;
            total.waiting = r.waiting;
        }
    }
    // Polls until at least `count` bytes are waiting, or until the number
    // waiting has stayed the same for quietPolls polls in a row, whichever
    // comes first: a frame whose length is known.  The same as calling
    // PollUntilChange until one of them; a port may sleep until the last of
    // the count could be in instead of waking for each byte before it.
    virtual PollResult PollUntilCount(int waiting, int count, int quietPolls) {
        PollResult total{0, waiting};
        while (total.waiting < count) {
            PollResult r = PollUntilChange(total.waiting, quietPolls);
            total.polls += r.polls;
            if (r.waiting == total.waiting) break;
            total.waiting = r.waiting;
        }
        return total;
    }
    // The first n bytes received and not yet read, left where they are: those
    // waiting, and a port may add those it holds that are still to enter the
    // queue.  Fewer when it holds fewer, none from a port that does not show
    // them.  For planning a wait; what is taken comes through Read.
    virtual std::vector<uint8_t> Peek(int /*n*/) { return {}; }
    // Takes up to n bytes from the receive queue.
    virtual std::vector<uint8_t> Read(int n) = 0;
    // Discards whatever is waiting in the receive queue.
    virtual void Discard() = 0;
    // One poll, then Discard: true when the poll found bytes waiting.  A port
    // that holds nothing and has nothing from the line may count the poll
    // without waiting for it.
    virtual bool DiscardWaiting() {
        const bool waiting = BytesWaiting() > 0;
        Discard();
        return waiting;
    }
    // True once when a receive fault (overrun, parity, framing) happened since
    // the last call.
    virtual bool TakeReceiveFault() = 0;
    // The PC's line-control register writes (0x3FB for COM1, 0x2FB for COM2).
    virtual void PortOut(uint16_t ioAddress, uint8_t value) = 0;
    // Empty passes of a busy loop, 2 microseconds each.
    virtual void BusyWait(int passes) = 0;
};

} // namespace plat
