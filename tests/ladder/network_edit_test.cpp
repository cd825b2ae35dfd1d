// Inserting, replacing, deleting and copying networks, checked on the bytes
// of the file; the whole-file image and its commit.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "ladder/network_edit.h"
#include "ladder_fixtures.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/test/harness.h"

namespace ladder {
namespace {

using namespace ladder::test;

// Network n: its SON carries n, then n % 3 + 1 columns of one contact each,
// so networks differ in length and are told apart by their SON value.
std::vector<Node> Net(int n) {
    // Net(3) has 3 records, Net(1) 5 and Net(2) 7; the fill counts in the tables below rest on
    // these sizes.
    std::vector<Node> net = {Son(n)};
    for (int i = 0; i <= n % 3; ++i) {
        net.push_back(Boc(RowBit(1)));
        net.push_back(Contact(100 * n + i));
    }
    return net;
}

// A file of the listed parts: a positive number is that network, 0 is an
// end-of-segment mark, -k is k fill records.
std::vector<uint8_t> File(std::initializer_list<int> parts) {
    // p is the next record to write, counted from 1, and runs on across the parts so that they
    // stand without gaps.
    MemoryRecords file;
    int p = 1;
    for (int part : parts) {
        if (part > 0) {
            for (const Node &n : Net(part))
                file.Write(p++, n);
        } else if (part == 0) {
            file.Write(p++, SegmentEnd());
        } else {
            for (int i = 0; i < -part; ++i)
                file.Write(p++, Fill());
        }
    }
    return file.Bytes();
}

// The bytes followed by n blank records (code 0, value 0).
std::vector<uint8_t> WithBlanks(std::vector<uint8_t> bytes, int n) {
    // All 8 bytes of such a record are zero, the mnemonic included, so it differs from a fill
    // record.
    bytes.resize(bytes.size() + static_cast<std::size_t>(n) * kRecordSize, 0);
    return bytes;
}

struct Case {
    const char *what;
    std::vector<uint8_t> before;
    std::function<bool(MemoryRecords &)> change; // whether it reports a change
    std::vector<uint8_t> after;
};

TEST(NetworkEdit, ChangesGiveTheseFiles) {
    // Each helper returns a function that holds copies of its arguments, because it runs only
    // after the helper has returned.
    const auto insert = [](int k, int n, NetworkPosition from = {}) {
        return [=](MemoryRecords &f) { return InsertNetwork(f, from, k, Net(n)).has_value(); };
    };
    const auto replace = [](int k, int n) {
        return [=](MemoryRecords &f) { return ReplaceNetwork(f, {}, k, Net(n)).has_value(); };
    };
    const auto remove = [](int first, int count) {
        return [=](MemoryRecords &f) { return DeleteNetworks(f, {}, first, count); };
    };
    // Refused and Missing both count as no change here; the next test tells them apart.
    const auto copy = [](int first, int amount, int destination) {
        return [=](MemoryRecords &f) {
            return CopyBlock(f, first, amount, destination).outcome == BlockCopyOutcome::Copied;
        };
    };
    // Net(2) has 7 records, so this is -7, which File() turns into seven fill records.
    const int pad2 = -(static_cast<int>(Net(2).size()));
    // Growth uses up the fill at the end before the file gets longer, and a deletion or a shorter
    // network keeps the record count by adding fill. Deleting 2-3 from {1, 2, 0, 3, 4, -1} frees 7
    // + 3 records and the mark, which with the old fill makes 12. A range that doesn't exist in
    // full changes nothing, not even the part that exists. A copy may go directly before or after
    // its own block but not inside it.
    const Case cases[] = {
        {"insert into an empty file: no fill after it", {}, insert(1, 7), File({7})},
        {"insert as network 2", File({1, 2, 3, -4}), insert(2, 7), File({1, 7, 2, 3})},
        {"insert before network 1", File({1, 2}), insert(1, 5), File({5, 1, 2})},
        {"insert beyond the last goes after it, over the fill", File({1, 2, -9}), insert(9, 3),
         File({1, 2, 3, -(9 - static_cast<int>(Net(3).size()))})},
        {"insert after the last keeps its end-of-segment mark", File({1, 2, 0, -3}), insert(5, 4),
         File({1, 2, 0, 4})},
        {"insert searching on from a known network", File({1, 2, 3}),
         insert(3, 8, {2, static_cast<int>(Net(1).size()) + 1}), File({1, 2, 8, 3})},
        {"insert as network 0 writes nothing", File({1}), insert(0, 2), File({1})},
        {"insert after blanks left by an extension: they become fill first",
         WithBlanks(File({1}), 2), insert(4, 2), File({1, 2})},
        {"replace with a longer network", File({1, 2, 0, 3}), replace(1, 5), File({5, 2, 0, 3})},
        {"replace the last with a shorter one leaves fill", File({1, 2}), replace(2, 3),
         File({1, 3, -(static_cast<int>(Net(2).size() - Net(3).size()))})},
        {"replace a network that does not exist", File({1, 2}), replace(3, 5), File({1, 2})},
        {"delete one: fill at the end", File({1, 2, 3}), remove(2, 1), File({1, 3, pad2})},
        {"delete keeps the marks around the network", File({1, 0, 2, 0, 3}), remove(2, 1),
         File({1, 0, 0, 3, pad2})},
        {"delete a range with a mark inside it", File({1, 2, 0, 3, 4, -1}), remove(2, 2),
         File({1, 4, -(1 + 1 + static_cast<int>(Net(2).size() + Net(3).size()))})},
        {"delete a range whose end does not exist", File({1, 2, 3}), remove(2, 5), File({1, 2, 3})},
        {"delete network 0", File({1, 2}), remove(0, 1), File({1, 2})},
        {"delete the only network", File({4}), remove(1, 1),
         File({-static_cast<int>(Net(4).size())})},
        {"copy 2-3 before 1 in four networks", File({1, 2, 3, 4}), copy(2, 2, 1),
         File({2, 3, 1, 2, 3, 4})},
        {"copy 1-2 before 4", File({1, 2, 3, 4, -2}), copy(1, 2, 4), File({1, 2, 3, 1, 2, 4})},
        {"copy right after the block", File({1, 2, 3}), copy(1, 1, 2), File({1, 1, 2, 3})},
        {"copy before its own first network", File({1, 2, 3}), copy(2, 1, 2), File({1, 2, 2, 3})},
        {"copy to a destination that does not exist", File({1, 2, 3}), copy(3, 1, 4),
         File({1, 2, 3})},
        {"copy a block that includes the last network", File({1, 2, 3}), copy(2, 2, 1),
         File({1, 2, 3})},
        {"copy into its own block", File({1, 2, 3, 4}), copy(1, 3, 2), File({1, 2, 3, 4})},
        {"copy from network 0", File({1, 2, 3}), copy(0, 2, 3), File({1, 2, 3})},
        {"copy an amount of 0", File({1, 2, 3}), copy(1, 0, 3), File({1, 2, 3})},
        {"copy a negative amount", File({1, 2, 3}), copy(3, -2, 1), File({1, 2, 3})},
        {"copy to destination 0", File({1, 2, 3}), copy(1, 1, 0), File({1, 2, 3})},
    };
    for (const Case &c : cases) {
        MemoryRecords file(c.before);
        const bool changed = c.change(file);
        EXPECT_EQ(file.Bytes(), c.after) << c.what;
        // No case replaces a network with an equal one, so a reported change must go together with
        // different bytes.
        EXPECT_EQ(changed, c.before != c.after) << c.what;
    }
}

TEST(NetworkEdit, TheChangedNetworkIsWhereTheResultSays) {
    MemoryRecords file(File({1, 2, 0, 3}));
    const auto inserted = InsertNetwork(file, {}, 3, Net(9));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->number, 3);
    EXPECT_EQ(file.Read(inserted->record), Son(9));
    // The search starts from the position just returned. Four networks exist now, so the request
    // for number 7 appends, and the result carries the real number, 5.
    const auto appended = InsertNetwork(file, *inserted, 7, Net(8));
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->number, 5);
    EXPECT_EQ(file.Read(appended->record), Son(8));
    // The order becomes 1, 2, 9, 1, 2, 3, 8: the copy starts at network 4, and its first SON
    // carries 1.
    const BlockCopyResult copied = CopyBlock(file, 1, 2, 4);
    ASSERT_EQ(copied.outcome, BlockCopyOutcome::Copied);
    EXPECT_EQ(copied.copy.number, 4);
    EXPECT_EQ(file.Read(copied.copy.record), Son(1));
    // Destination 3 lies inside the block 2-4, which is Refused.
    EXPECT_EQ(CopyBlock(file, 2, 3, 3).outcome, BlockCopyOutcome::Refused);
    // Network 7 exists but is the last one, and a block that reaches the last network counts as
    // Missing.
    EXPECT_EQ(CopyBlock(file, 7, 1, 1).outcome, BlockCopyOutcome::Missing);
}

