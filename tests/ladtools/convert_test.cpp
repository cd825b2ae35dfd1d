// Convert, Mnem-Ref and Ref-Mnem: handlers through the walk, and the
// screens through their keys.
#include <sys/stat.h>

#include "ladtools/convert.h"
#include "ladtools/program.h"
#include "ladtools/transfer.h"
#include "ladtools_fixture.h"
#include "mnemonic/mnemonic_io.h"

namespace ladtools::test {
namespace {

// Builds the text expected in the list file. The suffix is for messages that end with a name or a
// reference number, such as "PUMP " after NotInIndex or "00017" after NotInMnemonics.
std::string M(int message, std::string_view suffix = {}) {
    return std::string(CheckMessage[static_cast<std::size_t>(message)]) + std::string(suffix);
}

// Runs the handlers without screen or keys: the records go into PUMP, the walk reads them back
// from there, and what the handler writes is kept in a buffer that the tests decode afterwards.
class ConvertTest : public LadtoolsTest {
protected:
    // Walks the records through a handler into an output; the errors as
    // "NNNN CC R MESSAGE".
    std::vector<std::string> Walk(const std::vector<Node> &records, NodeHandler &handler,
                                  const LadderEnvironment &environment, int from = 1,
                                  int to = 9999) {
        WriteProgram(records);
        common::ColourTable colours = common::DefaultColourTable();
        ErrorList errors(h.platform, colours);
        errors.Prepare("ERR.LST");
        // A test may walk twice, so the buffer is emptied here; otherwise the records of the first
        // walk would still stand in front of those of the second.
        output = RecordBuffer();
        lastEnd = WalkNetworks(h.files, errors, environment, {"PUMP", from, to}, handler, &output);
        // The list is read while the error list object still exists, so this relies on the walk
        // having put its lines into ERR.LST by the time it returns.
        return ListedErrors();
    }
    // Cuts the buffer into records of 8 bytes. The positions are those of the vector and start at
    // 0, so Output()[2] is the first node after a SON and its column record.
    std::vector<Node> Output() const {
        std::vector<Node> out;
        const auto &b = output.Bytes();
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8)
            out.push_back(ladder::DecodeRecord(std::span<const uint8_t, 8>(b.data() + i, 8)));
        return out;
    }
    // Reads the environment from PUMP.EVN and not from the member env. A test that changes env
    // must call WriteEnvironment first, or the change is not seen here.
    LadderEnvironment Source() {
        LadderEnvironment e;
        ReadLadderEnvironment(h.files, "PUMP.EVN", e);
        return e;
    }
    // Walks with the converted environment, because the handler's results have to be judged by the
    // new sizes: 556 is beyond the 512 discretes of the source but within the 768 there are after
    // the coils grow to 512.
    std::vector<std::string> Convert(const std::vector<Node> &records, ConversionTable table,
                                     int from = 1, int to = 9999) {
        const LadderEnvironment source = Source();
        const LadderEnvironment converted = ConvertedEnvironment(source, table);
        ConvertHandler handler(source, converted, table);
        return Walk(records, handler, converted, from, to);
    }
    // A table filled from the source and left as it is changes nothing, so a test sets just the
    // entries it is about.
    ConversionTable Table() {
        ConversionTable t;
        t.Fill(Source());
        return t;
    }
    RecordBuffer output;
};

// A reference is stored as one number counted through all kinds, so enlarging one kind moves the
// start of those behind it. With 256 more coils the inputs start at 512 instead of 256, 3xxxx at
// 768 / 16 = 48 instead of 32, and 4xxxx at 48 + 16 = 64 instead of 48.
TEST_F(ConvertTest, NewSizesMoveEachKindByItsOffset) {
    ConversionTable t = Table();
    t.now[0] = 512; // offsets 0, 256, 16, 16
    const std::vector<Node> in = {Son(), Boc(1), Rec(8, 300),  Boc(1),      Rec(12, 5),
                                  Son(), Boc(3), Rec(17, kB3), Rec(21, kB4)};
    EXPECT_TRUE(Convert(in, t).empty());
    std::vector<Node> expected = in;
    // 300 is 44 past the first input, and 512 + 44 = 556. The coil 5 at index 4 is not touched,
    // since the coils still start at 0.
    expected[2].value = 556;
    expected[7].value = 48;
    expected[8].value = 64;
    EXPECT_EQ(Output(), expected);
}

// Relocation adds 16 to both coils: 0 becomes 16, but 248 becomes 264, past the last coil at 255.
// That second coil is left with -1, the value of an unprogrammed reference, which brings the
// second message for the same node.
TEST_F(ConvertTest, ARelocatedCoilBeyondItsRangeIsReportedTwiceAndUnprogrammed) {
    ConversionTable t = Table();
    t.relocation[0] = 16;
    EXPECT_EQ(Convert({Son(), Boc(1), Rec(12, 0), Boc(1), Rec(12, 256 - 8)}, t),
              (std::vector<std::string>{"0001 02 1 " + M(message::TooBig),
                                        "0001 02 1 " + M(message::UnprogrammedDiscrete)}));
    EXPECT_EQ(Output()[2].value, 16);
    EXPECT_EQ(Output()[4].value, -1);
}

// 5000 lies between the two constant limits, 999 and 9999, so it no longer fits once the large one
// is given up. Unlike a coil out of range, the constant is not replaced by -1 and brings one
// message.
TEST_F(ConvertTest, ASmallerConstantLimitReportsAndKeepsTheConstant) {
    env.modelClass = 3;
    // Has to come before Table(), which reads the environment back from the file.
    WriteEnvironment();
    ConversionTable t = Table();
    t.newLargeConstants = false;
    EXPECT_EQ(Convert({Son(), Boc(3), Rec(16, 5000), Rec(21, kB4)}, t),
              (std::vector<std::string>{"0001 01 1 " + M(message::TooBig)}));
    EXPECT_EQ(Output()[2].value, 5000);
    EXPECT_EQ(ConvertedEnvironment(Source(), t).Flag(), 2);
}

TEST_F(ConvertTest, TheOutputEnvironmentHoldsTheDefinitionsInIndexOrder) {
    // A definition of no nodes is left out; line 6 counts what is written.
    env.functions[0] = {{0, 0, 0, 28, 0, 0, 0}, "NONE"};
    WriteEnvironment();
    ConversionTable t = Table();
    t.now = {512, 1024, 32, 4000};
    // Numbers have a blank on both sides, and a definition takes two lines, its numbers and then
    // its name padded to four characters. Here 60 is kBlockMove (28 + 32) and 192 is the flags 64
    // + 128. The definitions at index 1 and 8 follow each other with no gap.
    EXPECT_EQ(ladder::FormatEnvironment(ConvertedEnvironment(Source(), t).file),
              " 0 \r\n 512 \r\n 1024 \r\n 32 \r\n 4000 \r\n 2 \r\n"
              " 2  12  0  1  0  60  0  0  200 \r\nBLKM\r\n"
              " 2  96  192  1  0  29  0  15  255 \r\nGRP \r\n");
}

// Ten networks of three records, each with its own number as the value, so the output shows which
// were taken. Network 3 starts at record 7 of the source, yet it becomes the first record of the
// output.
TEST_F(ConvertTest, OnlyTheChosenNetworksAreWrittenFromRecordOne) {
    std::vector<Node> in;
    for (int n = 1; n <= 10; ++n)
        in.insert(in.end(), {Son(), Boc(1), Rec(8, n)});
    in.push_back(Rec(5, 0));
    Convert(in, Table(), 3, 4);
    EXPECT_EQ(Output(), (std::vector<Node>{Son(), Boc(1), Rec(8, 3), Son(), Boc(1), Rec(8, 4)}));
    // A start beyond the last network writes nothing, not even the record after the tenth network,
    // and still counts as a completed walk.
    Convert(in, Table(), 11);
    EXPECT_TRUE(Output().empty());
    EXPECT_EQ(lastEnd, WalkEnd::Completed);
}

TEST_F(ConvertTest, EveryRecordIsWrittenOnceWhateverTheBlocks) {
    // Upper nodes before a column record and a SON, a function without a
    // definition, a timer with one upper node too few, a segment mark.
    const std::vector<Node> in = {
        Son(), Boc(3), Rec(17, kB4),     Boc(3), Rec(16, 7), Rec(kUndefined, 8), Rec(5, 1),
        Son(), Boc(3), Rec(17, kB4 + 1), Son(),  Boc(1),     Rec(21, kB4),       Rec(16, 3)};
    // The table changes no size, so the output has to equal the input record for record, including
    // the blocks that are not well formed. The messages these bring are not looked at here.
    Convert(in, Table());
    EXPECT_EQ(Output(), in);
}

// Rows 0 and 1 take positive multiples of 16, row 2 takes 1 to 256 and row 3 goes up to 9999
// without the multiple rule. 8208 is a multiple of 16, so it is the upper limit of 8192 that
// refuses it, while 100 is in range but leaves a remainder of 4.
TEST(ConversionTableTest, NewSizesFollowTheirRules) {
    struct Case {
        int row;
        long value;
        bool allowed;
    };
    const Case cases[] = {{0, 16, true},    {0, 8192, true}, {0, 8208, false}, {0, 0, false},
                          {0, 100, false},  {1, 48, true},   {1, -16, false},  {2, 1, true},
                          {2, 256, true},   {2, 257, false}, {2, 0, false},    {3, 9999, true},
                          {3, 10000, false}};
    for (const Case &c : cases)
        EXPECT_EQ(ConversionTable::NewSizeAllowed(c.row, c.value), c.allowed)
            << c.row << " " << c.value;
}

// ---------------------------------------------------------------- Convert keys

// From the main bar into Convert, then Sizes.
void OpenSizes(plat::test::Harness &h, std::string_view output) {
    // A letter just moves the highlight and Enter runs the item, hence the pairs. The keys are
    // queued here and are taken when the test calls Run, so the test can go on adding keys and
    // checks behind them.
    h.keys.Type("C", K::Enter, "O", K::Enter, output, K::Enter, "S", K::Enter);
}

TEST_F(ConvertTest, SizesRefusesBadValuesAndRelocatesInItsOtherColumn) {
    OpenSizes(h, "NEW");
    h.keys
        .Then([&] {
            // The items stand ten columns apart, which puts 3XXXX at column 21, the cell whose
            // colours are checked further down.
            EXPECT_EQ(h.screen.Text(3, 1, 70), "0XXXX     1XXXX     3XXXX     4XXXX     CONST     "
                                               "Proceed   Previous  ");
            // The three numbers are the source size, the new size and the relocation. The new size
            // starts out equal to the source, and the relocation at 0.
            EXPECT_EQ(h.screen.Text(10, 16, 36), "0XXXX      256         256         0");
            EXPECT_TRUE(HasColours(8, 39, kCurrentFg, kCurrentBg));
        })
        .Type(K::Enter, "100", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 10), "BAD VALUE "); })
        .Type(K::Enter, "3", K::Enter, "300", K::Enter, K::Enter, K::Left)
        .Then([&] {
            // The current colours have gone from the new size to the relocation column, so the
            // next number typed is a relocation; that is why -16 is accepted below although it is
            // no valid size.
            EXPECT_TRUE(HasColours(8, 48, kCurrentFg, kCurrentBg));
            EXPECT_TRUE(HasColours(8, 39, common::slot::WorkFg, common::slot::WorkBg));
            // Left is the bar's own key: the highlight stays on 3XXXX.
            EXPECT_TRUE(HasColours(3, 21, common::slot::BarHighFg, common::slot::BarBg));
        })
        .Type("0", K::Enter, "-16", K::Enter, "C", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(10, 48, 4), " -16");
            // 300 was refused as more than 256, so 3xxxx still has the 16 of the source.
            EXPECT_EQ(h.screen.Text(12, 38, 4), "  16");
            // CONST has no prompt: Enter on it switches the new limit from 999 to 9999, while the
            // source column keeps 999.
            EXPECT_EQ(h.screen.Text(14, 38, 5), " 9999");
            EXPECT_EQ(h.screen.Text(14, 26, 5), "  999");
        })
        .Type(K::Esc)
        .Then([&] { EXPECT_EQ(Row(3), std::string(80, ' ')); })
        .Type(K::Esc, K::Esc);
    // Three times Esc leads out of Sizes, out of Convert and out of the main bar.
    Run(Ends::MainMenu());
}

