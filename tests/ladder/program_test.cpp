/*
 * Exercises the record layer under the ladder editor on files held in memory: the 8-byte encoding,
 * the search for networks, the end of the logic, and moving or replacing runs of records. Networks
 * have no index, so their places and lengths follow from start marks, end marks and fill alone.
 * The tests build record lists, run one operation and compare positions or whole byte images. One
 * of them also limits how many records may be read.
 */
#include "ladder/program.h"

#include <gtest/gtest.h>

#include "ladder_fixtures.h"

namespace ladder {
namespace {

using namespace ladder::test;

TEST(RecordCodec, ValueLowByteFirstAndMnemonicPadded) {
    MemoryRecords file;
    file.Write(1, Rec(0x3F, -2, "AB"));
    file.Write(2, Rec(kContactOpen, 0x1234, "PUMP12"));
    // Each record is a code byte, two value bytes and five characters. -2 is FFFE and is stored as
    // FE FF; "AB" gets three blanks and "PUMP12" loses its sixth character.
    const std::vector<uint8_t> expected = {0x3F, 0xFE, 0xFF, 'A', 'B', ' ', ' ', ' ',
                                           0x08, 0x34, 0x12, 'P', 'U', 'M', 'P', '1'};
    EXPECT_EQ(file.Bytes(), expected);
    EXPECT_EQ(file.Read(1), Rec(0x3F, -2, "AB"));
    // The low five bits of a code are the type and the upper three the sub-code: 63 = 1 x 32 + 31.
    EXPECT_EQ(file.Read(1).Type(), kFunction4);
    EXPECT_EQ(SubCodeOf(file.Read(1).code), 1);
}

TEST(NodeTypeNames, FiveCharactersEach) {
    EXPECT_EQ(NodeTypeName(0), "BOC  ");
    EXPECT_EQ(NodeTypeName(5), "EOL/S");
    EXPECT_EQ(NodeTypeName(9), "-]/[-");
    EXPECT_EQ(NodeTypeName(23), "T .01");
    EXPECT_EQ(NodeTypeName(0x3F), " DX4 ");
    for (int t = 0; t < 32; ++t)
        EXPECT_EQ(NodeTypeName(t).size(), 5u) << t;
}

// Three networks with an end-of-segment mark between 2 and 3, then fill.
//   1: SON                     record 1
//   2: SON BOC(1) contact      records 2-4, mark at 5
//   3: SON BOC(1) coil         records 6-8, fill 9-10
std::vector<Node> ThreeNetworks() {
    return Join({{Son(1)},
                 {Son(2), Boc(1), Contact(0)},
                 {SegmentEnd()},
                 {Son(3), Boc(1), Rec(kCoil, 4)},
                 {Fill(), Fill()}});
}

TEST(FindNetwork, ForwardAndBackwardOverSegmentMarks) {
    MemoryRecords file(ThreeNetworks());
    struct Case {
        NetworkPosition from;
        int k;
        bool found;
        NetworkPosition at;
        int stop;
    };
    // Positions are {number, record}, and {0, 0} means before the first network. The mark at
    // record 5 is passed over without being counted. A failed search returns the last network it
    // reached, and stop is the record that ended it: 9, the first fill.
    const Case cases[] = {
        {{0, 0}, 1, true, {1, 1}, 0},  {{0, 0}, 3, true, {3, 6}, 0},  {{1, 1}, 3, true, {3, 6}, 0},
        {{3, 6}, 2, true, {2, 2}, 0},  {{3, 6}, 1, true, {1, 1}, 0},  {{2, 2}, 2, true, {2, 2}, 0},
        {{0, 0}, 9, false, {3, 6}, 9}, {{3, 6}, 4, false, {3, 6}, 9},
    };
    for (const Case &c : cases) {
        const NetworkSearch s = FindNetwork(file, c.from, c.k);
        EXPECT_EQ(s.found, c.found) << c.k;
        EXPECT_EQ(s.at.number, c.at.number) << c.k;
        EXPECT_EQ(s.at.record, c.at.record) << c.k;
        if (!c.found) {
            EXPECT_EQ(s.stop, c.stop) << c.k;
        }
    }
}

TEST(FindNetwork, FileWithoutFillEndsAtItsLastRecord) {
    MemoryRecords file(Join({{Son(), Boc(1), Contact(0)}, {Son()}}));
    const NetworkSearch s = FindNetwork(file, {}, 3);
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.at.number, 2);
    // With no fill to stop at, the search ends one past the last of the 4 records.
    EXPECT_EQ(s.stop, 5);
    EXPECT_EQ(NetworkLength(file, 4), 1);
    EXPECT_EQ(EndOfLogic(file), 4);
}

TEST(FindNetwork, EmptyAndFillOnlyFilesHoldNoNetwork) {
    MemoryRecords empty;
    EXPECT_FALSE(FindNetwork(empty, {}, 1).found);
    // An empty file and one with only fill look alike to the search: it stops at record 1, and the
    // end of the logic is 0.
    EXPECT_EQ(FindNetwork(empty, {}, 1).stop, 1);
    EXPECT_EQ(EndOfLogic(empty), 0);
    MemoryRecords fill(std::vector<Node>{Fill(), Fill()});
    EXPECT_FALSE(FindNetwork(fill, {}, 1).found);
    EXPECT_EQ(FindNetwork(fill, {}, 1).stop, 1);
    EXPECT_EQ(EndOfLogic(fill), 0);
}

// The three networks end in three different ways: at the SON in record 2, at the segment mark in
// record 5 and at the fill in record 9.
TEST(NetworkLength, EndsAtNextStartOrAnyEndMark) {
    MemoryRecords file(ThreeNetworks());
    EXPECT_EQ(NetworkLength(file, 1), 1);
    EXPECT_EQ(NetworkLength(file, 2), 3);
    EXPECT_EQ(NetworkLength(file, 6), 3);
}

// A blank record has the same code and value as an empty column, so only its place tells them
// apart: Boc(0) in record 2 counts because a used column follows, while records 5 and 6 have only
// fill behind them.
TEST(NetworkLength, BlankRecordsAfterLastNetworkAreFill) {
    const Node blank = Rec(0, 0);
    MemoryRecords withFill(Join({{Son(), Boc(0), Boc(1), Contact(0)}, {blank, blank}, {Fill()}}));
    EXPECT_EQ(NetworkLength(withFill, 1), 4);
    EXPECT_EQ(EndOfLogic(withFill), 4);
    MemoryRecords atEnd(Join({{Son(), Boc(1), Contact(0)}, {blank, blank, blank}}));
    EXPECT_EQ(NetworkLength(atEnd, 1), 3);
    EXPECT_EQ(EndOfLogic(atEnd), 3);
    // Records 4 to 6 become real fill, and the contact in record 3 must not be touched.
    RewriteTrailingBlanks(atEnd);
    EXPECT_EQ(atEnd.Read(4), Fill());
    EXPECT_EQ(atEnd.Read(6), Fill());
    EXPECT_EQ(atEnd.Read(3), Contact(0));
}

TEST(EndOfLogic, BisectionCases) {
    for (int networks : {1, 2, 3, 100, 4000}) {
        for (int fill : {0, 1, 2, 7, 1000}) {
            std::vector<Node> records;
            for (int i = 0; i < networks; ++i) {
                records.push_back(Son());
                records.push_back(Boc(RowBit(1)));
                records.push_back(Contact(i));
            }
            const int end = static_cast<int>(records.size());
            records.insert(records.end(), fill, Fill());
            MemoryRecords file(records);
            EXPECT_EQ(EndOfLogic(file), end) << networks << "/" << fill;
            // Counts the binary digits of the record count: 13000 records give 14, so at most 17
            // reads are allowed. A scan record by record would fail this on the larger files.
            int log2 = 0;
            for (int n = file.Count(); n > 0; n /= 2)
                ++log2;
            EXPECT_LE(file.reads, log2 + 3) << networks << "/" << fill;
        }
    }
}

TEST(ReadNetwork, EveryNetworkWrittenBackGivesTheSameBytes) {
    // A program with empty columns, links, blocks, a function and a mark.
    const auto records = Join({
        {Son(0)},
        {Son(5, "NET2 "), Boc(RowBit(1) | LinkBit(1)), Contact(0, "START"), Boc(0),
         Boc(RowBit(1) | RowBit(2)), Rec(kRegister, 1290), Rec(kTimer01s, 1300), Boc(RowBit(1)),
         Rec(kCoil, 5, "MOTOR")},
        {SegmentEnd()},
        {Son(), Boc(RowBit(5) | RowBit(6) | RowBit(7)), Rec(kConstant, 100), Rec(kRegister, 1281),
         Rec(kAdd, 1282), Boc(RowBit(3)), Rec(0x3C, 10 * 8 + 1)},
        {Fill(), Fill(), Fill()},
    });
    MemoryRecords file(records);
    MemoryRecords copy;
    int out = 1;
    NetworkPosition pos;
    for (int k = 1;; ++k) {
        const NetworkSearch s = FindNetwork(file, pos, k);
        if (!s.found) break;
        // Carry over what stands between networks (the end-of-segment mark).
        for (int p = pos.record == 0 ? 1 : pos.record + NetworkLength(file, pos.record);
             p < s.at.record; ++p)
            copy.Write(out++, file.Read(p));
        // Moved on only after the gap was copied, since the loop above starts from the end of the
        // previous network.
        pos = s.at;
        NetworkBuffer b;
        EXPECT_TRUE(ReadNetwork(file, pos.record, b).Clean());
        // The length found by scanning the file must equal the number of records the buffer will
        // write.
        EXPECT_EQ(b.RecordCount(), NetworkLength(file, pos.record));
        for (const Node &n : b.Records())
            copy.Write(out++, n);
    }
    // Up to here the copy has as many records as were taken from the source, so out is also the
    // next source record; what remains is the fill.
    for (int p = out; p <= file.Count(); ++p)
        copy.Write(out++, file.Read(p));
    EXPECT_EQ(copy.Bytes(), file.Bytes());
}

} // namespace
} // namespace ladder

