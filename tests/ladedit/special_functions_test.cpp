// The ranger and the mnemonic functions of the Spec menu, run by keys on a
// project with a mnemonic file and its index.
#include <cctype>
#include <map>

#include "mnemonic/mnemonic_io.h"
#include "project_fixture.h"

namespace ladedit::test {
namespace {

using ladder::Node;

constexpr int kContact = 8, kCoil = 12, kConst = 16, kReg = 17, kDisc = 18, kTimer = 21;
// Value of a reference with the default sizes (C = I = 8192, R = 256).
constexpr int Coil(int n) {
    // Values count from 0 and references from 1, so coil 00001 is value 0 and 08192 is 8191.
    return n - 1;
}
constexpr int Input(int n) {
    // Inputs follow the coils in one run of values, so 10001 is 8192 and an offset can slide from
    // one kind into the other.
    return 8192 + n - 1;
}
constexpr int InReg(int n) {
    // Register values count words: the 16384 coils and inputs fill 1024 words of 16, so 30001 is
    // 1024 and, behind 256 input registers, 40001 is 1280.
    return 1024 + n - 1;
}
constexpr int HoldReg(int n) {
    return 1280 + n - 1;
}

class SpecTest : public LadeditTest {
protected:
    // Spec pull-down line n.
    void Spec(int line) {
        // The pull-down opens on its first line, so line n takes n - 1 Downs. The keys are queued
        // here and played later by Run.
        h.keys.Type("S");
        for (int i = 1; i < line; ++i)
            h.keys.Type(K::Down);
        h.keys.Type(K::Enter);
    }
    // A mnemonic file of 32 coils, 16 inputs, 4 and 8 registers and 2
    // networks, with names by reference, and its index.
    void WriteMnemonics(const std::map<std::string, std::string> &names) {
        mnemonic::Image file(mnemonic::Header{32, 16, 4, 8, 2});
        for (const auto &[ref, name] : names)
            file.Find(*mnemonic::ParseReference(ref))->SetName(name);
        mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", file);
        mnemonic::BuildIndexFile(h.files, "PUMP.MNE", "PUMP.INX");
    }
    mnemonic::Record Entry(const std::string &ref) {
        // Reads the file from disk, so call it after Run to see what the keys changed. The
        // reference must parse and be in the file.
        return *mnemonic::ReadReference(h.files, "PUMP.MNE", *mnemonic::ParseReference(ref));
    }
    // PgUp writes the network back; the records of network 1 without fill.
    std::vector<Node> RunAndSave() {
        // PgUp is queued behind the test's own keys; the file can be read once Run has played them
        // all.
        h.keys.Type(K::PgUp);
        Run(Ends::Waiting());
        std::vector<Node> records = ReadProgram();
        // Trailing fill goes so that tests can compare the whole vector without counting the
        // padding.
        while (!records.empty() && ladder::IsFill(records.back()))
            records.pop_back();
        return records;
    }
    // One ranger line: From, To and Offset, each ended by Enter.
    void RangerLine(const std::string &from, const std::string &to, const std::string &offset) {
        // The third Enter moves the selection to the next line, so calls in a row fill successive
        // lines.
        h.keys.Type(from, K::Enter, to, K::Enter, offset, K::Enter);
    }
};

struct RangerCase {
    const char *what;
    std::vector<Node> block; // the nodes of column 1 from row 1 down
    std::vector<int> after;  // their values after End
};

void PrintTo(const RangerCase &c, std::ostream *os) {
    *os << c.what;
}

class RangerTest : public SpecTest, public ::testing::WithParamInterface<RangerCase> {};

TEST_P(RangerTest, MovesEachReferenceByTheOffsetOfItsRange) {
    const RangerCase &c = GetParam();
    // The column record holds its used rows as bits, row 1 lowest: one node gives 1, two give 3.
    std::vector<Node> network = {Rec(4, 0), Rec(0, (1 << c.block.size()) - 1)};
    network.insert(network.end(), c.block.begin(), c.block.end());
    WriteProgram(network);
    Spec(2);
    RangerLine("00001", "00010", "100");
    RangerLine("08190", "08192", "5");
    // Input 3 is value 8194, and 8194 - 8 = 8186 would be a valid coil. The move is judged by
    // kind, so the case expects -1.
    RangerLine("10003", "10003", "-8");
    RangerLine("10005", "10008", "-4");
    // 30256 is value 1279 and one more is that of 40001. An input register may not turn into a
    // holding register, so 0 is expected.
    RangerLine("30256", "30256", "1");
    RangerLine("40001", "40002", "9");
    // A discrete group starts on a multiple of 16. Coil 17 is value 16 and would move to 17, so
    // the reference is dropped.
    RangerLine("00017", "00017", "1");
    h.keys.Type(K::End).Then([&] { EXPECT_EQ(Row(1).substr(0, 9), " Edit    "); });
    const std::vector<Node> saved = RunAndSave();
    ASSERT_EQ(saved.size(), network.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(saved[2 + i].value, c.after[i]) << "node " << i;
        EXPECT_EQ(saved[2 + i].code, network[2 + i].code) << "node " << i;
    }
}

// A dropped discrete reference reads -1, a dropped register 0. The constant 5 equals the value of
// coil 6, inside the first range, yet it is a number and stays.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangerTest,
    ::testing::Values(RangerCase{"first of the range", {Rec(kContact, Coil(1))}, {Coil(101)}},
                      RangerCase{"last of the range", {Rec(kContact, Coil(10))}, {Coil(110)}},
                      RangerCase{"next after the range", {Rec(kContact, Coil(11))}, {Coil(11)}},
                      RangerCase{"coil pushed past the last coil", {Rec(kCoil, Coil(8190))}, {-1}},
                      RangerCase{"input moved down", {Rec(kContact, Input(5))}, {Input(1)}},
                      RangerCase{"input pushed into the coils", {Rec(kContact, Input(3))}, {-1}},
                      RangerCase{"input register past the last",
                                 {Rec(kConst, 5), Rec(kTimer, InReg(256))},
                                 {5, 0}},
                      RangerCase{"timer preset and register",
                                 {Rec(kReg, HoldReg(1)), Rec(kTimer, HoldReg(2))},
                                 {HoldReg(10), HoldReg(11)}},
                      RangerCase{"preset moved off a word",
                                 {Rec(kDisc, Coil(17)), Rec(kTimer, HoldReg(50))},
                                 {-1, HoldReg(50)}},
                      RangerCase{"no reference stays", {Rec(kContact, -1)}, {-1}}),
    [](const auto &info) {
        std::string name = info.param.what;
        // GoogleTest takes letters, digits and underscores in a name, and isalnum needs the cast
        // because a negative char is undefined for it.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(SpecTest, RangerLinesAreEditedKeptAndResetByKeys) {
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(kContact, Coil(5))});
    Spec(2);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(3, 35, 33), "V K T  K 1 2 / K 1 6  R a n g e r");
        EXPECT_EQ(h.screen.Text(4, 10, 18), "00000  00000   000");
    });
    h.keys.Type("9").Then([&] {
        // Typing 9 starts the From field with the 9 already in it.
        EXPECT_EQ(h.screen.Text(4, 10, 5), "9    ");
        EXPECT_EQ(h.screen.CursorCol(), 11);
    });
    // The 9 is already in From, so Enter comes first and 12 goes into To.
    h.keys.Type(K::Enter, "12", K::Enter, "-3", K::Enter).Then([&] {
        EXPECT_EQ(h.screen.Text(4, 10, 18), "00009  00012  -003");
        // The selection moved on to the second line.
        const common::ColourTable t = common::DefaultColourTable();
        EXPECT_EQ(h.screen.At(5, 10).attr,
                  plat::MakeAttr(t[common::slot::DialogFg], t[common::slot::DialogBg]));
        EXPECT_EQ(h.screen.At(4, 10).attr,
                  plat::MakeAttr(t[common::slot::ValueFg], t[common::slot::WorkBg]));
    });
    // A field left at 0 keeps the line's value.
    h.keys.Type(K::Up, K::Enter, "0", K::Enter, K::Enter, "-2", K::Enter).Then([&] {
        // From is given 0 and To is ended untouched, so 9 and 12 stay and the offset alone
        // changes.
        EXPECT_EQ(h.screen.Text(4, 10, 18), "00009  00012  -002");
    });
    // Esc leaves without applying; the table is still there next time.
    h.keys.Type(K::Esc).Then([&] { EXPECT_EQ(CellLine(1, 1, 1), "00005  "); });
    Spec(2);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(4, 10, 18), "00009  00012  -002"); });
    h.keys.Type(K::Del).Then([&] { EXPECT_EQ(h.screen.Text(4, 10, 18), "00000  00000   000"); });
    h.keys.Type(K::Up, K::Up, K::Down, "5", K::Enter, "5", K::Enter, "2", K::Enter, K::End);
    h.keys.Then([&] { EXPECT_EQ(CellLine(1, 1, 1), "00007  "); });
    EXPECT_EQ(RunAndSave()[2].value, Coil(7));
}