// A store that notes how many records are read in a row before a write.
class ProbeRecords : public MemoryRecords {
public:
    using MemoryRecords::MemoryRecords;
    Node Read(int n) override {
        ++run;
        return MemoryRecords::Read(n);
    }
    void Write(int n, const Node &node) override {
        // A write ends the current run of reads; further writes in a row add nothing, so each
        // entry in runs is one batch read before writing.
        if (run > 0) runs.push_back(run);
        run = 0;
        MemoryRecords::Write(n, node);
    }
    int run = 0;
    std::vector<int> runs;
};

TEST(NetworkEdit, ALongMoveGoesThroughA511RecordBuffer) {
    std::vector<Node> records = {Son(1)};
    for (int i = 0; i < 1200; ++i)
        records.push_back(Contact(i));
    // The insertion moves all 1201 records up by 7, in batches of 511, 511 and 179.
    ProbeRecords file(records);
    ASSERT_TRUE(InsertNetwork(file, {}, 1, Net(2)));
    ASSERT_GE(file.runs.size(), 3u); // 1201 records: three chunks
    // Entry 0 is left out because it also counts the reads made while looking for the place and
    // the end of the logic.
    for (std::size_t i = 1; i < file.runs.size(); ++i)
        EXPECT_LE(file.runs[i], 511) << i;
    EXPECT_EQ(file.Bytes(), MemoryRecords(Join({Net(2), records})).Bytes());
}