TEST_F(ConvertTest, ProceedWritesTheOutputAndItsEnvironment) {
    WriteProgram({Son(), Boc(1), Rec(8, 300), Son(), Boc(3), Rec(17, kB3), Rec(21, kB4)});
    OpenSizes(h, "NEW");
    h.keys.Type(K::Enter, "512", K::Enter, "P", K::Enter);
    // The walk polls the keyboard, and a key queued right after Proceed would abort it. The run
    // therefore ends waiting for a key, and the screen and files are checked after it.
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 20), "CONVERSION COMPLETED");
    EXPECT_EQ(Row(3), std::string(80, ' ')); // back on the Convert bar
    std::vector<uint8_t> expected;
    // The same moves as in the walk test above (300 to 556, 32 to 48, 48 to 64), this time
    // compared as the bytes of the file.
    for (const Node &n : {Son(), Boc(1), Rec(8, 556), Son(), Boc(3), Rec(17, 48), Rec(21, 64)}) {
        std::array<uint8_t, 8> b;
        ladder::EncodeRecord(n, b);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(Bytes("NEW"), expected);
    // The second line of an environment file is the number of coils.
    EXPECT_EQ(h.files.ReadLines("NEW.EVN")[1], " 512 ");
    EXPECT_EQ(h.screen.Text(17, 10, 16), "OUTPUT FILE= NEW");
}

