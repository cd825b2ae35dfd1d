// The serial port of the VKT8 benchmarks, counting the bytes both ways and
// the exchanges (every write starts one).
#pragma once

#include "platform/serial_port.h"

namespace vkt8::bench {

// Counts what goes over the line; every write starts an exchange.
class CountingPort : public plat::SerialPort {
public:
    explicit CountingPort(plat::SerialPort &inner) : inner_(inner) {}
    void Open(std::string_view s) override { inner_.Open(s); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Write(std::span<const uint8_t> b) override {
        bytes += static_cast<long>(b.size());
        ++exchanges;
        inner_.Write(b);
    }
    int BytesWaiting() override { return inner_.BytesWaiting(); }
    PollResult PollUntilChange(int w, int m) override { return inner_.PollUntilChange(w, m); }
    PollResult PollUntilQuiet(int w, int q) override { return inner_.PollUntilQuiet(w, q); }
    std::vector<uint8_t> Read(int n) override {
        std::vector<uint8_t> r = inner_.Read(n);
        bytes += static_cast<long>(r.size());
        return r;
    }
    void Discard() override { inner_.Discard(); }
    bool TakeReceiveFault() override { return inner_.TakeReceiveFault(); }
    void PortOut(uint16_t a, uint8_t v) override { inner_.PortOut(a, v); }
    void BusyWait(int passes) override { inner_.BusyWait(passes); }
    long bytes = 0, exchanges = 0;

private:
    plat::SerialPort &inner_;
};

} // namespace vkt8::bench
