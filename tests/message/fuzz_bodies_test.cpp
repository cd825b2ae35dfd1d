// A bounded random run of the fuzz checks, so that every test run tries them.
#include "fuzz_bodies.h"

#include <gtest/gtest.h>

#include <random>

#include "message/words.h"

namespace message::fuzz {
namespace {

TEST(MessageFuzzChecks, RandomFilesAndTexts) {
    std::mt19937 rng(22);
    const std::string_view alphabet = "'[(AIOHB),X/F0123456789 DZ'";
    for (int i = 0; i < 3000; ++i) {
        // A file of a few plausible messages with bytes changed at random.
        Words w;
        for (int m = 1; m <= static_cast<int>(rng() % 4); ++m) {
            Words msg = Translate("'AB',X,", Checks::File).words;
            msg[1] = static_cast<uint16_t>(m * 2 + rng() % 2);
            w.insert(w.end(), msg.begin(), msg.end());
        }
        w.resize(w.size() + rng() % 4, 0);
        std::vector<uint8_t> b = ToBytes(w);
        for (int k = static_cast<int>(rng() % 3); k > 0 && !b.empty(); --k)
            b[rng() % b.size()] = static_cast<uint8_t>(rng());
        if (rng() % 5 == 0) b.push_back(0x80);
        ASSERT_EQ(CheckMessageFile(b), "") << i;

        std::string text;
        for (int k = static_cast<int>(rng() % 40); k > 0; --k)
            text += alphabet[rng() % alphabet.size()];
        ASSERT_EQ(CheckTranslation({reinterpret_cast<const uint8_t *>(text.data()), text.size()}),
                  "")
            << text;
    }
}

} // namespace
} // namespace message::fuzz
