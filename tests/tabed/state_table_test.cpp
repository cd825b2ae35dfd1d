/*
 * Checks how a stored 16-bit value becomes cell text, how typed characters become a value again,
 * and how the lines of the table spread and shift. The first tests run lists of cases through
 * CellText and ValueEntry, which both choose their rules by Format. The table tests fill a
 * StateTable with lines built by Used, make one change and then look at which lines moved or grew.
 */
#include "tabed/state_table.h"

#include <gtest/gtest.h>

namespace tabed {
namespace {

TEST(CellText, EveryFormatShowsItsOwnForm) {
    struct Case {
        Format format;
        uint16_t value;
        std::string shown;
    };
    // For Format::State the value is two bits: 1 means ON and 2 means disabled, so 3 gives "ON  D"
    // and 2 gives "OFF D".
    const Case cases[] = {
        {Format::None, 7, ""},
        {Format::Decimal, 40000, "40000"}, // stored as -25536, shown unsigned
        {Format::Decimal, 7, "00007"},
        {Format::Octal, 0xFFFF, "177777"},
        {Format::Hex, 0x0ABC, "0ABC"},
        {Format::Ascii, 0x4142, "AB"},
        {Format::Binary, 0x8421, "1000 0100 0010 0001 "},
        {Format::State, 0, "OFF E"},
        {Format::State, 3, "ON  D"},
        {Format::State, 2, "OFF D"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellText(c.format, c.value), c.shown) << Info(c.format).name << " " << c.value;
}

TEST(ValueEntry, EachFormatTakesItsDigitsAndRefusesWhatDoesNotFit) {
    struct Case {
        Format format;
        std::string typed;
        std::optional<uint16_t> value;
    };
    const Case cases[] = {
        {Format::Decimal, "65535", 65535},
        {Format::Decimal, "65536", std::nullopt},
        {Format::Decimal, "40000", 40000},   // the pattern of -25536
        {Format::Decimal, "1234567", 34567}, // five digits kept
        {Format::Decimal, "12x", 12},        // a letter is not taken
        {Format::Octal, "177777", 0xFFFF},
        {Format::Octal, "200000", std::nullopt},
        {Format::Octal, "8", 0}, // not an octal digit
        {Format::Hex, "FFFF", 0xFFFF},
        {Format::Hex, "1a2b", 0x1A2B},
        {Format::Binary, std::string(16, '1'), 0xFFFF},
        {Format::Binary, "1" + std::string(16, '0'), std::nullopt}, // 17 significant digits
        {Format::Binary, "1 0 1", 5},                               // spaces skipped
        {Format::Ascii, "AB", 0x4142},
        {Format::Ascii, "xAB", 0x4142},
        {Format::State, "1", 1},
        {Format::State, "D", 2},
        {Format::State, "1d", 3},
        {Format::State, "1D0E", 0},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh entry starting at 0, so typed digits have only zeros to their
        // left, and a refused character leaves 0, as with the octal "8".
        ValueEntry e(c.format, 0);
        for (char ch : c.typed)
            e.Type(ch);
        // Both sides are optionals, so a value that does not fit (nullopt) is told apart from a
        // valid 0.
        EXPECT_EQ(e.Value(), c.value) << Info(c.format).name << " " << c.typed;
    }
}

TEST(ValueEntry, StartsFromTheCellsValue) {
    EXPECT_EQ(ValueEntry(Format::Decimal, 40000).Text(), "40000");
    // The binary field has 20 places for 16 bits. That room lets a 17th digit stay in the field
    // and be refused, rather than drop out on the left unnoticed.
    EXPECT_EQ(ValueEntry(Format::Binary, 5).Text(), "00000000000000000101");
    EXPECT_EQ(ValueEntry(Format::State, 3).Text(), "ON  DISABLE");
    EXPECT_EQ(ValueEntry(Format::State, 0).Text(), "OFF ENABLE ");
    ValueEntry e(Format::Decimal, 40000);
    e.Type('7');
    EXPECT_EQ(e.Text(), "00007"); // shifted in from the right
}

TableLine Used(int kind, int start, Format f, int q) {
    TableLine l;
    l.kind = kind;
    l.start = start;
    l.format = f;
    l.quantity = q;
    return l;
}

TEST(StateTable, AQuantityAboveALinesRoomContinuesOnTheNextLines) {
    StateTable t;
    t.Line(3) = Used(4, 1, Format::Decimal, 1);
    // The result lists the lines written, in order: 25 splits into 10, 10 and 5, and each start is
    // ten above the one before.
    EXPECT_EQ(t.SetQuantity(3, 25), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(t.Line(3).quantity, 10);
    EXPECT_EQ(t.Line(4).quantity, 10);
    EXPECT_EQ(t.Line(4).start, 11);
    EXPECT_EQ(t.Line(5).quantity, 5);
    EXPECT_EQ(t.Line(5).start, 21);
    EXPECT_EQ(t.Line(5).kind, 4);
    EXPECT_EQ(t.Line(5).format, Format::Decimal);
    EXPECT_TRUE(t.Line(6).Empty());

    // Wrapping after line 15.
    t.Clear();
    t.Line(15) = Used(0, 1, Format::State, 1);
    EXPECT_EQ(t.SetQuantity(15, 12), (std::vector<int>{15, 1}));
    EXPECT_EQ(t.Line(1).start, 11);
    EXPECT_EQ(t.Line(1).quantity, 2);
}

TEST(StateTable, InsertMovesTheLinesAboveUpIntoTheNearestEmptyLine) {
    StateTable t;
    // Each line's start equals its number, so the starts show afterwards where a line came from.
    for (int k = 1; k <= kLines; ++k)
        t.Line(k) = Used(4, k, Format::Decimal, 1);
    t.Line(2) = {};
    t.InsertAt(5);
    EXPECT_EQ(t.Line(1).start, 1);
    EXPECT_EQ(t.Line(2).start, 3);
    EXPECT_EQ(t.Line(3).start, 4);
    EXPECT_EQ(t.Line(4).start, 5);
    EXPECT_TRUE(t.Line(5).Empty());
    EXPECT_EQ(t.Line(6).start, 6);

    // Without an empty line above nothing moves.
    StateTable full;
    for (int k = 1; k <= kLines; ++k)
        full.Line(k) = Used(4, k, Format::Decimal, 1);
    full.InsertAt(5);
    for (int k = 1; k <= kLines; ++k)
        EXPECT_EQ(full.Line(k).start, k);
}

} // namespace
} // namespace tabed
