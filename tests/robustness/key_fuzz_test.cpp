// A bounded run of random key scripts through each program; the fuzz targets
// under fuzz/robustness run the same bodies for longer.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "key_fuzz_bodies.h"

namespace robustness {
namespace {

// maxKeys must be above zero, because the script length is taken modulo it.
struct Case {
    const char *name;
    Program program;
    int runs;
    int maxKeys;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class KeyFuzz : public ::testing::TestWithParam<Case> {};

TEST_P(KeyFuzz, RandomKeyScriptsEndCleanlyAndLeaveReadableFiles) {
    const Case &c = GetParam();
    // The seed is fixed and each program's test makes its own generator, so the run number in a
    // failure message leads back to the same script.
    std::mt19937 rng(4711);
    for (int run = 0; run < c.runs; ++run) {
        // The remainder runs from 0 to maxKeys - 1, so with maxKeys 8 a script has 1 to 8 bytes
        // and is never empty.
        std::vector<uint8_t> script(1 + rng() % c.maxKeys);
        for (auto &b : script)
            b = static_cast<uint8_t>(rng());
        ASSERT_EQ(RunKeyScript(c.program, script), "") << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyFuzz,
                         ::testing::Values(Case{"Cfgedit", Program::Cfgedit, 150, 120},
                                           Case{"Symbols", Program::Symbols, 150, 120},
                                           Case{"Pcxfer", Program::Pcxfer, 150, 120},
                                           Case{"MainMenu", Program::MainMenu, 150, 60},
                                           Case{"Keldrin", Program::Keldrin, 30, 8},
                                           Case{"Tabed", Program::Tabed, 100, 120},
                                           Case{"Ladtools", Program::Ladtools, 300, 120},
                                           Case{"Msgedit", Program::Msgedit, 150, 120}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace robustness