// --- the image of a file on disk

class ProgramImageTest : public ::testing::Test {
protected:
    plat::test::Harness h;
    // Refers into h, so h has to be declared first.
    plat::FileSystem &files = h.files;
};

TEST_F(ProgramImageTest, AMissingFileIsCreatedEmptyAndAnUnchangedOneIsNotWritten) {
    {
        ProgramImage image(files, "PUMP");
        EXPECT_EQ(image.Records().Count(), 0);
        EXPECT_FALSE(image.Commit());
    }
    // The file exists although Commit reported nothing to write, and its name is found in either
    // case.
    EXPECT_EQ(files.Length("pump"), 0);
    files.WriteAll("PUMP", File({1, 2}));
    ProgramImage image(files, "pump");
    // An edit that finds no network 3 leaves the image as it was, so the Commit after it has
    // nothing to write.
    EXPECT_FALSE(ReplaceNetwork(image.Records(), {}, 3, Net(3)));
    EXPECT_FALSE(image.Commit());
    ASSERT_TRUE(InsertNetwork(image.Records(), {}, 1, Net(3)));
    EXPECT_TRUE(image.Commit());
    EXPECT_EQ(files.ReadAll("PUMP"), File({3, 1, 2}));
}

TEST_F(ProgramImageTest, APartialRecordAtTheEndIsDroppedByAChange) {
    std::vector<uint8_t> bytes = File({1, 2});
    // Three bytes can't form a record of 8, so Count() stays at 5 + 7 = 12.
    bytes.insert(bytes.end(), {4, 1, 2});
    files.WriteAll("PUMP", bytes);
    ProgramImage image(files, "PUMP");
    EXPECT_EQ(image.Records().Count(), static_cast<int>(Net(1).size() + Net(2).size()));
    ASSERT_TRUE(DeleteNetworks(image.Records(), {}, 1, 1));
    EXPECT_TRUE(image.Commit());
    // Network 2 and five fill records make the same 12 records, now without the stray bytes.
    EXPECT_EQ(files.ReadAll("PUMP"), File({2, -static_cast<int>(Net(1).size())}));
}

// A write that fails half way (here the file size limit stands in for a
// full disk) leaves the old file whole and no temporary file behind.
TEST_F(ProgramImageTest, AFailedWriteLeavesTheOldFile) {
    // A hundred networks each of 3, 5 and 7 records make 1500 records or 12000 bytes, well over
    // the limit of 4096 set below, so the write breaks off part way.
    MemoryRecords big;
    for (int n = 1, p = 1; n <= 300; ++n)
        for (const Node &node : Net(n))
            big.Write(p++, node);
    files.WriteAll("PUMP", big.Bytes());
    ProgramImage image(files, "PUMP");
    ASSERT_TRUE(InsertNetwork(image.Records(), {}, 1, Net(7)));

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which
    // Commit passes on as an IoError.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        image.Commit();
    } catch (const plat::IoError &e) {
        failed = true;
        EXPECT_EQ(e.code, EFBIG);
    }
    // The limit and the signal handler belong to the whole process, so they are put back before
    // the file is checked and before other tests run.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(failed);
    EXPECT_EQ(files.ReadAll("PUMP"), big.Bytes());
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(h.dir))
        ++entries;
    // Only PUMP may be left in the directory; an abandoned temporary file would be a second entry.
    EXPECT_EQ(entries, 1);
}

} // namespace
} // namespace ladder
