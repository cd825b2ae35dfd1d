// The requests of a KSIM trace ("t=... RX <hex> <name>" lines), in hex
// without their check values, in the order KSIM received them.
#pragma once

#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> TraceRequests(std::istream &trace) {
    std::vector<std::string> requests;
    for (std::string line; std::getline(trace, line);) {
        std::istringstream words(line);
        std::string time, kind, hex;
        if (words >> time >> kind >> hex && kind == "RX" && hex.size() > 4)
            requests.push_back(hex.substr(0, hex.size() - 4));
    }
    return requests;
}

} // namespace testsupport