// A name found with a fitting kind sets the reference, one of the wrong kind clears it, and a name
// that is not in the file leaves the node alone. Case does not matter in the search: pump1 finds
// PUMP1 and keeps its own spelling.
TEST_F(SpecTest, MnemonicReferFillsInReferencesOfTheKindsEachNodeTakes) {
    WriteMnemonics(
        {{"00001", "PUMP1"}, {"00017", "VALVE"}, {"40002", "LEVEL"}, {"40003", "TIMER"}});
    WriteProgram({Rec(4, 0), Rec(0, 1 | 2 | 4), Rec(kContact, -1, "pump1"),
                  Rec(kReg, HoldReg(9), "VALVE"), Rec(kTimer, 0, "TIMER"), Rec(0, 1),
                  Rec(kContact, Coil(5), "LEVEL"), Rec(0, 1), Rec(kContact, Coil(7), "NONE"),
                  Rec(0, 3), Rec(kReg, HoldReg(9), "VALVE"), Rec(28 + 32, 2 * 8 + 1)});
    Spec(3);
    h.keys.Then([&] {
        EXPECT_EQ(CellLine(1, 1, 1), "00001  ");
        EXPECT_EQ(CellLine(1, 2, 1), "?????  "); // a holding register on a contact
        EXPECT_EQ(h.screen.At(4, 2).ch, 0xDB);   // the cursor at (1, 1)
    });
    // VALVE ends differently at the two kReg nodes because the node below decides. Over the timer
    // it gives 0; over the function the code turns into kDisc with value 16, a multiple of 16 as a
    // group needs.
    EXPECT_EQ(
        RunAndSave(),
        (std::vector<Node>{Rec(4, 0), Rec(0, 7), Rec(kContact, Coil(1), "pump1"),
                           Rec(kReg, 0, "VALVE"), // a timer preset takes no coil
                           Rec(kTimer, HoldReg(3), "TIMER"), Rec(0, 1), Rec(kContact, -1, "LEVEL"),
                           Rec(0, 1), Rec(kContact, Coil(7), "NONE"),
                           // a function operand that takes coils becomes a discrete group
                           Rec(0, 3), Rec(kDisc, Coil(17), "VALVE"), Rec(28 + 32, 2 * 8 + 1)}));
}

