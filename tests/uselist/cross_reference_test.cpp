/*
 * Checks the decoding of cross-reference records from raw bytes, then the same through a file,
 * where a missing file gives no result at all instead of an empty one.
 */
#include "uselist/cross_reference.h"

#include <gtest/gtest.h>

#include "platform/test/harness.h"

namespace uselist {
namespace {

TEST(CrossReference, RecordsOfFourWordsLowByteFirst) {
    const std::vector<uint8_t> bytes = {
        0x01, 0x02, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, // index 16, third word 0
        0x00, 0x00, 0x34, 0x12, 0xFF, 0x7F, 0x00, 0x00, // index 0x1234, third word 32767
        0x00, 0x00, 0x05, 0x00, 0x00, 0x80, 0x00, 0x00, // third word -32768: does not count
        0x00, 0x00, 0xFF, 0xFF, 0xFF,                   // a cut record
    };
    // The third word is read as signed, so 0x7FFF counts and 0x8000 does not. Records that do not
    // count are still returned; the 5 bytes left after three whole records are only reported as a
    // number.
    const CrossReferenceRead r = ParseCrossReference(bytes);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].Index(), 16);
    EXPECT_EQ(r.records[0].words[0], 0x0201);
    EXPECT_TRUE(r.records[0].Counts());
    EXPECT_EQ(r.records[1].Index(), 0x1234);
    EXPECT_TRUE(r.records[1].Counts());
    EXPECT_FALSE(r.records[2].Counts());
    EXPECT_EQ(r.partialBytes, 5);
}

TEST(CrossReference, AMissingFileIsNoneAndNamesAreBlindToCase) {
    plat::test::Harness h;
    EXPECT_FALSE(ReadCrossReference(h.files, "PUMP.xds").has_value());
    const uint8_t one[8] = {0, 0, 3, 0, 0, 0, 0, 0};
    h.files.WriteAll("PUMP.XDS", one);
    const auto r = ReadCrossReference(h.files, "pump.xds");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->records.size(), 1u);
    EXPECT_EQ(r->records[0].Index(), 3);
}

} // namespace
} // namespace uselist
