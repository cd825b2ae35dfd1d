// A bounded run of the dispatcher fuzz: random request runs never break
// the memory checks (the sanitizer build also catches a write outside a
// table).
#include <gtest/gtest.h>

#include <random>

#include "tests/ksim/dispatch_fuzz.h"

namespace ksimtest {
namespace {

// The parameter lengths that fit each sub-function's layout (0: any).
int FittingLength(uint8_t sub, uint32_t r) {
    switch (sub) {
    case 8:
        return 4 + 3 * (1 + r % 2);
    case 9:
        return 4;
    case 12:
        return 10 + 3 * (1 + r % 3);
    case 13:
        return 10;
    case 15:
        return 6;
    case 17:
        return 12;
    case 18:
        return 9;
    case 19:
        return 12 + 3 * (1 + r % 3);
    case 55:
        return 4 + 2 * (1 + r % 17);
    case 56:
        return 2;
    default:
        return 0;
    }
}

// Where the parameters of a sub-function hold node addresses.
std::vector<int> AddressesOf(uint8_t sub) {
    switch (sub) {
    case 6:
    case 8:
    case 9:
        return {1};
    case 12:
    case 13:
        return {0, 7};
    case 15:
    case 20:
    case 45:
        return {0};
    case 17:
    case 18:
        return {0, 6};
    case 19:
        return {9};
    default:
        return {};
    }
}

TEST(KsimBadInput, BoundedDispatcherFuzzRun) {
    std::mt19937 random(2026);
    // Bytes the requests are made of: node addresses 0x0C00-0x0C07 (a page
    // byte 0, then 0x0C, then a small number), node types, counts and flags.
    const uint8_t common[] = {0, 0, 0x0C, 1, 2, 3, 4, 5, 7, 8, 12, 13, 17, 255, 0x0C, 0x80};
    int accepted = 0, edits = 0;
    for (int round = 0; round < 1000; ++round) {
        std::vector<uint8_t> data;
        for (int record = 0; record < 40; ++record) {
            uint8_t selector = static_cast<uint8_t>(random());
            uint8_t sub = kFuzzSubs[selector % std::size(kFuzzSubs)];
            int fits = FittingLength(sub, random());
            uint8_t length = static_cast<uint8_t>(fits && random() % 4 ? fits : random() % 16);
            data.push_back(selector);
            data.push_back(length);
            size_t first = data.size();
            for (int i = 0; i < length; ++i) {
                uint32_t r = random();
                data.push_back(r % 5 == 0   ? static_cast<uint8_t>(r >> 8)
                               : r % 5 == 1 ? static_cast<uint8_t>((r >> 8) % 8)
                                            : common[(r >> 8) % 16]);
            }
            // Mostly node addresses inside the rung where the layout has them.
            for (int at : AddressesOf(sub)) {
                if (at + 3 > length || random() % 4 == 0) continue;
                data[first + at] = 0, data[first + at + 1] = 0x0C;
                data[first + at + 2] = static_cast<uint8_t>(random() % 8);
            }
        }
        FuzzOutcome outcome = RunDispatchFuzz(data);
        ASSERT_EQ(outcome.broken, "") << "round " << round;
        accepted += outcome.accepted;
        edits += outcome.edits;
    }
    // Most requests are refused; the run must still reach the edits.
    EXPECT_GT(accepted, 500);
    EXPECT_GT(edits, 40) << accepted;
}

} // namespace
} // namespace ksimtest