// The output and its environment file are replaced together: an output
// that may not be changed leaves its environment file as it was too.
TEST_F(ConvertTest, AnOutputThatCannotBeReplacedLeavesItsEnvironmentAlone) {
    WriteProgram({Son(), Boc(1), Rec(8, 300)});
    // Both files get known content first, so that a change to either one would show, including an
    // environment written before the output turns out to be read-only.
    h.files.WriteLines("NEW", {"old"});
    h.files.WriteLines("NEW.EVN", {"old"});
    ::chmod(h.PathOf("NEW").c_str(), 0444);
    OpenSizes(h, "NEW");
    h.keys.Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 22), "File is read-only: NEW");
    EXPECT_EQ(h.files.ReadLines("NEW"), std::vector<std::string>{"old"});
    EXPECT_EQ(h.files.ReadLines("NEW.EVN"), std::vector<std::string>{"old"});
}

// "./pump" names the source PUMP, since the path prefix and the case make no other file of it.
// Converting onto it would overwrite the records while they are being read, so both files must
// come out unchanged.
TEST_F(ConvertTest, AnOutputThatIsTheSourceIsRefused) {
    WriteProgram({Son(), Boc(1), Rec(8, 300)});
    const auto before = Bytes("PUMP");
    const std::string environment = Text("PUMP.EVN");
    OpenSizes(h, "./pump");
    // The refusal comes before any walk, so a check can follow the keys directly. Sizes has been
    // closed by then: two Esc are enough to leave, for the Convert bar and the main bar.
    h.keys.Type("P", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(22, 18, 18), "CONVERSION ABORTED"); })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Bytes("PUMP"), before);
    EXPECT_EQ(Text("PUMP.EVN"), environment);
}

