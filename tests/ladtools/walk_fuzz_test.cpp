// A bounded run of the walk's fuzz body: random program files checked
// against random environments.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "walk_fuzz_body.h"

namespace ladtools::fuzz {
namespace {

TEST(WalkFuzz, RandomProgramsAgainstRandomEnvironments) {
    // The seed is fixed and the standard defines the engine's sequence, so the run number in a
    // failure leads back to the same bytes.
    std::mt19937 rng(20260);
    // Line ends are listed three times so that random text breaks into lines often enough to
    // resemble an environment file.
    const char *tokens[] = {" 0 ",  " 1 ",  " 2 ",  " 3 ",   " 16 ", " 256 ",   " 4 ",
                            " 28 ", " 60 ", " 92 ", " 255 ", "-1 ",  " 65535 ", "x",
                            "\r\n", "\r\n", "\r\n", "  ",    "NAME", " 200 ",   " 192 "};
    // Mostly the codes that give a file its shape, and every kind of node.
    const uint8_t codes[] = {0,  0,  0,  4,  4,  5,  8,  9,  12, 13, 14, 15,  16,  17,
                             18, 19, 21, 24, 26, 27, 28, 29, 60, 92, 61, 255, 100, 3};
    for (int run = 0; run < 800; ++run) {
        std::string env;
        const int tokensUsed = rng() % 60;
        for (int i = 0; i < tokensUsed; ++i)
            env += tokens[rng() % std::size(tokens)];
        // The length must fit the leading byte, which counts pairs: at most 2 * 255 = 510 and
        // even. A text of 77 bytes is cut to 76 and announced as 38.
        env.resize(std::min<std::size_t>(env.size(), 510) & ~std::size_t{1});
        std::vector<uint8_t> bytes{static_cast<uint8_t>(env.size() / 2)};
        bytes.insert(bytes.end(), env.begin(), env.end());
        const int records = rng() % 60;
        for (int i = 0; i < records; ++i) {
            bytes.push_back(codes[rng() % std::size(codes)]);
            // One value in three is arbitrary; the rest run from -1 to 598, where references are
            // likely to fall near the limits of a range. It is stored low byte first.
            const int value = rng() % 3 == 0 ? static_cast<int>(rng()) : rng() % 600 - 1;
            bytes.push_back(static_cast<uint8_t>(value));
            bytes.push_back(static_cast<uint8_t>(value >> 8));
            for (int j = 0; j < 5; ++j)
                bytes.push_back(' ');
        }
        // In about a quarter of the runs up to seven bytes are cut off, which leaves the last
        // record incomplete but never removes it whole.
        if (rng() % 4 == 0 && records > 0) bytes.resize(bytes.size() - rng() % 8);
        ASSERT_EQ(CheckWalk(bytes), "") << "run " << run;
    }
}

TEST(WalkFuzz, RandomIndexesAndMnemonicFiles) {
    std::mt19937 rng(4242);
    // Five characters are copied from each entry, so none may be shorter; the last one is five
    // zero bytes.
    const char *names[] = {"!!!!0", "!!!!1", "!!!!3", "!!!!4", "PUMP ",     "pump ",
                           " LOW ", "ZZZZZ", "A    ", "     ", "\0\0\0\0\0"};
    const uint8_t codes[] = {0, 0, 4, 4, 5, 8, 9, 12, 16, 17, 18, 21, 24, 28, 60, 255};
    for (int run = 0; run < 400; ++run) {
        std::vector<uint8_t> bytes(2);
        bytes[0] = static_cast<uint8_t>(rng() % 12);
        bytes[1] = static_cast<uint8_t>(rng() % 12);
        for (int i = 0; i < bytes[0]; ++i) {
            const char *name = names[rng() % std::size(names)];
            bytes.insert(bytes.end(), name, name + 5);
            const int record = rng() % 4 == 0 ? static_cast<int>(rng()) : rng() % 20;
            bytes.push_back(static_cast<uint8_t>(record));
            bytes.push_back(static_cast<uint8_t>(record >> 8));
        }
        for (int i = 0; i < bytes[1]; ++i) {
            // The first record has a number after five blanks, unlike those behind it, which start
            // with a name. All are filled up to the 53 bytes CheckTransfer takes for each.
            std::string record = i == 0 ? "     " + std::to_string(rng() % 9) + "    x    3" : "";
            if (i > 0) record = names[rng() % std::size(names)];
            record.resize(53, ' ');
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        // The cut comes before the program is added, so the two leading counts then promise more
        // than is there and the first program bytes are read as index or names. At least 23 bytes
        // less at most 19 leaves both counts in place.
        if (rng() % 3 == 0 && bytes.size() > 22) bytes.resize(bytes.size() - rng() % 20);
        const int records = rng() % 40;
        for (int i = 0; i < records; ++i) {
            bytes.push_back(codes[rng() % std::size(codes)]);
            const int value = rng() % 3 == 0 ? static_cast<int>(rng()) : rng() % 600 - 1;
            bytes.push_back(static_cast<uint8_t>(value));
            bytes.push_back(static_cast<uint8_t>(value >> 8));
            const char *name = names[rng() % std::size(names)];
            bytes.insert(bytes.end(), name, name + 5);
        }
        ASSERT_EQ(CheckTransfer(bytes), "") << "run " << run;
    }
}

} // namespace
} // namespace ladtools::fuzz
