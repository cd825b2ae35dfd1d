// The check of single elements, coil usage, rows and the list file.
#include "ladtools_fixture.h"

namespace ladtools::test {
namespace {

std::string M(int message, std::string_view suffix = {}) {
    return std::string(CheckMessage[static_cast<std::size_t>(message)]) + std::string(suffix);
}
std::string At(std::string_view place, int message) {
    return std::string(place) + " " + M(message);
}

struct ElementCase {
    std::string name;
    std::vector<Node> records;
    std::vector<std::string> errors;
    // Model class 0 and 256 inputs apply unless a case ends with values of its own.
    int modelClass = 0;
    int inputs = 256;
};

void PrintTo(const ElementCase &c, std::ostream *os) {
    *os << c.name;
}

class ElementTest : public LadtoolsTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementTest, ReportsWhatTheElementBreaks) {
    const ElementCase &c = GetParam();
    // Set and written before Check so that the walk uses the sizes of this case.
    env.modelClass = c.modelClass;
    env.ranges.inputs = c.inputs;
    WriteEnvironment();
    EXPECT_EQ(Check(c.records), c.errors);
    EXPECT_EQ(lastEnd, WalkEnd::Completed);
}

using namespace message;
// Coils hold values 0 to 255 and inputs the next 256, so 511 is the last discrete value. A
// function's length stands times 8 in its node: 200 * 8 passes and 201 * 8 is too big. A group of
// 2 words at 480 is tested at 480 + 32 - 2 = 510, which still passes with 255 inputs, where 510 is
// the last value; one at 496 gives 526 and fails. A constant may reach 1000 in model class 0 and
// 10000 in class 1.
const ElementCase kElements[] = {
    {"InputInRange", {Son(), Boc(1), Rec(8, 300)}, {}},
    {"InputTooBig", {Son(), Boc(1), Rec(8, 600)}, {At("0001 01 1", TooBig)}},
    {"UnprogrammedCoil", {Son(), Boc(1), Rec(12, -1)}, {At("0001 01 1", UnprogrammedDiscrete)}},
    // The upper node fails as part of its function (row 2) and on its own (row 1).
    {"DiscNotMod16",
     {Son(), Boc(3), Rec(18, 17), Rec(kGroup, 8)},
     {At("0001 01 2", NotMod16), At("0001 01 1", NotMod16)}},
    {"TimerPresetIsCoilGroup",
     {Son(), Boc(3), Rec(18, 16), Rec(21, kB4)},
     {At("0001 01 1", No0xxxx)}},
    {"PresetRegisterZero",
     {Son(), Boc(3), Rec(17, 0), Rec(21, kB4)},
     {At("0001 01 1", UnprogrammedRegister)}},
    {"RegisterBelowB3", {Son(), Boc(3), Rec(17, 5), Rec(21, kB4)}, {At("0001 01 1", TooSmall)}},
    {"ConstantAtSmallLimit", {Son(), Boc(3), Rec(16, 1000), Rec(21, kB4)}, {}},
    {"ConstantAboveSmallLimit",
     {Son(), Boc(3), Rec(16, 1001), Rec(21, kB4)},
     {At("0001 01 1", TooBig)}},
    {"ConstantAtLargeLimit", {Son(), Boc(3), Rec(16, 10000), Rec(21, kB4)}, {}, 1},
    {"ConstantAboveLargeLimit",
     {Son(), Boc(3), Rec(16, 10001), Rec(21, kB4)},
     {At("0001 01 1", TooBig)},
     1},
    {"FunctionLengthZero",
     {Son(), Boc(3), Rec(17, kB4), Rec(kBlockMove, 0)},
     {At("0001 01 2", UnprogrammedLength)}},
    {"FunctionLengthAtLimit", {Son(), Boc(3), Rec(17, kB4), Rec(kBlockMove, 200 * 8)}, {}},
    {"FunctionLengthBeyondLimit",
     {Son(), Boc(3), Rec(17, kB4), Rec(kBlockMove, 201 * 8)},
     {At("0001 01 2", TooBig)}},
    {"FunctionUpperNodeBeyondRange",
     {Son(), Boc(3), Rec(17, kB4 + 2048), Rec(kBlockMove, 8)},
     {At("0001 01 2", TooBig), At("0001 01 1", TooBig)}},
    {"FunctionWithoutDefinitionIsNotExamined", {Son(), Boc(3), Rec(17, 0), Rec(kUndefined, 0)}, {}},
    // The group of a DISC operand with flags bit 6 covers the length in words.
    {"GroupEndsAtLastInput", {Son(), Boc(3), Rec(18, 512 - 32), Rec(kGroup, 2 * 8)}, {}},
    // The last bit of a group is its first + 16 x length - 2 for the test.
    {"GroupEndsAtLastInputOfAnOddSize",
     {Son(), Boc(3), Rec(18, 480), Rec(kGroup, 2 * 8)},
     {},
     0,
     255},
    {"GroupRunsPastInputs",
     {Son(), Boc(3), Rec(18, 512 - 16), Rec(kGroup, 2 * 8)},
     {At("0001 01 2", TooBig), At("0001 01 1", TooBig)}},
    // Kinds: a contact may not hold a register's value range, nor a register a coil.
    {"CoilOnInput", {Son(), Boc(1), Rec(12, 300)}, {At("0001 01 1", No1xxxx)}},
    {"TimerOnInputRegister", {Son(), Boc(3), Rec(16, 5), Rec(21, kB3)}, {At("0001 01 2", No3xxxx)}},
    {"ConstantAsBlockOperand",
     {Son(), Boc(3), Rec(16, 5), Rec(kBlockMove, 8)},
     {At("0001 01 1", NoConstant)}},
};

// The case names serve as test names unchanged, so they need to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Check, ElementTest, ::testing::ValuesIn(kElements),
                         [](const auto &info) { return info.param.name; });