TEST_F(SpecTest, MnemonicReferRemovesACoilTheControllerDoesNotHave) {
    // With 16 coils, coil 20 of the file has value 19, which here belongs to the fourth input. The
    // name must not lead there.
    env.ranges.coils = 16;
    WriteEnvironment();
    mnemonic::Image file(mnemonic::Header{32, 16, 4, 8, 0});
    file.Find({mnemonic::Section::Coils, 20})->SetName("FAR");
    mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", file);
    mnemonic::BuildIndexFile(h.files, "PUMP.MNE", "PUMP.INX");
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(kContact, 3, "FAR")});
    Spec(3);
    EXPECT_EQ(RunAndSave()[2].value, -1); // not input 10004
}

TEST_F(SpecTest, WithoutAnIndexMnemonicReferChangesNothing) {
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(kContact, Coil(7), "PUMP1")});
    Spec(3);
    EXPECT_EQ(RunAndSave()[2], Rec(kContact, Coil(7), "PUMP1"));
}

// The reverse of Mnemonic Refer: the value is looked up and the name filled in. 40003 has no name
// in the file and coil 100 no entry, so both nodes keep theirs.
TEST_F(SpecTest, ReferenceMnemTakesTheNamesOfTheReferencesInTheFile) {
    WriteMnemonics({{"00001", "PUMP1"}, {"40002", "LEVEL"}});
    WriteProgram({Rec(4, 0), Rec(0, 1 | 2), Rec(kReg, HoldReg(2)), Rec(kTimer, HoldReg(3), "KEEP"),
                  Rec(0, 1), Rec(kContact, Coil(1)), Rec(0, 1),
                  Rec(kContact, Coil(100), "FAR")}); // beyond the 32 coils of the file
    Spec(4);
    h.keys.Then([&] { EXPECT_EQ(CellLine(1, 2, 2), "PUMP1  "); });
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 3), Rec(kReg, HoldReg(2), "LEVEL"),
                                               Rec(kTimer, HoldReg(3), "KEEP"), Rec(0, 1),
                                               Rec(kContact, Coil(1), "PUMP1"), Rec(0, 1),
                                               Rec(kContact, Coil(100), "FAR")}));
}

