/*
 * Checks how a run of loadable blocks in an array of words is walked, and which stretch of a
 * configuration file holds such blocks. WalkLoadableBlocks takes the words, a start, an end and a
 * limit, and answers with the places found, whether an end mark closed the run, and a problem
 * text, empty when nothing went wrong. LoadableAreaOf supplies start and end for a configuration,
 * or a text saying why it has none. The last test sends random files through both.
 */
#include <gtest/gtest.h>

#include <random>

#include "config/config_image.h"
#include "config/dx.h"
#include "fuzz_bodies.h"

namespace config {
namespace {

using Words = std::vector<uint16_t>;

// The node count moves the name: with one node it begins at byte 9, with three at byte 13. Blocks
// of different node counts show that the walk works the place out instead of assuming it.
Words Block(const std::string &name, std::initializer_list<uint16_t> body, int nodes = 1) {
    std::vector<std::pair<int, int>> pairs(static_cast<std::size_t>(nodes), {4, 0});
    return EncodeLoadableBlock({name, 0x3F, 10, pairs, body});
}

TEST(LoadableWalk, PlacesNamesAndTheEndMark) {
    const Words a = Block("AAAA", {1, 2}), b = Block("BBBB", {3}, 3);
    Words w = a;
    w.insert(w.end(), b.begin(), b.end());
    const BlockWalk plain = WalkLoadableBlocks(w, 0, w.size(), 40);
    ASSERT_EQ(plain.blocks.size(), 2u);
    EXPECT_EQ(plain.blocks[0].position, 1);
    EXPECT_EQ(plain.blocks[0].length, static_cast<int>(a.size()));
    EXPECT_EQ(plain.blocks[1].position, static_cast<int>(a.size()) + 1);
    EXPECT_EQ(plain.blocks[1].name, "BBBB"); // at 2n + 7 with n = 3
    EXPECT_FALSE(plain.endMark);
    EXPECT_EQ(plain.problem, "");
    w.push_back(0);
    w.push_back(0x1234); // behind the end mark: not walked
    const BlockWalk marked = WalkLoadableBlocks(w, 0, w.size(), 40);
    EXPECT_EQ(marked.blocks.size(), 2u);
    EXPECT_TRUE(marked.endMark);
    // With a limit of one the second block is sound but finds no place. The text gives its 0-based
    // word, whereas `position` is 1-based.
    EXPECT_EQ(WalkLoadableBlocks(w, 0, w.size(), 1).problem,
              "MORE THAN 1 BLOCKS: BLOCK AT WORD " + std::to_string(a.size()) +
                  " AND THOSE BEHIND IT ARE LEFT OUT");
    // An area that ends inside the second block.
    EXPECT_EQ(WalkLoadableBlocks(w, 0, a.size() + 2, 40).problem,
              "BLOCK AT WORD " + std::to_string(a.size()) + " RUNS PAST THE END (" +
                  std::to_string(b.size()) + " WORDS)");
}

TEST(LoadableWalk, UnsoundBlocksEndTheWalk) {
    struct Case {
        const char *what;
        Words words;
        std::string problem;
    };
    Words four = Block("FOUR", {1, 2, 3, 4});
    // The node count is the high byte of word 1. Putting 4 there and keeping the low byte leaves
    // the length sound, so the count alone can stop the walk.
    four[1] = static_cast<uint16_t>(0x0400 | (four[1] & 0xFF));
    const Case cases[] = {
        {"one word", {1}, "BLOCK AT WORD 0 IS TOO SHORT TO HOLD ITS NAME"},
        {"name cut", {6, 0x0100, 0, 0, 0, 0}, "BLOCK AT WORD 0 IS TOO SHORT TO HOLD ITS NAME"},
        {"four nodes", four, "BLOCK AT WORD 0 HAS 4 NODES"},
        {"past the file", {9, 0x0100}, "BLOCK AT WORD 0 RUNS PAST THE END (9 WORDS)"},
    };
    for (const Case &c : cases) {
        const BlockWalk w = WalkLoadableBlocks(c.words, 0, c.words.size(), 40);
        EXPECT_TRUE(w.blocks.empty()) << c.what;
        EXPECT_EQ(w.problem, c.problem) << c.what;
    }
    // Seven words hold a one-node block's 13 bytes.
    const Words seven = {7, 0x0104, 0x003F, 0, 0x0A41, 0x4243, 0x4400};
    EXPECT_EQ(WalkLoadableBlocks(seven, 0, 7, 40).blocks.at(0).name, "ABCD");
}

TEST(LoadableArea, WhereAConfigurationKeepsItsBlocks) {
    struct Case {
        int model, functions, trafficCop;
        std::size_t from, end;
        std::string none;
    };
    // The area starts behind the 176-word fixed table and ends at the traffic cop, whose place is
    // in word 89. Where that place lies past the 200 words or before 176, the end falls back to
    // the file's size, hence 200 for both 5000 and 100.
    const Case cases[] = {
        {0x0044, 18, 190, 0, 0, "WORD 98 HOLDS 18: NO LOADABLE FUNCTIONS"},
        {0x0044, 19, 190, 176, 190, ""},
        {0x0911, 20, 190, 0, 0, "WORD 98 HOLDS 20: A K16 SHOWS NO LOADABLE FUNCTIONS BELOW 21"},
        {0x0911, 21 + 256, 190, 176, 190, ""}, // the low byte counts
        {0x0801, 22, 190, 0, 0, "AN R MODEL HAS NO LOADABLE FUNCTIONS"},
        {0x08FF, 22, 190, 0, 0, "AN R MODEL HAS NO LOADABLE FUNCTIONS"},
        {0x0921, 21, 5000, 176, 200, ""}, // a traffic cop beyond the file
        {0x0921, 21, 100, 176, 200, ""},  // or before the area
    };
    for (const Case &c : cases) {
        Words w(200, 0);
        w[48] = static_cast<uint16_t>(c.model);
        w[98] = static_cast<uint16_t>(c.functions);
        w[89] = static_cast<uint16_t>(c.trafficCop);
        const LoadableArea a = LoadableAreaOf(w);
        EXPECT_EQ(a.none, c.none) << c.model << " " << c.functions;
        if (c.none.empty()) {
            EXPECT_EQ(a.from, c.from) << c.model;
            EXPECT_EQ(a.end, c.end) << c.model;
        }
    }
    EXPECT_EQ(LoadableAreaOf(Words(176, 0)).none, "TOO SHORT FOR A CONFIGURATION: NO FUNCTIONS");
    LoadableArea k16;
    // A number of blocks fits when 18 or 20 plus that number equals `functions`; 2 gives 20 or 22,
    // and neither is 21.
    k16.functions = 21;
    EXPECT_TRUE(k16.Holds(1));  // 18 + 2 extended + 1
    EXPECT_TRUE(k16.Holds(3));  // 18 + 3
    EXPECT_FALSE(k16.Holds(2)); // one promised function is missing
}

// A bounded run of the walk fuzz target's body over random word arrays made
// of plausible pieces.
TEST(LoadableWalk, RandomFilesKeepEveryPlaceInsideItsArea) {
    std::mt19937 rng(2468);
    // Sound blocks, an end mark and broken headers: {5, 0x0100} is too short for its name, 0xFFFF
    // as a length runs past the file, and 0x0700 claims 7 nodes. Joined at random they put a break
    // behind varying numbers of good blocks.
    const Words pieces[] = {Block("AAAA", {1}),
                            Block("BBBB", {2, 3}, 2),
                            Block("CCCC", {}, 3),
                            {0},
                            {5, 0x0100},
                            {0xFFFF},
                            {3, 0x0700},
                            {0x0911},
                            {21}};
    for (int run = 0; run < 3000; ++run) {
        Words w;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const Words &p = pieces[rng() % std::size(pieces)];
            w.insert(w.end(), p.begin(), p.end());
        }
        if (rng() % 2) { // a configuration: the fixed table first
            Words table(176, 0);
            table[48] = rng() % 2 ? 0x0044 : 0x0911;
            // 18 to 23 functions and a traffic cop at 176 to 255 lie on both sides of the points
            // where LoadableAreaOf changes its answer.
            table[98] = static_cast<uint16_t>(18 + rng() % 6);
            table[89] = static_cast<uint16_t>(176 + rng() % 80);
            w.insert(w.begin(), table.begin(), table.end());
        }
        std::vector<uint8_t> bytes;
        for (uint16_t x : w) {
            bytes.push_back(static_cast<uint8_t>(x >> 8));
            bytes.push_back(static_cast<uint8_t>(x & 0xFF));
        }
        if (rng() % 4 == 0 && !bytes.empty()) bytes.pop_back(); // an odd length
        ASSERT_EQ(fuzz::CheckLoadableWalks(bytes), "") << "run " << run;
    }
}

} // namespace
} // namespace config
