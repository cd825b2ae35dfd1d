// The controller's own default: a K12M with 4k words of user memory, laid
// out the way the configuration editor lays out its default configuration,
// with the sizes, segments, messages and extended memory as chosen.
#pragma once

#include <cstdint>
#include <vector>

namespace ksim {

struct ModelChoice {
    int q0 = 256, q1 = 256, q3 = 16, q4 = 2048;
    int segments = 1;
    int messages = 0, messageWords = 0;
    int extendedRow = 1; // 1 none, 2..7 = 16k..96k
    int batteryCoil = 0;
    bool skips = false;
};

// The configuration table, words 0 .. C-1 (C = word 72).
std::vector<uint16_t> BuildK12Configuration(const ModelChoice &choice);

} // namespace ksim