// The nodes come up down each column and then in the next column. One without an entry to edit
// shows a message that Enter passes.
TEST_F(SpecTest, MnemonicsEditsTheEntriesOfTheNetworksReferences) {
    WriteMnemonics({{"00001", "PUMP1"}, {"00002", "OLDNM"}});
    WriteProgram({Rec(4, 0), Rec(0, 1 | 2 | 4), Rec(kContact, Coil(1)), Rec(kContact, -1),
                  Rec(kContact, Coil(100)), Rec(0, 1), Rec(kContact, Coil(2))});
    Spec(6);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(2, 6, 5), "00001");
        EXPECT_EQ(h.screen.Text(2, 16, 5), "PUMP1");
        EXPECT_EQ(h.screen.Text(2, 74, 1), "|");
    });
    h.keys.Type("MOTOR", K::Enter, "main pump", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 6, 22), "Unprogramed Reference "); });
    h.keys.Type(K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 6, 22), "Not in mnemonic file  "); });
    h.keys.Type(K::Enter);
    // 00002: E empties the name, Q in the text ends and writes the record first.
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 16, 5), "OLDNM"); });
    h.keys.Type("E", K::Enter, "Q", K::Enter);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' '));
        // A cell is 7 screen columns wide, so 2 + 7 = 9.
        EXPECT_EQ(h.screen.At(4, 9).ch, 0xDB); // the cursor followed to (1, 2)
    });
    Run(Ends::Waiting());
    EXPECT_EQ(Entry("00001").Name(), "MOTOR");
    EXPECT_EQ(Entry("00001").Comment(), "main pump" + std::string(39, ' '));
    EXPECT_FALSE(Entry("00002").HasName());
    // Still blank: the Q that ended the editing is not stored as text.
    EXPECT_EQ(Entry("00002").Comment(), std::string(48, ' '));
}

TEST_F(SpecTest, NetCommentsEditsTheLinesOfTheCurrentNetwork) {
    WriteMnemonics({});
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(kContact, Coil(1))});
    Spec(7);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 1, 11), "NET=    1:1"); });
    h.keys.Type("Tank filling", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 1, 11), "NET=    1:2"); });
    h.keys.Type(K::Enter, K::Esc);
    Run(Ends::Waiting());
    const auto lines = mnemonic::ReadNetworkComment(h.files, "PUMP.MNE", 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[0].Line(), "Tank filling" + std::string(41, ' '));
    EXPECT_TRUE((*lines)[1].IsBlank());
}

} // namespace
} // namespace ladedit::test
