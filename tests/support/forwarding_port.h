// A serial port that hands every call to another: the base of the ports that
// tests put around the real one to watch or change one thing.
#pragma once

#include "platform/serial_port.h"

namespace testsupport {

class ForwardingPort : public plat::SerialPort {
public:
    explicit ForwardingPort(plat::SerialPort &inner) : inner_(inner) {}
    void Open(std::string_view s) override { inner_.Open(s); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Write(std::span<const uint8_t> b) override { inner_.Write(b); }
    int BytesWaiting() override { return inner_.BytesWaiting(); }
    PollResult PollUntilChange(int w, int m) override { return inner_.PollUntilChange(w, m); }
    PollResult PollUntilQuiet(int w, int q) override { return inner_.PollUntilQuiet(w, q); }
    PollResult PollUntilCount(int w, int c, int q) override {
        return inner_.PollUntilCount(w, c, q);
    }
    std::vector<uint8_t> Peek(int n) override { return inner_.Peek(n); }
    std::vector<uint8_t> Read(int n) override { return inner_.Read(n); }
    void Discard() override { inner_.Discard(); }
    bool DiscardWaiting() override { return inner_.DiscardWaiting(); }
    bool TakeReceiveFault() override { return inner_.TakeReceiveFault(); }
    void PortOut(uint16_t a, uint8_t v) override { inner_.PortOut(a, v); }
    void BusyWait(int passes) override { inner_.BusyWait(passes); }

protected:
    plat::SerialPort &inner_;
};

} // namespace testsupport