TEST_F(ConvertTest, AKeyDuringTheWalkKeepsWhatWasWritten) {
    WriteProgram({Son(), Boc(1), Rec(8, 1), Son(), Boc(1), Rec(8, 2)});
    OpenSizes(h, "NEW");
    h.keys.Type("P", K::Enter, "x");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 18), "CONVERSION ABORTED");
    // The key is noticed after the first network, so its three records of 8 bytes are in the file
    // and the second network is missing.
    EXPECT_EQ(h.files.Length("NEW"), 3 * 8);
}

// ---------------------------------------------------------------- Mnem-Ref

class TransferTest : public ConvertTest {
protected:
    // 16 coils, 8 inputs, 4 input registers, 8 holding registers.
    TransferTest() : file(mnemonic::Header{16, 8, 4, 8, 0}) {}
    // Changes the image in memory; the file changes with Save. The reference counts from 1 and
    // must lie within the header's sizes, because the result of Find is used without a check.
    void Name(mnemonic::Reference ref, std::string_view name) { file.Find(ref)->SetName(name); }
    void Save() {
        // The index is built from the mnemonic file, so that file has to be written first.
        mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", file);
        mnemonic::BuildIndexFile(h.files, "PUMP.MNE", "PUMP.INX");
    }
    // No sizes change here, so the handler and the walk both get the source environment.
    std::vector<std::string> MnemRef(const std::vector<Node> &records) {
        Save();
        MnemRefHandler handler(Source(), mnemonic::LoadIndex(h.files, "PUMP.INX"));
        return Walk(records, handler, Source());
    }
    std::vector<std::string> RefMnem(const std::vector<Node> &records) {
        Save();
        RefMnemHandler handler(Source(), mnemonic::LoadMnemonicFile(h.files, "PUMP.MNE"));
        return Walk(records, handler, Source());
    }
    mnemonic::Image file;
};

