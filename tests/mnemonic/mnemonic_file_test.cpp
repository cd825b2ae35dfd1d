/*
 * Checks the in-memory form of a mnemonic file: a header record with five counts, then one record
 * for each coil, input, input register and holding register, then five for each network. The
 * helpers label entries with their own references, so that after Insert, Delete, Resized or Copy
 * the labels tell which record landed where. Refused edits are compared byte for byte with the
 * image before them. Each test builds its own images, so the tests share no state and can run in
 * any order.
 */
#include "mnemonic/mnemonic_file.h"

#include <gtest/gtest.h>

namespace mnemonic {
namespace {

// The order is coils, inputs, input registers, holding registers, networks. The digits follow the
// first digit of a reference, and since 2xxxx is no known type there is no c2.
Header Counts(int c0, int c1, int c3, int c4, int cn) {
    return {c0, c1, c3, c4, cn};
}

// A file whose every entry carries its own reference as its comment, so that
// moves show where each record went.
Image Numbered(const Header &h) {
    // The loops below dereference without a check. That holds because a new image has a record for
    // every count in h. Record 1, the header, gets no label.
    Image image(h);
    for (Section s : kReferenceSections)
        for (int n = 1; n <= h.Size(s); ++n)
            image.Find({s, n})->SetComment(FormatReference({s, n}));
    for (int net = 1; net <= h.networks; ++net)
        for (int line = 1; line <= kLinesPerNetwork; ++line)
            image.At(*NetworkLineRecord(h, net, line))
                .SetLine("N" + std::to_string(net) + "." + std::to_string(line));
    return image;
}

// The false flag asks for a straight copy of the records, with no text put before the comments.
CopyRequest Plain(Reference from, Reference to, int quantity) {
    return {from, to, quantity, false, {}};
}

// Cuts the blanks that pad a comment to its field. On an all-blank comment find_last_not_of
// returns npos, and npos + 1 wraps to 0, which gives the empty string. The image must hold the
// reference, as the pointer is not checked.
std::string CommentOf(const Image &image, Reference r) {
    std::string c(image.Find(r)->Comment());
    return c.substr(0, c.find_last_not_of(' ') + 1);
}

TEST(MnemonicLayout, SectionsFollowTheHeaderCounts) {
    // 1 header + 16 + 16 + 4 + 8 entries + 2 networks of 5 lines = 55 records. So coil n is record
    // 1 + n, input n is 17 + n, input register n is 33 + n, holding register n is 37 + n, and
    // network n begins at 46 + 5 * (n - 1).
    const Header h = Counts(16, 16, 4, 8, 2);
    const Image image(h);
    EXPECT_EQ(image.Records(), 55);
    EXPECT_EQ(image.ToBytes().size(), 55u * 53u);
    struct Case {
        Reference ref;
        long record;
    };
    for (const Case &c :
         {Case{{Section::Coils, 1}, 2}, Case{{Section::Coils, 16}, 17},
          Case{{Section::Inputs, 1}, 18}, Case{{Section::InputRegisters, 1}, 34},
          Case{{Section::HoldingRegisters, 1}, 38}, Case{{Section::HoldingRegisters, 8}, 45},
          Case{{Section::Networks, 1}, 46}, Case{{Section::Networks, 2}, 51}}) {
        EXPECT_EQ(RecordOf(h, c.ref), c.record) << FormatReference(c.ref);
        // Only the four reference sections have a way back from record to reference; a network
        // record gives nullopt, as record 46 shows below.
        if (c.ref.section != Section::Networks) {
            EXPECT_EQ(ReferenceOfRecord(h, c.record), c.ref);
        }
    }
    EXPECT_EQ(NetworkLineRecord(h, 1, 5), 50);
    // Numbers run from 1 to the header's count. Without the upper limit coil 17 would become
    // record 18, which is input 1, and without the lower one coil 0 would become the header.
    EXPECT_EQ(RecordOf(h, {Section::Coils, 17}), std::nullopt);
    EXPECT_EQ(RecordOf(h, {Section::Coils, 0}), std::nullopt);
    EXPECT_EQ(NetworkLineRecord(h, 3, 1), std::nullopt);
    EXPECT_EQ(NetworkLineRecord(h, 1, 6), std::nullopt);
    EXPECT_EQ(ReferenceOfRecord(h, 1), std::nullopt);
    EXPECT_EQ(ReferenceOfRecord(h, 46), std::nullopt);
}

TEST(MnemonicHeader, CountsAreRightAlignedInTheirColumns) {
    const Record r = EncodeHeader(Counts(256, 16, 4, 8, 2));
    EXPECT_EQ(r.Name(), "     ");
    // Five numbers of five columns, followed by gaps of 9, 5, 5, 2 and 2 blanks: 25 + 23 = 48, the
    // whole comment field.
    const std::string want = std::string("  256") + std::string(9, ' ') + "   16" +
                             std::string(5, ' ') + "    4" + std::string(5, ' ') + "    8" + "  " +
                             "    2" + "  ";
    EXPECT_EQ(r.Comment(), want);
    EXPECT_EQ(DecodeHeader(r), Counts(256, 16, 4, 8, 2));
}

TEST(MnemonicHeader, FieldsThatHoldNoNumberReadZero) {
    Record r;
    // A field counts as a number only as a whole: 4x gives 0 and not 4, and a minus sign also
    // makes it unreadable.
    r.SetComment(std::string("  abc") + std::string(9, ' ') + "   16" + std::string(5, ' ') +
                 "   -4" + std::string(5, ' ') + "   4x" + "  " + "   12");
    EXPECT_EQ(DecodeHeader(r), Counts(0, 16, 0, 0, 12));
    EXPECT_EQ(CountsNotNumbers(r), (std::vector<Section>{Section::Coils, Section::InputRegisters,
                                                         Section::HoldingRegisters}));
    // A written 0 is a number, so a section without entries is not reported.
    EXPECT_EQ(CountsNotNumbers(EncodeHeader(Counts(0, 16, 4, 8, 2))), std::vector<Section>{});
    EXPECT_EQ(CountsNotNumbers(Record()).size(), 5u); // blank fields hold no number
}

TEST(MnemonicReference, ParsesFiveDigitsWithAKnownType) {
    struct Case {
        const char *text;
        std::optional<Reference> ref;
    };
    // Blanks around the digits are ignored. 30000 fails because numbering starts at 1, 20001
    // because 2 is no reference type, and 4001 and 400010 because exactly five digits are needed.
    for (const Case &c :
         {Case{"00001", Reference{Section::Coils, 1}},
          Case{" 40123 ", Reference{Section::HoldingRegisters, 123}},
          Case{"19999", Reference{Section::Inputs, 9999}}, Case{"30000", std::nullopt},
          Case{"20001", std::nullopt}, Case{"4001", std::nullopt}, Case{"400010", std::nullopt},
          Case{"4a001", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(ParseReference(c.text), c.ref) << c.text;
    EXPECT_EQ(FormatReference({Section::InputRegisters, 2}), "30002");
}

TEST(MnemonicEdit, InsertLosesTheEndOfTheSectionOnly) {
    Image image = Numbered(Counts(2, 0, 0, 10, 0));
    // Entries 5 to 7 move to 8 to 10 and leave blanks behind. The old 8, 9 and 10 have no place
    // left and are dropped.
    ASSERT_TRUE(image.Insert(Section::HoldingRegisters, 5, 3));
    const std::vector<std::string> want = {"40001", "40002", "40003", "40004", "",
                                           "",      "",      "40005", "40006", "40007"};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(CommentOf(image, {Section::HoldingRegisters, n}), want[n - 1]) << n;
    EXPECT_EQ(CommentOf(image, {Section::Coils, 2}), "00002");
}

TEST(MnemonicEdit, DeleteMovesUpAndBlanksTheEnd) {
    Image image = Numbered(Counts(0, 6, 2, 0, 0));
    // Entries 2 to 4 go, 5 and 6 move up to 2 and 3, and the last three become blank. The section
    // keeps its length, so the input registers behind it stay at their records.
    ASSERT_TRUE(image.Delete(Section::Inputs, 2, 3));
    const std::vector<std::string> want = {"10001", "10005", "10006", "", "", ""};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(CommentOf(image, {Section::Inputs, n}), want[n - 1]) << n;
    EXPECT_EQ(CommentOf(image, {Section::InputRegisters, 1}), "30001");
}

TEST(MnemonicEdit, RangesOutsideTheSectionChangeNothing) {
    const Image before = Numbered(Counts(10, 4, 0, 0, 2));
    struct Case {
        Section s;
        int start, quantity;
    };
    // A range fits when start and quantity are at least 1 and start + quantity - 1 does not pass
    // the section's count. Coils 9 + 3 would end at 11 of 10, and the input registers have no
    // entries at all.
    for (const Case &c :
         {Case{Section::Coils, 9, 3}, Case{Section::Coils, 0, 1}, Case{Section::Coils, 11, 1},
          Case{Section::Coils, 1, 0}, Case{Section::Coils, 1, 11}, Case{Section::Networks, 2, 2},
          Case{Section::InputRegisters, 1, 1}}) {
        for (bool insert : {true, false}) {
            Image image = before;
            EXPECT_FALSE(insert ? image.Insert(c.s, c.start, c.quantity)
                                : image.Delete(c.s, c.start, c.quantity))
                << (insert ? "insert " : "delete ") << c.start << "+" << c.quantity;
            EXPECT_EQ(image.ToBytes(), before.ToBytes());
        }
    }
    Image image = before;
    EXPECT_TRUE(image.Delete(Section::Coils, 8, 3)); // exactly to the end
    EXPECT_EQ(CommentOf(image, {Section::Inputs, 1}), "10001");
}

TEST(MnemonicEdit, NetworksMoveFiveLinesAtATime) {
    const Header h = Counts(1, 0, 0, 0, 3);
    Image image = Numbered(h);
    // Network 1 moves to 2 and 2 to 3, line for line, and the old network 3 falls off the end.
    ASSERT_TRUE(image.Insert(Section::Networks, 1, 1));
    EXPECT_TRUE(image.At(*NetworkLineRecord(h, 1, 1)).IsBlank());
    EXPECT_EQ(image.At(*NetworkLineRecord(h, 2, 5)).Line().substr(0, 4), "N1.5");
    EXPECT_EQ(image.At(*NetworkLineRecord(h, 3, 1)).Line().substr(0, 4), "N2.1");
    // Network 3, which now holds the old network 2, becomes network 1.
    ASSERT_TRUE(image.Delete(Section::Networks, 1, 2));
    EXPECT_EQ(image.At(*NetworkLineRecord(h, 1, 3)).Line().substr(0, 4), "N2.3");
    EXPECT_TRUE(image.At(*NetworkLineRecord(h, 3, 1)).IsBlank());
}

TEST(MnemonicResize, KeepsTheFirstEntriesOfEverySection) {
    const Image old = Numbered(Counts(3, 2, 0, 4, 1));
    // Entries must be carried over by reference, not by record number: inputs now begin at record
    // 6 instead of 5, holding registers at 8 instead of 7 and networks at 10 instead of 11.
    const Image grown = old.Resized(Counts(4, 1, 1, 2, 2));
    EXPECT_EQ(grown.Records(), 1 + 4 + 1 + 1 + 2 + 10);
    EXPECT_EQ(grown.Counts(), Counts(4, 1, 1, 2, 2));
    EXPECT_EQ(DecodeHeader(grown.At(1)), Counts(4, 1, 1, 2, 2));
    EXPECT_EQ(CommentOf(grown, {Section::Coils, 3}), "00003");
    EXPECT_EQ(CommentOf(grown, {Section::Coils, 4}), "");
    EXPECT_EQ(CommentOf(grown, {Section::Inputs, 1}), "10001");
    EXPECT_EQ(CommentOf(grown, {Section::InputRegisters, 1}), "");
    EXPECT_EQ(CommentOf(grown, {Section::HoldingRegisters, 2}), "40002");
    EXPECT_EQ(grown.At(*NetworkLineRecord(grown.Counts(), 1, 2)).Line().substr(0, 4), "N1.2");
    EXPECT_TRUE(grown.At(*NetworkLineRecord(grown.Counts(), 2, 1)).IsBlank());
}

TEST(MnemonicResize, AsksOnlyWhenUsedEntriesWouldBeCut) {
    Image image(Counts(10, 0, 0, 10, 2));
    image.Find({Section::Coils, 6})->SetName("PUMP1");
    image.At(*NetworkLineRecord(image.Counts(), 1, 4)).SetLine("x");
    EXPECT_FALSE(image.ResizeLoses(Counts(6, 0, 0, 0, 1)));
    EXPECT_TRUE(image.ResizeLoses(Counts(5, 0, 0, 10, 2)));
    EXPECT_TRUE(image.ResizeLoses(Counts(10, 0, 0, 10, 0)));
}

TEST(MnemonicImage, AShortFileKeepsItsLengthAndItsHeader) {
    // A header that promises 100 coils over a file of 4 records.
    std::string bytes(EncodeHeader(Counts(100, 0, 0, 0, 0)).Line());
    bytes.resize(4 * kRecordLength + 20, 'x'); // and a partial record
    Image image = Image::FromBytes(bytes);
    EXPECT_EQ(image.Records(), 4);
    EXPECT_EQ(image.PresentEntries(Section::Coils), 3);
    EXPECT_EQ(image.Find({Section::Coils, 4}), nullptr);
    // Ranges are judged by the header's 100 coils, not by the 3 present. Coils 2 to 51 are
    // accepted, and so are 90 to 94, which lie wholly past the end; the file must not grow for
    // them.
    EXPECT_TRUE(image.Insert(Section::Coils, 2, 50));
    EXPECT_TRUE(image.Delete(Section::Coils, 90, 5));
    EXPECT_EQ(image.Records(), 4);
}

TEST(MnemonicCopy, ProceedCopiesRecordsAndAppendPrependsComments) {
    Image source = Numbered(Counts(5, 0, 0, 0, 2));
    source.Find({Section::Coils, 2})->SetName("PUMP2");
    Image dest(Counts(0, 0, 0, 5, 2));

    EXPECT_EQ(Copy(source, dest, Plain({Section::Coils, 2}, {Section::HoldingRegisters, 4}, 2)),
              CopyOutcome::Done);
    EXPECT_EQ(dest.Find({Section::HoldingRegisters, 4})->Name(), "PUMP2");
    EXPECT_EQ(CommentOf(dest, {Section::HoldingRegisters, 5}), "00003");

    EXPECT_EQ(Copy(source, dest,
                   {{Section::Coils, 1}, {Section::HoldingRegisters, 1}, 1, true, "OLD   "}),
              CopyOutcome::Done);
    // The trailing blanks of the given text are cut and a single one joins it to the source
    // comment.
    EXPECT_EQ(CommentOf(dest, {Section::HoldingRegisters, 1}), "OLD 00001");

    EXPECT_EQ(Copy(source, dest, {{Section::Networks, 1}, {Section::Networks, 1}, 2, true, "X"}),
              CopyOutcome::Done);
    // For networks the text goes before the first line of each one copied; the second line arrives
    // unchanged.
    EXPECT_EQ(dest.At(*NetworkLineRecord(dest.Counts(), 2, 1)).Line().substr(0, 6), "X N2.1");
    EXPECT_EQ(dest.At(*NetworkLineRecord(dest.Counts(), 2, 2)).Line().substr(0, 4), "N2.2");

    // A long prepend is cut to the field.
    EXPECT_EQ(
        Copy(source, dest,
             {{Section::Coils, 1}, {Section::HoldingRegisters, 2}, 1, true, std::string(60, 'P')}),
        CopyOutcome::Done);
    EXPECT_EQ(dest.Find({Section::HoldingRegisters, 2})->Comment(), std::string(48, 'P'));
}

TEST(MnemonicCopy, RangesMustLieInsideBothSections) {
    const Image source = Numbered(Counts(5, 0, 0, 0, 2));
    Image dest = Numbered(Counts(0, 0, 0, 5, 2));
    const std::string before = dest.ToBytes();
    struct Case {
        CopyRequest request;
        CopyOutcome outcome;
    };
    // A quantity of 0 counts as a bad source. Coils to networks is refused although network 1
    // exists: a coil is one record and a network five.
    for (const Case &c :
         {Case{Plain({Section::Coils, 4}, {Section::HoldingRegisters, 1}, 3),
               CopyOutcome::BadSource},
          Case{Plain({Section::Inputs, 1}, {Section::HoldingRegisters, 1}, 1),
               CopyOutcome::BadSource},
          Case{Plain({Section::Coils, 1}, {Section::HoldingRegisters, 4}, 3),
               CopyOutcome::BadDestination},
          Case{Plain({Section::Coils, 1}, {Section::Networks, 1}, 1), CopyOutcome::BadDestination},
          Case{Plain({Section::Coils, 1}, {Section::HoldingRegisters, 1}, 0),
               CopyOutcome::BadSource}}) {
        EXPECT_EQ(Copy(source, dest, c.request), c.outcome);
        EXPECT_EQ(dest.ToBytes(), before);
    }
}

TEST(MnemonicCopy, OverlappingRangesInOneFileCopyTheOriginal) {
    Image image = Numbered(Counts(6, 0, 0, 0, 0));
    // Copying upwards record by record would read coil 2 after it was overwritten and spread 00001
    // over coils 2 to 5.
    ASSERT_EQ(Copy(image, image, Plain({Section::Coils, 1}, {Section::Coils, 2}, 4)),
              CopyOutcome::Done);
    const std::vector<std::string> want = {"00001", "00001", "00002", "00003", "00004", "00006"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(CommentOf(image, {Section::Coils, n}), want[n - 1]);
}

} // namespace
} // namespace mnemonic
