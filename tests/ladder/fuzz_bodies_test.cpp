// A bounded run of the fuzz bodies over random inputs shaped like the files.
#include <gtest/gtest.h>

#include <random>

#include "fuzz_bodies.h"
#include "ladder/node.h"

namespace ladder::fuzz {
namespace {

TEST(FuzzBodies, RandomProgramFiles) {
    // A fixed seed gives the same inputs on every run, so the run number in a failure message is
    // enough to find the case again.
    std::mt19937 rng(12345);
    // Mostly the codes that give a file its shape, so that networks occur.
    const uint8_t codes[] = {0, 0, 0, 4, 4, 5, 8, 12, 17, 21, 60, 255};
    for (int run = 0; run < 3000; ++run) {
        std::vector<uint8_t> bytes;
        const int records = rng() % 40;
        for (int i = 0; i < records; ++i) {
            bytes.push_back(codes[rng() % std::size(codes)]);
            // One value in four is drawn from the full 16 bits, the others from 0 to 299. It is
            // stored low byte first, and five blanks complete the 8-byte record.
            const int value = rng() % 4 == 0 ? static_cast<int>(rng()) : rng() % 300;
            bytes.push_back(static_cast<uint8_t>(value));
            bytes.push_back(static_cast<uint8_t>(value >> 8));
            for (int j = 0; j < 5; ++j)
                bytes.push_back(' ');
        }
        // About a third of the runs lose 0 to 7 bytes, to leave a partial last record. The factor
        // (records > 0) keeps the size of an empty vector from wrapping below zero.
        bytes.resize(bytes.size() - (rng() % 3 == 0 ? rng() % 8 : 0) * (records > 0));
        const std::string error = CheckProgramFile(bytes);
        ASSERT_EQ(error, "") << "run " << run;
    }
}

TEST(FuzzBodies, RandomEnvironmentFiles) {
    std::mt19937 rng(54321);
    // The tokens mix usable numbers, one too large for an int, a non-number and all three line
    // ends, so lines break at random places.
    const char *tokens[] = {" 0 ", " 1 ",   " 2 ", " 3 ",           " 28 ", " 63 ",
                            "-7 ", " 300 ", " 4 ", " 99999999999 ", "x",    "\r\n",
                            "\n",  "\r",    "  ",  "NAME",          "\x1A"};
    for (int run = 0; run < 3000; ++run) {
        std::string text;
        const int n = rng() % 60;
        for (int i = 0; i < n; ++i)
            text += tokens[rng() % std::size(tokens)];
        const std::string error = CheckEnvironment(
            std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
        ASSERT_EQ(error, "") << "run " << run << ": " << text;
    }
}

} // namespace
} // namespace ladder::fuzz
