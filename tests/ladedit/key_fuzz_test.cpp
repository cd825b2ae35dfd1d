// A bounded run of random key scripts through the editor; the fuzz target
// under fuzz/ladedit runs the same body for longer.
#include <gtest/gtest.h>

#include <random>

#include "key_fuzz_body.h"

namespace ladedit::fuzz {
namespace {

TEST(KeyFuzz, RandomKeyScriptsLeaveAValidNetwork) {
    std::mt19937 rng(4711);
    for (int run = 0; run < 300; ++run) {
        std::vector<uint8_t> script(1 + rng() % 120);
        for (auto &b : script)
            b = static_cast<uint8_t>(rng());
        const std::string error = RunKeyScript(script);
        ASSERT_EQ(error, "") << "run " << run;
    }
}

} // namespace
} // namespace ladedit::fuzz