using mnemonic::Section;

// Mnemonic references count from 1 and ladder values from 0: coil 3 is stored as 2, and input 2 as
// 256 + 1 = 257. The change from unprogrammed to an input is reported for row 2, but the value is
// still set.
TEST_F(TransferTest, MnemonicsGiveTheirReferences) {
    Name({Section::Coils, 3}, "PUMP");
    Name({Section::Inputs, 2}, "START");
    Name({Section::HoldingRegisters, 5}, "LEVEL");
    // pump in lower case finds PUMP; an unprogrammed contact takes an input.
    EXPECT_EQ(MnemRef({Son(), Boc(3), Rec(8, 0, "pump"), Rec(8, -1, "START"), Boc(1),
                       Rec(12, 7, "PUMP")}),
              (std::vector<std::string>{"0001 01 2 " + M(message::TypeChange)}));
    EXPECT_EQ(Output()[2].value, 2);
    EXPECT_EQ(Output()[3].value, 256 + 1);
    EXPECT_EQ(Output()[5].value, 2);
}

// LEVEL is a holding register, which this contact cannot take. Both the change of kind and the
// refused 4xxxx are listed, and the record keeps its old value 3.
TEST_F(TransferTest, AKindTheNodeRefusesLeavesItUnchanged) {
    Name({Section::HoldingRegisters, 5}, "LEVEL");
    EXPECT_EQ(MnemRef({Son(), Boc(1), Rec(8, 3, "LEVEL")}),
              (std::vector<std::string>{"0001 01 1 " + M(message::TypeChange),
                                        "0001 01 1 " + M(message::No4xxxx)}));
    EXPECT_EQ(Output()[2], Rec(8, 3, "LEVEL"));
}

TEST_F(TransferTest, OperandsChangeBetweenDiscAndRegister) {
    Name({Section::HoldingRegisters, 5}, "LEVEL");
    Name({Section::Coils, 17 - 16}, "GROUP");
    // BLKM takes 3xxxx and 4xxxx: a DISC operand becomes a REG; GRP takes
    // discretes: a REG operand becomes a DISC.
    MnemRef({Son(), Boc(3), Rec(18, 16, "LEVEL"), Rec(kBlockMove, 8), Son(), Boc(3),
             Rec(17, kB4, "GROUP"), Rec(kGroup, 8)});
    // Code 18 is the DISC operand and 17 the REG, so the code changes along with the value.
    // Holding register 5 is 48 + 4 = 52, and coil 1 is 0.
    EXPECT_EQ(Output()[2], Rec(17, kB4 + 4, "LEVEL"));
    EXPECT_EQ(Output()[6], Rec(18, 0, "GROUP"));
}