// Codes 12 and 13 count alike as coils, and the error goes to the later one, in column 2. Coil 6
// in the next network has a value of its own and passes.
TEST_F(LadtoolsTest, ASecondCoilOfOneValueIsReported) {
    EXPECT_EQ(Check({Son(), Boc(1), Rec(12, 5), Boc(1), Rec(13, 5), Son(), Boc(1), Rec(12, 6)}),
              (std::vector<std::string>{At("0001 02 1", MultipleCoil)}));
}

// The group comes after coil 20, so the error stands at the group's operand in column 2. Coil 32
// is the first behind the group and raises none.
TEST_F(LadtoolsTest, ADiscGroupMarksTheCoilsItCovers) {
    // Coil 20 lies in the group 16-31 of a one-word DISC operand.
    EXPECT_EQ(Check({Son(), Boc(1), Rec(12, 20), Boc(3), Rec(18, 16), Rec(kGroup, 8), Boc(1),
                     Rec(12, 32)}),
              (std::vector<std::string>{At("0001 02 1", MultipleCoil)}));
}

TEST_F(LadtoolsTest, CoilUsageStartsEmptyInEveryWalk) {
    WriteProgram({Son(), Boc(1), Rec(12, 5)});
    LadderEnvironment e;
    ReadLadderEnvironment(h.files, "PUMP.EVN", e);
    common::ColourTable colours = common::DefaultColourTable();
    ErrorList errors(h.platform, colours);
    // One handler serves both walks. If marks of the first walk survived, coil 5 would be reported
    // as a second coil in the next.
    CheckHandler check(e);
    for (int walk = 0; walk < 2; ++walk) {
        errors.Prepare("");
        WalkNetworks(h.files, errors, e, {"PUMP", 1, 9999}, check);
        EXPECT_EQ(errors.Count(), 0) << "walk " << walk;
    }
}

// With 16384 coils the group covers 16384 to 80383, inside the 65535 inputs, so it brings no error
// itself. The coil at 16400 then fails twice, for its kind and for the mark.
TEST_F(LadtoolsTest, CoilMarksBeyondTheTableAreIgnored) {
    // A group of 4000 words from input 16385 marks far beyond the last value
    // a node can hold; a coil holding an input's value inside it still counts.
    env.ranges = {16384, 65535, 16, 2048};
    WriteEnvironment();
    EXPECT_EQ(Check({Son(), Boc(3), Rec(18, 16384), Rec(kGroup, 4000 * 8), Boc(1), Rec(12, 16400)}),
              (std::vector<std::string>{At("0001 02 1", No1xxxx), At("0001 02 1", MultipleCoil)}));
}

// Row bits 1, 4 and 8 hand rows 1, 3 and 4 to the nodes in turn. The timer in row 4 is reported
// before the preset above it. With one bit for two nodes, the second gets a question mark as its
// row.
TEST_F(LadtoolsTest, RowsFollowTheColumnsRowBits) {
    // Rows 1, 3 and 4: a contact, then a timer whose preset is in row 3.
    EXPECT_EQ(
        Check({Son(), Boc(1 + 4 + 8), Rec(8, 600), Rec(17, 0), Rec(21, 0)}),
        (std::vector<std::string>{At("0001 01 1", TooBig), At("0001 01 4", UnprogrammedRegister),
                                  At("0001 01 3", UnprogrammedRegister)}));
    // More nodes than row bits: the row cannot be found.
    EXPECT_EQ(Check({Son(), Boc(1), Rec(8, 600), Rec(8, 600)}),
              (std::vector<std::string>{At("0001 01 1", TooBig), At("0001 01 ?", TooBig)}));
}

