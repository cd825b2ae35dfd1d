/*
 * Checks the grid that holds one network while it is edited, and its translation to and from a
 * list of records. Cells are addressed by row and column, with the start record at (0, 0), and a
 * mask for each column tells which rows hold nodes or vertical links. Tests either fill cells and
 * masks by hand or load a list, then compare the records the buffer writes. Loading damaged lists
 * must still give a consistent network, with the losses counted in a report.
 */
#include "ladder/network.h"

#include <gtest/gtest.h>

#include "ladder_fixtures.h"

namespace ladder {
namespace {

using namespace ladder::test;

// Row r has bit r - 1 and its link bit r + 6; row 7 has no row below, so its link is 0. The clear
// mask is 8191 less both bits: for row 2, 8191 - 2 - 256 = 7933.
TEST(RowMasks, BuiltInMasksOfEachRow) {
    const int rowBits[] = {1, 2, 4, 8, 16, 32, 64};
    const int linkBits[] = {128, 256, 512, 1024, 2048, 4096, 0};
    const int clearing[] = {8062, 7933, 7675, 7159, 6127, 4063, 8127};
    for (int r = 1; r <= 7; ++r) {
        EXPECT_EQ(RowBit(r), rowBits[r - 1]) << r;
        EXPECT_EQ(LinkBit(r), linkBits[r - 1]) << r;
        EXPECT_EQ(ClearMask(r), clearing[r - 1]) << r;
    }
}

TEST(NetworkBuffer, EmptyNetworkIsOneRecord) {
    NetworkBuffer b;
    EXPECT_EQ(b.At(0, 0).code, kStartOfNetwork);
    EXPECT_EQ(b.RecordCount(), 1);
    EXPECT_EQ(b.Records(), std::vector<Node>{Son()});
}

TEST(NetworkBuffer, ContactInRow3OfColumn2IsFourRecords) {
    NetworkBuffer b;
    b.SetColumnMask(2, RowBit(3));
    b.At(3, 2) = Contact(16, "PUMP1");
    EXPECT_EQ(b.RecordCount(), 4);
    // Column 1 is empty but is written as Boc(0), because a column's number is only its place in
    // the list. Nothing is written for the columns after the last used one.
    EXPECT_EQ(b.Records(), (std::vector<Node>{Son(), Boc(0), Boc(4), Contact(16, "PUMP1")}));
}

TEST(NetworkBuffer, VerticalLinkAloneIsColumnRecord128) {
    NetworkBuffer b;
    // A link counts as use of the column even without a node in it.
    b.SetColumnMask(1, LinkBit(1));
    EXPECT_EQ(b.Records(), (std::vector<Node>{Son(), Boc(128)}));
}

TEST(NetworkBuffer, LoadKeepsSonAndPlacesNodesByRowBits) {
    // Nodes take the set row bits from the lowest up, so A goes to row 1 and B to row 5. The link
    // bit claims no node.
    const std::vector<Node> net = {Son(77),         Boc(RowBit(1) | RowBit(5) | LinkBit(1)),
                                   Contact(1, "A"), Contact(2, "B"),
                                   Boc(0),          Boc(RowBit(7)),
                                   Rec(kCoil, 3)};
    NetworkBuffer b;
    EXPECT_TRUE(b.Load(net).Clean());
    EXPECT_EQ(b.At(0, 0).value, 77);
    EXPECT_EQ(b.At(1, 1), Contact(1, "A"));
    EXPECT_EQ(b.At(5, 1), Contact(2, "B"));
    EXPECT_EQ(b.At(7, 3).Type(), kCoil);
    EXPECT_EQ(b.At(2, 1), Node{});
    EXPECT_EQ(b.Records(), net);
}

TEST(NetworkBuffer, NetworkOfTwelveColumnsKeepsEleven) {
    std::vector<Node> net = {Son()};
    for (int c = 1; c <= 12; ++c) {
        net.push_back(Boc(RowBit(1)));
        net.push_back(Contact(c));
    }
    NetworkBuffer b;
    const LoadReport report = b.Load(net);
    EXPECT_EQ(report.columnsDropped, 1);
    EXPECT_EQ(report.nodesDropped, 1);
    EXPECT_EQ(b.LastUsedColumn(), 11);
    EXPECT_EQ(b.At(1, 11).value, 11);
    // The start record and 11 columns of two records each: 1 + 11 x 2 = 23.
    EXPECT_EQ(b.RecordCount(), 23);
}

// Damaged networks: what is left out, and the buffer still writes a network
// whose row bits and node records agree.
TEST(NetworkBuffer, DamagedNetworksLoadWhatFits) {
    struct Case {
        const char *what;
        std::vector<Node> records;
        LoadReport expected;
        std::vector<Node> written;
    };
    // The expected counts are columns dropped, nodes dropped, rows without a node and masks cut.
    // In the case with marks inside, the SON and the fill are dropped without using up a row, so
    // contact 9 takes row 1 and row 2 is left without a node. A missing SON is supplied and not
    // counted as damage.
    const Case cases[] = {
        {"more nodes than row bits",
         {Son(), Boc(1), Contact(1), Contact(2), Contact(3)},
         {0, 2, 0, 0},
         {Son(), Boc(1), Contact(1)}},
        {"row bits without nodes",
         {Son(), Boc(1 | 2 | 4), Contact(1)},
         {0, 0, 2, 0},
         {Son(), Boc(1), Contact(1)}},
        {"bits above bit 12",
         {Son(), Boc(0x6001), Contact(1)},
         {0, 0, 0, 1},
         {Son(), Boc(1), Contact(1)}},
        {"node before any column",
         {Son(), Contact(1), Boc(2), Contact(2)},
         {0, 1, 0, 0},
         {Son(), Boc(2), Contact(2)}},
        {"start or end mark inside",
         {Son(), Boc(3), Son(), Fill(), Contact(9)},
         {0, 2, 1, 0},
         {Son(), Boc(1), Contact(9)}},
        {"no SON first", {Boc(1), Contact(5)}, {0, 0, 0, 0}, {Son(), Boc(1), Contact(5)}},
    };
    for (const Case &c : cases) {
        NetworkBuffer b;
        const LoadReport r = b.Load(c.records);
        EXPECT_EQ(r.columnsDropped, c.expected.columnsDropped) << c.what;
        EXPECT_EQ(r.nodesDropped, c.expected.nodesDropped) << c.what;
        EXPECT_EQ(r.rowsWithoutNode, c.expected.rowsWithoutNode) << c.what;
        EXPECT_EQ(r.masksCut, c.expected.masksCut) << c.what;
        EXPECT_EQ(b.Records(), c.written) << c.what;
    }
}

TEST(NetworkBuffer, LoadClearsWhatWasThereBefore) {
    NetworkBuffer b;
    // Mask 127 sets all seven row bits, so a whole column has to be cleared by the next load.
    b.Load(std::vector<Node>{Son(), Boc(127), Contact(1), Contact(2), Contact(3), Contact(4),
                             Contact(5), Contact(6), Contact(7)});
    b.Load(std::vector<Node>{Son()});
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            if (r || c) {
                EXPECT_EQ(b.At(r, c), Node{}) << r << "," << c;
            }
}

} // namespace
} // namespace ladder
