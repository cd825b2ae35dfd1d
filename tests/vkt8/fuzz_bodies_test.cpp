// Bounded runs of the fuzz targets' checks: seeded random input, and the
// inputs that once mattered.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz_bodies.h"

namespace {

// An empty alphabet gives raw bytes over the full 0 to 255 range; testing for it first also avoids
// a modulo by zero.
std::vector<uint8_t> Random(std::mt19937 &rng, size_t n, std::string_view alphabet = {}) {
    std::vector<uint8_t> out(n);
    for (uint8_t &b : out)
        b = alphabet.empty() ? static_cast<uint8_t>(rng())
                             : static_cast<uint8_t>(alphabet[rng() % alphabet.size()]);
    return out;
}

TEST(Vkt8Fuzz, OnlineTranslationOfRandomTexts) {
    std::mt19937 rng(18);
    const std::string_view syntax = "'(),/[]0123456789IFOHBXAabcdefDE ";
    for (int i = 0; i < 3000; ++i) {
        // Every third text, from i = 0, is raw bytes. Lengths reach 1199, so some texts pass the
        // 1120 characters the check keeps.
        const std::vector<uint8_t> text = Random(rng, rng() % 1200, i % 3 ? syntax : "");
        const std::string broken = vkt8::fuzz::CheckOnlineTranslation(text);
        ASSERT_EQ(broken, "") << std::string(text.begin(), text.end());
    }
    // The longest texts: 1120 characters of one element each.
    std::string many;
    while (many.size() < 1200)
        many += "I4,";
    EXPECT_EQ(vkt8::fuzz::CheckOnlineTranslation(
                  {reinterpret_cast<const uint8_t *>(many.data()), many.size()}),
              "");
}

TEST(Vkt8Fuzz, RandomControllerReplies) {
    std::mt19937 rng(4);
    for (int i = 0; i < 40; ++i) {
        // The first session takes 82 bytes for the controller's tables before any go to replies,
        // so shorter inputs leave the replies unchanged.
        const std::vector<uint8_t> input = Random(rng, rng() % 1500);
        const std::string broken = vkt8::fuzz::CheckControllerReplies(input);
        ASSERT_EQ(broken, "") << "input " << i;
    }
    // With no input every byte reads as 0, below the 160 that replaces a reply, so the controller
    // answers everything itself.
    EXPECT_EQ(vkt8::fuzz::CheckControllerReplies({}), "");
}

} // namespace