TEST_F(LadtoolsTest, UpperNodesWithoutTheirOperationAreReported) {
    EXPECT_EQ(Check({Son(), Boc(3), Rec(17, kB4), Boc(1), Rec(8, 1)}),
              (std::vector<std::string>{At("0001 01 1", MissingFunction)}));
    // At the start of a new network the number has already moved on, so the constant left open in
    // network 1 is reported at 0002.
    EXPECT_EQ(Check({Son(), Boc(1), Rec(16, 5), Son(), Boc(1), Rec(8, 1)}),
              (std::vector<std::string>{At("0002 01 1", MissingFunction)}));
}

TEST_F(LadtoolsTest, NetworksFromToOnly) {
    std::vector<Node> program;
    for (int n = 1; n <= 6; ++n)
        program.insert(program.end(), {Son(), Boc(1), Rec(8, 600)});
    program.push_back(Rec(5, 0));
    program.push_back(Son()); // after the end of logic: never reached
    EXPECT_EQ(Check(program, 3, 4),
              (std::vector<std::string>{At("0003 01 1", TooBig), At("0004 01 1", TooBig)}));
    // From 6 without an upper limit finds the last network. From 7 finds nothing, as the network
    // record behind the end of logic is not reached, and the walk still completes.
    EXPECT_EQ(Check(program, 6).size(), 1u);
    EXPECT_TRUE(Check(program, 7).empty());
    EXPECT_EQ(lastEnd, WalkEnd::Completed);
}

// Code 5 with value 1 is a segment mark, unlike value 0, which ends the logic.
TEST_F(LadtoolsTest, SegmentMarksAreNotErrors) {
    EXPECT_TRUE(Check({Son(), Boc(1), Rec(8, 1), Rec(5, 1), Son(), Boc(1), Rec(8, 2)}).empty());
}

// ---------------------------------------------------------------- the list

TEST_F(LadtoolsTest, ListLinesStandInTheirColumns) {
    // Boc(2) uses row 2 alone, hence the 2 under R in the second line. The shorter message is
    // filled up with blanks to the same width.
    Check({Son(), Boc(1), Rec(8, 600), Son(), Boc(2), Rec(12, -1)});
    EXPECT_EQ(Text("ERR.LST"), "\f\r\n"
                               "         NETWORK  COL     R  MESSAGE\r\n"
                               "         0001     01     1  REFERENCE TOO BIG              \r\n"
                               "         0002     01     2  UNPROGRAMMED DISCRETE REFERENCE\r\n");
}

TEST_F(LadtoolsTest, EveryFiftiethErrorStartsAPage) {
    std::vector<Node> program;
    for (int n = 1; n <= 51; ++n)
        program.insert(program.end(), {Son(), Boc(1), Rec(8, 600)});
    EXPECT_EQ(Check(program).size(), 51u);
    const std::vector<std::string> lines = h.files.ReadLines("ERR.LST");
    // Two heading lines, 50 errors, two heading lines and the 51st error make 55, so the second
    // page starts at index 52.
    ASSERT_EQ(lines.size(), 55u);
    EXPECT_EQ(lines[0], "\f");
    EXPECT_EQ(lines[52], "\f");
    EXPECT_EQ(lines[53], lines[1]);
    EXPECT_EQ(lines[54].substr(9, 4), "0051");
}

TEST_F(LadtoolsTest, ListDeviceFailuresWaitForAKeyAndTheWalkGoesOn) {
    h.lists.printerError = 5;
    LadderEnvironment e;
    common::ColourTable colours = common::DefaultColourTable();
    ErrorList errors(h.platform, colours);
    // The keys are queued first because Prepare and Report wait for them directly, without Run.
    // All three are used up, one for each wait.
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(24, 2, 17), "LIST DEVICE ERROR"); })
        .Type('a', 'b')
        .Then([&] { EXPECT_EQ(h.screen.Text(24, 2, 17), "LIST DEVICE ERROR"); })
        .Type('c');
    errors.Prepare("LPT1:");
    errors.Report({12, 3, 4}, message::TooBig);
    EXPECT_EQ(h.keys.Pending(), 0u);
    EXPECT_EQ(h.screen.Text(24, 2, 8), std::string(8, ' '));
    EXPECT_EQ(h.screen.Text(24, 10, 20), "0012     03     4  R");
    // The error counts although its line could not be listed.
    EXPECT_EQ(h.screen.Text(21, 10, 43), "PROCESSING NETWORK=  12   ERROR COUNT     1");
}

} // namespace
} // namespace ladtools::test
