// The ladder codecs on real files of a scratch directory.
#include <gtest/gtest.h>

#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladder_fixtures.h"
#include "platform/test/harness.h"

namespace ladder {
namespace {

using namespace ladder::test;

// Record numbers start at 1, and each record takes 8 bytes on disk.
TEST(FileRecords, ReadsAndWritesAcrossBlocks) {
    plat::test::Harness h;
    {
        // The inner scope destroys this object before the file is opened again, so the later reads
        // can't be served from its cache.
        FileRecords file(h.files, "PUMP", plat::Create::IfMissing);
        EXPECT_EQ(file.Count(), 0);
        for (int n = 1; n <= 1500; ++n)
            file.Write(n, Contact(n));
        EXPECT_EQ(file.Read(700).value, 700); // a block now cached
        file.Write(700, Contact(-5));         // written through the cache
        EXPECT_EQ(file.Read(700).value, -5);
    }
    // The lower-case name must find the file created as PUMP; with Create::Never a miss could not
    // be hidden by a new empty file.
    FileRecords again(h.files, "pump", plat::Create::Never);
    EXPECT_EQ(again.Count(), 1500);
    EXPECT_EQ(again.Read(1500).value, 1500);
    EXPECT_EQ(again.Read(700).value, -5);
    EXPECT_EQ(again.Read(1).value, 1);
    EXPECT_EQ(*h.files.Length("PUMP"), 1500 * 8);
    // Reading past Count() throws instead of returning a blank record.
    EXPECT_THROW(again.Read(1501), plat::IoError);
}

TEST(FileRecords, TruncatedFinalRecordIsNotCounted) {
    plat::test::Harness h;
    // Thirteen bytes: one whole record of 8 and 5 bytes of a second. 13 / 8 = 1, so the tail is
    // neither counted nor taken as part of the network.
    std::vector<uint8_t> bytes = {4, 0, 0, ' ', ' ', ' ', ' ', ' ', 0, 1, 0, ' ', ' '};
    h.files.WriteAll("PUMP", bytes);
    FileRecords file(h.files, "PUMP", plat::Create::Never);
    EXPECT_EQ(file.Count(), 1);
    EXPECT_EQ(EndOfLogic(file), 1);
    EXPECT_EQ(NetworkLength(file, 1), 1);
}

TEST(EnvironmentFiles, CaseBlindNamesAndMissingFile) {
    plat::test::Harness h;
    // A missing file gives an empty optional, not an exception.
    EXPECT_FALSE(ReadEnvironment(h.files, "PUMP.evn").has_value());
    EnvironmentFile env;
    env.ranges.coils = 1920;
    WriteEnvironment(h.files, "PUMP.EVN", env);
    const auto read = ReadEnvironment(h.files, "PUMP.evn");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->problems.empty());
    EXPECT_EQ(read->environment.ranges.coils, 1920);
    // Six lines are the model class, four ranges and a definition count of 0.
    EXPECT_EQ(h.files.ReadLines("pump.evn").size(), 6u);
}

} // namespace
} // namespace ladder