TEST_F(TransferTest, AMissingIndexFindsNothing) {
    LadderEnvironment e = Source();
    MnemRefHandler handler(e, mnemonic::LoadIndex(h.files, "NONE.INX"));
    // The second node has no mnemonic, so it is not looked up and brings no message. The name in
    // the message is padded to five characters.
    EXPECT_EQ(Walk({Son(), Boc(1), Rec(8, 3, "PUMP"), Boc(1), Rec(12, 4)}, handler, e),
              (std::vector<std::string>{"0001 01 1 " + M(message::NotInIndex, "PUMP ")}));
}

TEST(LookupMnemonicTest, BisectsTheIndex) {
    // Bisection needs sorted names, so they must be passed in ascending order. The references
    // count up from 10, so the expected value tells which record was hit.
    auto index = [](std::initializer_list<const char *> names) {
        std::vector<mnemonic::IndexRecord> out;
        uint16_t n = 10;
        for (const char *name : names)
            out.push_back({mnemonic::IndexName(name), n++});
        return out;
    };
    const auto odd = index({"B", "D", "F", "H", "K"});
    const auto even = index({"B", "D", "F", "H"});
    struct Case {
        const char *key;
        std::optional<uint16_t> odd, even;
    };
    // The keys reach the first, middle and last record of an odd and an even index, then miss
    // before the first, after the last and between two neighbours. "b" also shows that case does
    // not matter.
    const Case cases[] = {{"b", 10, 10},
                          {"K", 14, std::nullopt},
                          {"H", 13, 13},
                          {"F", 12, 12},
                          {"D", 11, 11},
                          {"A", std::nullopt, std::nullopt},
                          {"Z", std::nullopt, std::nullopt},
                          {"E", std::nullopt, std::nullopt},
                          {"C", std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        EXPECT_EQ(LookupMnemonic(odd, ladder::MakeMnemonic(c.key)), c.odd) << c.key;
        EXPECT_EQ(LookupMnemonic(even, ladder::MakeMnemonic(c.key)), c.even) << c.key;
    }
    // An index of a single record gives no match, even for the name it holds.
    EXPECT_EQ(LookupMnemonic(index({"B"}), ladder::MakeMnemonic("B")), std::nullopt);
}

// A name that starts with a blank sorts before the "!" of the markers, so the markers need not be
// the first records and are looked for by name. Markers 0, 1, 3 and 4 fill the four counts in that
// order.
TEST(IndexCountsTest, MarkersAreFoundByName) {
    std::vector<mnemonic::IndexRecord> index = {{mnemonic::IndexName(" LOW"), 9},
                                                {mnemonic::IndexName("!!!!0"), 16},
                                                {mnemonic::IndexName("!!!!1"), 8},
                                                {mnemonic::IndexName("!!!!3"), 4},
                                                {mnemonic::IndexName("!!!!4"), 2}};
    EXPECT_EQ(IndexCounts(index), (std::array<long, 4>{16, 8, 4, 2}));
    index.pop_back();
    // All four markers are needed: without the last one there are no counts at all.
    EXPECT_EQ(IndexCounts(index), std::nullopt);
}

// ---------------------------------------------------------------- Ref-Mnem

TEST_F(TransferTest, ReferencesGiveTheirMnemonics) {
    Name({Section::Coils, 1}, "MOTOR");
    Name({Section::Inputs, 8}, "STOP");
    EXPECT_EQ(RefMnem({Son(), Boc(7), Rec(8, 0, "OLD"), Rec(8, 256 + 7), Rec(9, 2, "KEEP"), Boc(3),
                       Rec(12, 16), Rec(12, 1)}),
              (std::vector<std::string>{"0001 02 1 " + M(message::NotInMnemonics, "00017")}));
    EXPECT_EQ(Output()[2].mnemonic, ladder::MakeMnemonic("MOTOR"));
    EXPECT_EQ(Output()[3].mnemonic, ladder::MakeMnemonic("STOP"));
    EXPECT_EQ(Output()[4].mnemonic, ladder::MakeMnemonic("KEEP")); // a blank record
    EXPECT_EQ(Output()[6].mnemonic, ladder::kBlankMnemonic);
}

TEST_F(TransferTest, AMissingMnemonicFileHasNoReferences) {
    LadderEnvironment e = Source();
    RefMnemHandler handler(e, mnemonic::LoadMnemonicFile(h.files, "NONE.MNE"));
    // The function node in row 2 is listed before the operand above it in row 1. 48 is the first
    // holding register, 40001, and 48 + 2 is 40003.
    EXPECT_EQ(Walk({Son(), Boc(3), Rec(17, kB4 + 2), Rec(21, kB4)}, handler, e),
              (std::vector<std::string>{"0001 01 2 " + M(message::NotInMnemonics, "40001"),
                                        "0001 01 1 " + M(message::NotInMnemonics, "40003")}));
}

TEST_F(TransferTest, AnIndexWithoutItsEndingWarnsAndRuns) {
    Name({Section::Coils, 3}, "PUMP");
    Save();
    WriteProgram({Son(), Boc(1), Rec(8, 0, "PUMP")});
    h.keys
        .Type(K::Right, K::Right, K::Right, K::Right, K::Enter, "O", K::Enter, "OUT", K::Enter, "I",
              K::Enter, "PUMP.idx", K::Enter)
        .Then([&] {
            // The warning is about the ending of the name alone; the name is taken all the same,
            // and one Enter later the walk runs.
            EXPECT_EQ(h.screen.Text(4, 40, 20), "WARNING MISSING .INX");
            EXPECT_EQ(h.screen.Text(16, 12, 24), "MNEMONIC INDEX= PUMP.idx");
        })
        .Type(K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 19), "OPERATION COMPLETED");
    // PUMP.idx is no index: the mnemonic is reported and the node kept.
    EXPECT_EQ(h.files.Length("OUT"), 3 * 8);
    // The environment copied line by line without the leading blanks.
    std::vector<std::string> env = h.files.ReadLines("PUMP.EVN");
    // This env is a local copy of the lines and hides the fixture's member. A line of blanks would
    // become empty, since erase then gets npos as its length.
    for (std::string &line : env)
        line.erase(0, line.find_first_not_of(' '));
    EXPECT_EQ(h.files.ReadLines("OUT.EVN"), env);
    // The blank in front is gone but the one behind the number stays.
    EXPECT_EQ(env[0], "0 ");
}