namespace ladder {
namespace {

using namespace ladder::test;

// Gives 1 + 2 x contacts records, so 4 contacts make the 9 records used below.
std::vector<Node> ContactNetwork(int contacts, int value) {
    std::vector<Node> net = {Son(value)};
    for (int i = 0; i < contacts; ++i) {
        net.push_back(Boc(RowBit(1)));
        net.push_back(Contact(value));
    }
    return net;
}

TEST(ReplaceRecords, ShorterNetworkMovesTheRestDownAndLeavesFill) {
    const auto first = ContactNetwork(1, 1); // 3 records
    const auto twelve = Join({{Son(2)}, std::vector<Node>(11, Boc(0))});
    const auto third = ContactNetwork(2, 3); // 5 records
    MemoryRecords file(Join({first, twelve, third, {Fill()}}));
    const auto nine = ContactNetwork(4, 9);
    // Arguments are the first record, the number of old records and the new ones. The third
    // network moves from record 16 to 13, and the 3 records freed join the one old fill record, so
    // the file keeps its 21 records.
    ReplaceRecords(file, 4, 12, nine);
    EXPECT_EQ(EndOfLogic(file), 3 + 9 + 5);
    MemoryRecords expected(Join({first, nine, third, {Fill(), Fill(), Fill(), Fill()}}));
    EXPECT_EQ(file.Bytes(), expected.Bytes());
}

TEST(ReplaceRecords, LongerNetworkMovesTheRestUp) {
    const auto first = ContactNetwork(1, 1);
    const auto second = ContactNetwork(1, 2);
    MemoryRecords file(Join({first, second, {Fill()}}));
    const auto longer = ContactNetwork(3, 7);
    // Three records become seven, so the second network moves from record 4 to 8 and the file
    // grows from 7 to 10 records.
    ReplaceRecords(file, 1, 3, longer);
    MemoryRecords expected(Join({longer, second}));
    EXPECT_EQ(file.Bytes(), expected.Bytes()); // the moved network took the fill record's place
}

TEST(ReplaceRecords, ShortenedLastNetworkLeavesOnlyFillAfterIt) {
    const auto first = ContactNetwork(1, 1);
    MemoryRecords file(Join({first, ContactNetwork(3, 2)}));
    // Nothing follows the replaced network, so nothing moves, but its 7 - 3 = 4 spare records must
    // still become fill, or old contacts would be read as logic.
    ReplaceRecords(file, 4, 7, ContactNetwork(1, 5));
    MemoryRecords expected(Join({first, ContactNetwork(1, 5), {Fill(), Fill(), Fill(), Fill()}}));
    EXPECT_EQ(file.Bytes(), expected.Bytes());
}

TEST(MoveRecords, MoreThan511RecordsMoveInChunks) {
    std::vector<Node> records;
    for (int i = 0; i < 700; ++i)
        records.push_back(Contact(i));
    records[0] = Son();
    MemoryRecords file(records);
    // The 699 records from 2 on go up by 100, more than one batch of 511. Old and new places
    // overlap in records 102 to 700, so a wrong copying order would overwrite records not yet
    // moved, which the value check would show.
    MoveRecords(file, 2, 102);
    EXPECT_EQ(file.Count(), 800);
    for (int i = 1; i < 700; ++i)
        ASSERT_EQ(file.Read(101 + i).value, i) << i;
    // The gap opened by a move up is left blank, while records freed by the move down below become
    // fill.
    EXPECT_EQ(file.Read(2), Node{});
    MoveRecords(file, 102, 2);
    for (int i = 1; i < 700; ++i)
        ASSERT_EQ(file.Read(1 + i).value, i) << i;
    EXPECT_EQ(file.Read(701), Fill());
    EXPECT_EQ(file.Read(800), Fill());
}

} // namespace
} // namespace ladder
