// A serial port around another that counts what goes over the line: the
// bytes both ways and the writes (each write starts an exchange).
#pragma once

#include "platform/serial_port.h"

namespace testsupport {

class CountingPort : public plat::SerialPort {
public:
    explicit CountingPort(plat::SerialPort &inner) : inner_(inner) {}
    void Open(std::string_view s) override { inner_.Open(s); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Write(std::span<const uint8_t> b) override {
        bytes += static_cast<long>(b.size());
        ++writes;
        inner_.Write(b);
    }
    int BytesWaiting() override { return inner_.BytesWaiting(); }
    PollResult PollUntilChange(int w, int m) override { return inner_.PollUntilChange(w, m); }
    PollResult PollUntilQuiet(int w, int q) override { return inner_.PollUntilQuiet(w, q); }
    PollResult PollUntilCount(int w, int c, int q) override {
        return inner_.PollUntilCount(w, c, q);
    }
    std::vector<uint8_t> Peek(int n) override { return inner_.Peek(n); }
    std::vector<uint8_t> Read(int n) override {
        std::vector<uint8_t> r = inner_.Read(n);
        bytes += static_cast<long>(r.size());
        return r;
    }
    void Discard() override { inner_.Discard(); }
    bool TakeReceiveFault() override { return inner_.TakeReceiveFault(); }
    void PortOut(uint16_t a, uint8_t v) override { inner_.PortOut(a, v); }
    void BusyWait(int passes) override { inner_.BusyWait(passes); }
    long bytes = 0, writes = 0;

private:
    plat::SerialPort &inner_;
};

} // namespace testsupport
