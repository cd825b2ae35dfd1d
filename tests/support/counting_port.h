// A serial port around another that counts what goes over the line: the
// bytes both ways and the writes (each write starts an exchange).
#pragma once

#include "tests/support/forwarding_port.h"

namespace testsupport {

class CountingPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    void Write(std::span<const uint8_t> b) override {
        bytes += static_cast<long>(b.size());
        ++writes;
        inner_.Write(b);
    }
    std::vector<uint8_t> Read(int n) override {
        std::vector<uint8_t> r = inner_.Read(n);
        bytes += static_cast<long>(r.size());
        return r;
    }
    long bytes = 0, writes = 0;
};

} // namespace testsupport