// The first M goes to Merge and the second to Mnem-Ref. "./Pump" is again the source itself, but
// where Convert shows an abort message, this utility returns to its bar without one.
TEST_F(TransferTest, AnOutputThatIsTheSourceLeavesBothAlone) {
    WriteProgram({Son(), Boc(1), Rec(8, 0, "PUMP")});
    const auto program = Bytes("PUMP");
    const std::string environment = Text("PUMP.EVN");
    h.keys.Type("MM", K::Enter, "O", K::Enter, "./Pump", K::Enter, "P", K::Enter)
        .Then([&] {
            // Back on the bar, nothing walked.
            EXPECT_EQ(h.screen.Text(21, 10, 10), std::string(10, ' '));
            EXPECT_EQ(h.screen.Text(22, 18, 19), std::string(19, ' '));
        })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Bytes("PUMP"), program);
    EXPECT_EQ(Text("PUMP.EVN"), environment);
}

// Unlike Convert, which keeps the networks written so far, this utility removes its output when a
// key stops it. The old OUT is not brought back, while the new OUT.EVN stays.
TEST_F(TransferTest, AKeyDuringTheWalkDeletesTheOutputButNotItsEnvironment) {
    WriteProgram({Son(), Boc(1), Rec(8, 0), Son(), Boc(1), Rec(8, 1)});
    h.files.WriteLines("OUT", {"old"});
    h.keys.Type("R", K::Enter, "O", K::Enter, "OUT", K::Enter, "P", K::Enter, "x");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 17), "OPERATION ABORTED");
    EXPECT_FALSE(h.files.Exists("OUT"));
    EXPECT_TRUE(h.files.Exists("OUT.EVN"));
}

} // namespace
} // namespace ladtools::test
