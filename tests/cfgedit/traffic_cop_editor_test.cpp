// The traffic cop editors driven by keys.
#include "cfgedit_fixture.h"

namespace cfgedit {
namespace {

class TrafficCopEditorTest : public CfgeditTest {
protected:
    std::string At(int row, int col, int n) {
        return plat::Cp437ToUtf8(h.screen.Text(row, col, n));
    }
    int copAt = 1, cardAt = 1, dropsAt = 1;
    void Cop(int item) { Pick(copAt, item, 8); }
    void Card(int item) { Pick(cardAt, item, 11); }
    // Sizes: segments (and drops) and cards for a drop-style model.
    void DropSizes(const char *segments, const char *cards) {
        Parameters(2);
        Pick(sizeAt, 8, 10);
        h.keys.Type(segments, K::Enter);
        Pick(sizeAt, 9, 10);
        Pick(dropsAt, 2, 5);
        h.keys.Type(cards, K::Enter, K::Esc, K::Esc, K::Esc);
    }
};

TEST_F(TrafficCopEditorTest, ChannelPairReferences) {
    Parameters(3);
    Cop(1);
    h.keys.Type("10017", K::Enter, "PUMP", K::Enter).Then([&] {
        EXPECT_EQ(At(8, 4, 34), "01/17   DISC   10017-10032    PUMP");
    });
    struct Refused {
        const char *typed;
    } refused[] = {{"10018"}, {"40001"}, {"10257"}, {"3000x"}};
    for (const Refused &r : refused) {
        Cop(1);
        h.keys.Type(r.typed, K::Enter).Then([&, r] {
            EXPECT_EQ(At(4, 35, 18), "ILLEGAL REFERENCE ") << r.typed;
        });
        h.keys.Type(K::Enter);
    }
    // Outputs: 40001 is a register; Bcd/Bin toggles it; W100 relabels.
    h.keys.Type(K::Right);
    Cop(1);
    h.keys.Type("40001", K::Enter, K::Enter);
    Cop(3);
    Cop(5);
    h.keys.Then([&] { EXPECT_EQ(At(8, 44, 26), "    1   BCD    40001-40001"); });
    Run();
}

TEST_F(TrafficCopEditorTest, DefaultFillsPositionsOrSaysBadNumber) {
    Parameters(3);
    h.keys.Type(K::Down);
    Cop(7);
    h.keys.Type("30001", K::Enter, "16", K::Enter).Then([&] {
        EXPECT_EQ(At(4, 35, 10), "BAD NUMBER");
    });
    h.keys.Type(K::Enter);
    Cop(7);
    h.keys
        .Type("10241", K::Enter, "2", K::Enter) // 10257 lies beyond the 256 inputs
        .Then([&] { EXPECT_EQ(At(4, 35, 18), "ILLEGAL REFERENCE "); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(At(10, 4, 20), "03/19   INHB        "); });
    Cop(7);
    h.keys.Type("30015", K::Enter, "2", K::Enter).Then([&] {
        EXPECT_EQ(At(9, 4, 26), "02/18   BIN    30015-30015");
        EXPECT_EQ(At(10, 4, 26), "03/19   BIN    30016-30016");
    });
    // Erase asks first.
    Cop(6);
    h.keys.Type("n").Then([&] { EXPECT_EQ(At(9, 12, 4), "BIN "); });
    Cop(6);
    h.keys.Type("Y").Then([&] { EXPECT_EQ(At(9, 12, 4), "INHB"); });
    Run();
}

TEST_F(TrafficCopEditorTest, ChannelPairSurvivesTheFile) {
    Parameters(2);
    Pick(sizeAt, 8, 9);
    h.keys.Type("2", K::Enter, K::Esc, K::Esc);
    Parameters(3);
    h.keys.Type(K::PgDn, K::Down); // pair 2 (channels 03/04), position 2
    Cop(1);
    h.keys.Type("10033", K::Enter, K::Enter, K::Esc, K::Esc);
    WriteConfig();
    Run();
    const auto c = ReadBack();
    EXPECT_EQ(c.channelCop.pairs[1][1].input, 0xA012);
    EXPECT_EQ(c.channelCop.pairs[1][1].inputCount, 16);
}

TEST_F(TrafficCopEditorTest, DropCardsAndTheirRules) {
    ChooseModel(config::kK16AQ235);
    Parameters(3);
    Card(1);
    h.keys.Then([&] { EXPECT_EQ(At(4, 35, 29), "NO CARDS SET UP IN SIZES MENU"); })
        .Type(K::Enter, K::Esc);
    DropSizes("2", "20");
    Parameters(3);
    struct Step {
        int item;
        const char *typed;
        const char *message; // "" = accepted
    } steps[] = {
        {1, "120", "INVALID CARD"}, {1, "1", "INVALID CARD"}, {1, "5", ""},
        {2, "10009", "NOT MOD 8"},  {2, "10017", ""},         {3, "1", "OUTPUT NOT ALLOWED"},
    };
    for (const Step &s : steps) {
        Card(s.item);
        if (s.item != 3) h.keys.Type(s.typed, K::Enter);
        h.keys.Then([&, s] { EXPECT_EQ(At(4, 35, 24).find(s.message), 0u) << s.typed; });
        if (*s.message) h.keys.Type(K::Enter);
    }
    h.keys.Then([&] { EXPECT_EQ(At(9, 2, 34), " 101       W405     10017-10032   "); });
    // Card 80 on slot 2: a discrete input, then a register output is asked again.
    h.keys.Type(K::Down);
    Card(1);
    h.keys.Type("80", K::Enter);
    Card(2);
    h.keys.Type("10001", K::Enter);
    Card(3);
    h.keys.Type("40001", K::Enter)
        .Then([&] { EXPECT_EQ(At(4, 35, 24), "CAN NOT MIX DISC AND REG"); })
        .Type(K::Enter, "00009", K::Enter)
        .Then([&] { EXPECT_EQ(At(10, 22, 27), "10001-10008     00009-00016"); });
    // Port address 4 is made 5.
    Card(8);
    h.keys.Type("4", K::Enter).Then([&] { EXPECT_EQ(At(25, 37, 16), "RS 232 PORT  5  "); });
    Run();
}

TEST_F(TrafficCopEditorTest, WorkingDropIsStoredAndWritten) {
    ChooseModel(config::kK16AQ235);
    DropSizes("3", "10");
    Parameters(3);
    Card(1);
    h.keys.Type("3", K::Enter);
    Card(2);
    h.keys.Type("10009", K::Enter);
    Card(7);
    h.keys.Type("250", K::Enter);
    // To drop 2 and back: the card and the time-out were kept.
    h.keys.Type(K::CtrlPgUp).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP  2"); });
    h.keys.Type(K::CtrlPgDn).Then([&] {
        EXPECT_EQ(At(9, 13, 4), "W403");
        EXPECT_EQ(At(25, 52, 12), "TIME OUT 250");
    });
    // Copy into two more slots, then Drop 3 by number.
    Card(5);
    h.keys.Type("2", K::Enter).Then([&] { EXPECT_EQ(At(11, 22, 11), "10025-10032"); });
    Card(10);
    h.keys.Type("3", K::Enter).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP  3"); });
    h.keys.Type(K::Esc, K::Esc);
    WriteConfig();
    Run();
    const auto c = ReadBack();
    const auto &rack = c.dropCop.drops[0].racks[0];
    EXPECT_EQ(rack[0].inputRef, 9);
    EXPECT_EQ(rack[1].inputRef, 17);
    EXPECT_EQ(rack[2].inputRef, 25);
    EXPECT_EQ(c.dropCop.drops[0].timeout, 250);
}

TEST_F(TrafficCopEditorTest, DropListingInTheConfigurationListing) {
    ChooseModel(config::kK16AQ235);
    DropSizes("1", "4");
    Parameters(3);
    Card(1);
    h.keys.Type("71", K::Enter);
    Card(2);
    h.keys.Type("30001", K::Enter, K::Esc, K::Esc);
    Main(1);
    Pick(fileAt, 3, 4);
    h.keys.Type(K::Enter, "T", K::Enter);
    Run();
    const std::string printed = h.Printed("LPT1");
    EXPECT_NE(printed.find(" 101       W471     30001-30002"), std::string::npos);
    EXPECT_NE(printed.find("   DROP= 1   RS 232 PORT=  0   TIME OUT=  3 "), std::string::npos);
    EXPECT_NE(printed.find("   DROP=32"), std::string::npos);
}

} // namespace
} // namespace cfgedit
