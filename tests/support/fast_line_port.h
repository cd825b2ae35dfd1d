// A serial port around another whose line runs faster than the program set
// it: Open gives the inner port the program's open string with another baud
// rate.  The Linux port lets received bytes into its queue at the line rate,
// so over a pseudo-terminal the replies of a long transfer take their line
// time at the program's rate; a test that is not about that time runs the
// line at this rate instead.  The program's link still counts the silence
// that ends a frame at the rate it asked for, which is longer than the fast
// line needs, never shorter.
#pragma once

#include <string>

#include "tests/support/forwarding_port.h"

namespace testsupport {

class FastLinePort : public ForwardingPort {
public:
    static constexpr int kBaud = 1000000;

    using ForwardingPort::ForwardingPort;
    void Open(std::string_view s) override { inner_.Open(WithBaud(s, kBaud)); }

    // The open string with its rate (from after the colon to the first
    // comma) replaced; a string without a colon is left as it is.
    static std::string WithBaud(std::string_view openString, int baud) {
        std::string s(openString);
        const size_t colon = s.find(':');
        if (colon == std::string::npos) return s;
        const size_t comma = s.find(',', colon);
        s.replace(colon + 1, (comma == std::string::npos ? s.size() : comma) - colon - 1,
                  std::to_string(baud));
        return s;
    }
};

} // namespace testsupport
