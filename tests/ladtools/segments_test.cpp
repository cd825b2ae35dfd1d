// Clean, Map EOS, Merge, Cutter and the Ranger: the copies as tables, the
// screens through their keys.
#include <sys/stat.h>

#include "ladtools/program.h"
#include "ladtools/ranger.h"
#include "ladtools/segments.h"
#include "ladtools_fixture.h"

namespace ladtools::test {
namespace {

using Records = std::vector<Node>;

// The number goes into the value of the last record, so two networks that are otherwise alike can
// be told apart when record lists are compared.
Records Net(int n) {
    return {Son(), Boc(1), Rec(8, n)};
}
// Marks and fill share record code 5 and differ only in the value: 1 marks the end of a segment, 0
// is the fill that ends the logic.
const Node kMark = Rec(5, 1);
const Node kFill = Rec(5, 0);

Records Join(std::initializer_list<Records> parts) {
    Records out;
    for (const Records &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Both bounds are included, and a last below first gives an empty list. The braces hold a copy of
// out, so out can be an argument of Join and take its result.
Records Nets(int first, int last) {
    Records out;
    for (int n = first; n <= last; ++n)
        out = Join({out, Net(n)});
    return out;
}

class SegmentsTest : public LadtoolsTest {
protected:
    // Decodes the file in whole records of 8 bytes; a shorter tail is dropped. Testing i + 8
    // against the size, not i against the size less 8, keeps an empty file from wrapping the
    // unsigned subtraction.
    Records Read(std::string_view name) {
        Records out;
        const auto b = Bytes(name);
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8)
            out.push_back(ladder::DecodeRecord(std::span<const uint8_t, 8>(b.data() + i, 8)));
        return out;
    }
    // Runs one copy from SRC into OUT and returns the records OUT then holds on disk. OUT is
    // loaded into a memory image first, so the copy works on what the file held before, and
    // nothing reaches the file until Save.
    Records Copy(const Records &source, const Records &before, const CopyRequest &request) {
        WriteProgram(source, "SRC");
        WriteProgram(before, "OUT");
        ProgramImage output;
        output.Load(h.files, "OUT");
        common::ColourTable colours = common::DefaultColourTable();
        ErrorList errors(h.platform, colours);
        errors.Prepare("");
        // How the walk ended is kept beside the returned records, because the records alone do not
        // tell an aborted copy from a completed one.
        lastEnd = CopyNetworks(h.files, errors, "SRC", output, request);
        output.Save(h.files, "OUT");
        return Read("OUT");
    }
};

// One row of the copy table: before is what OUT holds ahead of the copy, after what it must hold
// once saved. The name also becomes part of the test's name.
struct CopyCase {
    std::string name;
    Records source, before;
    CopyRequest request;
    Records after;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of its raw bytes, so it has to stay in the namespace of CopyCase.
void PrintTo(const CopyCase &c, std::ostream *os) {
    *os << c.name;
}

class CopyTest : public SegmentsTest, public ::testing::WithParamInterface<CopyCase> {};

// Every row must also end as Completed; the end brought on by a key has a test of its own below.
TEST_P(CopyTest, CopiesTheNetworksAsAsked) {
    const CopyCase &c = GetParam();
    EXPECT_EQ(Copy(c.source, c.before, c.request), c.after);
    EXPECT_EQ(lastEnd, WalkEnd::Completed);
}

// Overwrites the leading entries of an otherwise unset table. std::copy does not check the room
// left, so the list must not be longer than EosLocations.
EosLocations Locations(std::initializer_list<int> networks) {
    EosLocations e = NoEosLocations();
    std::copy(networks.begin(), networks.end(), e.begin());
    return e;
}

Records ThirtyOneMarks() {
    Records r;
    for (int n = 1; n <= 31; ++n)
        r = Join({r, Net(n), {kMark}});
    return r;
}

// Locations count networks: with ten networks, 0 puts a mark ahead of the first, 5 one after the
// fifth and 9999 one after the tenth. In the append case OUT holds one network and five fill
// records; the three records of network 2 go over the first three of them, so two stay. The
// source's own fill is not copied in any row. With 31 marks already in the source, the one asked
// for at the end is not added.
const CopyCase kCopies[] = {
    {"RemoveMakesOneSegment",
     Join({Net(1), {kMark}, Net(2), {kMark}, Net(3), {kFill, kFill}}),
     {},
     {.remove = true},
     Nets(1, 3)},
    {"MarksAreKeptWithRemoveOff",
     Join({Net(1), {kMark}, Net(2), {kFill}}),
     {},
     {},
     Join({Net(1), {kMark}, Net(2)})},
    {"InsertBeforeAfterAndAtTheEnd",
     Join({Nets(1, 10), {kFill}}),
     {},
     {.insert = true, .locations = Locations({0, 5, 9999})},
     Join({{kMark}, Nets(1, 5), {kMark}, Nets(6, 10), {kMark}})},
    {"TheThirtySecondMarkIsTheLast",
     Join({ThirtyOneMarks(), {kFill}}),
     {},
     {.insert = true, .locations = Locations({9999})},
     ThirtyOneMarks()},
    {"AppendOverwritesTheTrailingFill",
     Join({Net(2), {kFill}}),
     Join({Net(1), {kFill, kFill, kFill, kFill, kFill}}),
     {},
     Join({Net(1), Net(2), {kFill, kFill}})},
    {"TheEndOfLogicEndsTheCopy", Join({Net(1), {kFill}, Net(2)}), {}, {}, Net(1)},
    {"SearchStartsAtTheFirstNetwork",
     Join({Nets(1, 6), {kFill}}),
     {},
     {.first = 3, .last = 5, .search = true},
     Nets(3, 5)},
    {"SearchBeyondTheSourceCopiesNothing",
     Nets(1, 2),
     Net(9),
     {.first = 3, .search = true},
     Net(9)},
    {"AMissingSourceCopiesNothing", {}, Net(9), {}, Net(9)},
};

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Copy, CopyTest, ::testing::ValuesIn(kCopies),
                         [](const auto &info) { return info.param.name; });

// The key is already waiting when the copy starts, yet network 1 arrives whole: the stop falls
// where network 2 would begin, so the output is not cut inside a network.
TEST_F(SegmentsTest, AKeyEndsTheCopyAtTheNextNetwork) {
    h.keys.Type("x");
    EXPECT_EQ(Copy(Nets(1, 3), {}, {}), Net(1));
    EXPECT_EQ(lastEnd, WalkEnd::Aborted);
}

TEST(CompareEnvironmentsTest, LinesNamesAndLength) {
    // Index 1 is the coil count and index 5 the number of definitions. Each definition then takes
    // two lines, one of numbers and one with its name, here indexes 6 and 7.
    const std::vector<std::string> a = {
        " 0 ", " 256 ", " 256 ", " 16 ", " 2048 ", " 1 ", " 2  12  0  1  0  60  0  0  200 ",
        "BLKM"};
    struct Case {
        const char *name;
        std::vector<std::string> b;
        bool equal;
    };
    // Changes one line in a copy of a. An index past the end adds a line instead, so with(8,
    // "extra") gives nine lines where a has eight.
    auto with = [&](std::size_t line, std::string text) {
        auto b = a;
        if (line < b.size())
            b[line] = std::move(text);
        else
            b.push_back(std::move(text));
        return b;
    };
    // The first lines are compared as numbers, so "256" equals " 256 ". Of a definition only the
    // name counts: changing index 6 keeps the files equal, changing index 7 does not. Lines left
    // over or lacking make them differ.
    const Case cases[] = {
        {"equal", a, true},
        {"numbers without blanks", with(1, "256"), true},
        {"another coil count", with(1, " 512 "), false},
        {"another definition line", with(6, " 2  4  0  1  0  60  0  0  9 "), true},
        {"another name", with(7, "BLKX"), false},
        {"one longer", with(8, "extra"), false},
        {"count from the output", with(5, " 0 "), false},
        {"shorter", std::vector<std::string>(a.begin(), a.begin() + 4), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareEnvironments(a, c.b), c.equal) << c.name;
    // The count is the output's: with none, the slot's definitions are extra.
    EXPECT_FALSE(CompareEnvironments(a, with(5, " 0 ")));
    // Cut to indexes 0 to 5, both sides announce no definitions and carry none, so nothing is left
    // over to tell them apart.
    const std::vector<std::string> none = with(5, " 0 ");
    EXPECT_TRUE(CompareEnvironments(std::vector<std::string>(none.begin(), none.begin() + 6),
                                    std::vector<std::string>(none.begin(), none.begin() + 6)));
}

// ---------------------------------------------------------------- Clean

TEST_F(SegmentsTest, CleanRemovesTheMarksIntoANewFile) {
    // Without a name the program is written as PUMP, the source that the screen shows below.
    WriteProgram(Join({Net(1), {kMark}, Net(2), {kMark}, Net(3), {kFill}}));
    // Keys and checks are only queued here and take effect during Run; each Then sees the screen
    // as the keys before it left it. What a check captures by reference must therefore live until
    // Run returns.
    h.keys.Type("CC", K::Enter, "O", K::Enter, "OUT", K::Enter, "R", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(8, 30, 26), "SOURCE FILE=  PUMP        ");
            EXPECT_EQ(h.screen.Text(9, 30, 17), "OUTPUT FILE=  OUT");
            EXPECT_EQ(h.screen.Text(10, 30, 26), "REMOVE EOS FROM FILE=  YES");
            EXPECT_EQ(h.screen.Text(11, 30, 17), "DO NOT INSERT EOS");
        })
        .Type("P", K::Enter);
    // No queued key leaves the utility, so the run ends with the program waiting for one and the
    // closing message still on the screen.
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CLEAN COMPLETED");
    EXPECT_EQ(Read("OUT"), Nets(1, 3));
    EXPECT_TRUE(h.files.Exists("OUT.EVN"));
}

TEST_F(SegmentsTest, AKeyDuringCleanDeletesTheOutput) {
    WriteProgram(Nets(1, 3));
    // The output exists beforehand, so the last check shows that an abort deletes it, old networks
    // included, and not merely that it was never made.
    WriteProgram(Net(7), "OUT");
    // The x stands behind the Enter that starts the copy, so it is still unread when the copying
    // begins.
    h.keys.Type("CC", K::Enter, "O", K::Enter, "OUT", K::Enter, "P", K::Enter, "x");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 13), "CLEAN ABORTED");
    EXPECT_FALSE(h.files.Exists("OUT"));
}

TEST_F(SegmentsTest, EosLocationsAreTypedUntilAnEmptyAnswer) {
    // 5 is taken, abc counts as 0, and 10000 is refused because 9999 is the highest number
    // accepted. The next Enter clears the message, 9999 is taken and the last Enter is the empty
    // answer, which leaves 5, 0 and 9999 in the list.
    h.keys.Type("CC", K::Enter, "E", K::Enter, "5", K::Enter, "abc", K::Enter, "10000", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 7), "BAD NET"); })
        .Type(K::Enter, "9999", K::Enter, K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(19, 30, 19), "insert AT networks ");
            EXPECT_EQ(h.screen.Text(20, 5, 10), " NET  NET ");
            EXPECT_EQ(h.screen.Text(21, 5, 14), "   5    0 9999");
        })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(SegmentsTest, MapEosShowsWhereTheMarksStand) {
    // A mark is listed under the number of the network before it, hence 4 and 9. The fill follows
    // network 12, which gives the EOL line its number.
    WriteProgram(Join({Nets(1, 4), {kMark}, Nets(5, 9), {kMark}, Nets(10, 12), {kFill}}));
    h.keys.Type("CC", K::Enter, "M", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(19, 30, 19), "MAP END OF SEGMENTS");
            EXPECT_EQ(h.screen.Text(21, 5, 9), "   4    9");
            EXPECT_EQ(h.screen.Text(22, 5, 8), "EOL   12");
            EXPECT_EQ(h.screen.Text(24, 30, 12), "utility done");
            EXPECT_EQ(h.screen.Text(24, 50, 17), "current net=   12");
        })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(SegmentsTest, MapEosOfAProgramWithoutFillOrWithManyMarks) {
    Records many;
    // A mark after each of 40 networks is more than the map has room for. Mark 36 stands at row
    // 23, column 60, the twelfth cell of five columns in the third row, and the other four are
    // only counted.
    for (int n = 1; n <= 40; ++n)
        many = Join({many, Net(n), {kMark}});
    WriteProgram(many);
    h.keys.Type("CC", K::Enter, "M", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(24, 5, 18), "END OF FILE AT 40 ");
            EXPECT_EQ(h.screen.Text(23, 60, 4), "  36");
            EXPECT_EQ(h.screen.Text(19, 55, 16), "MORE MARKS     4");
            // The right edge of the frame must survive the fullest map.
            EXPECT_EQ(h.screen.Text(24, 80, 1), "║"_cp);
        })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

// ---------------------------------------------------------------- Merge

class MergeTest : public SegmentsTest {
protected:
    // All three programs start with equal environments, so a test that wants a mismatch has to
    // rewrite one. A ends in fill and B does not: networks 1 to 12 follow one another only if A's
    // fill is left out. The keys that open Merge are queued here, ahead of those a test adds.
    MergeTest() {
        ladder::WriteEnvironment(h.files, "A.EVN", env);
        ladder::WriteEnvironment(h.files, "B.EVN", env);
        ladder::WriteEnvironment(h.files, "C.EVN", env);
        WriteProgram(Join({Nets(1, 5), {kFill}}), "A");
        WriteProgram(Nets(6, 12), "B");
        WriteProgram(Net(20), "C");
        // Main bar to Merge, a name into each of the first slots.
        h.keys.Type("M", K::Enter);
    }
    // An accepted name moves the highlight to the next slot, so the names fill the slots in order
    // with no arrow keys between them.
    void Slots(std::initializer_list<const char *> names) {
        for (const char *name : names)
            h.keys.Type(K::Enter, name, K::Enter);
    }
    void Output(std::string_view name) { h.keys.Type("O", K::Enter, name, K::Enter); }
};

TEST_F(MergeTest, ProgramsFollowOneAnother) {
    Slots({"A", "B"});
    Output("OUT");
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(8, 12, 12), "MERGE  1  A ");
            EXPECT_TRUE(HasColours(10, 12, kCurrentFg, kCurrentBg)); // slot 3
            EXPECT_EQ(h.screen.Text(16, 12, 16), "OUTPUT FILE= OUT");
            EXPECT_EQ(h.screen.Text(17, 12, 19), "APPEND OUTPUT = NO ");
        })
        .Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "MERGE COMPLETED");
    EXPECT_EQ(Read("OUT"), Nets(1, 12));
    // The output gets an environment file of its own, and index 1 is its coil count.
    EXPECT_EQ(h.files.ReadLines("OUT.EVN")[1], "256 ");
}

TEST_F(MergeTest, ASlotOfAnotherEnvironmentIsSkipped) {
    // Only B's file is rewritten with the new count; A and C keep what the constructor wrote. The
    // message names slot 2, and the merge goes on with slot 3, so network 20 follows network 5.
    env.ranges.coils = 512;
    ladder::WriteEnvironment(h.files, "B.EVN", env);
    Slots({"A", "B", "C"});
    Output("OUT");
    h.keys.Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(4, 7, 29), "ENVIRONMENT FILE MISMATCH  2 ");
    EXPECT_EQ(Read("OUT"), Join({Nets(1, 5), Net(20)}));
}

TEST_F(MergeTest, AppendGoesAfterTheOutputsNetworks) {
    // The three records of network 20 go over exactly the three fill records, so none is left at
    // the end.
    WriteProgram(Join({Net(30), {kFill, kFill, kFill}}), "OUT");
    // Equal to the environment of slot 1, so no mismatch can keep C out of the merge.
    ladder::WriteEnvironment(h.files, "OUT.EVN", env);
    Slots({"C"});
    Output("OUT");
    h.keys.Type("A", K::Enter, "P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(Read("OUT"), Join({Net(30), Net(20)}));
}

// Without Append the output and its environment file are replaced
// together: an output that may not be changed leaves both as they were.
TEST_F(MergeTest, AnOutputThatCannotBeReplacedLeavesItsEnvironmentAlone) {
    // The same short text in both files makes any change show. With the output then made
    // read-only, the refusal has to come before either file is written, the environment file
    // included, although that one could be.
    h.files.WriteLines("OUT", {"old"});
    h.files.WriteLines("OUT.EVN", {"old"});
    ::chmod(h.PathOf("OUT").c_str(), 0444);
    Slots({"A", "B"});
    Output("OUT");
    h.keys.Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 22), "File is read-only: OUT");
    EXPECT_EQ(h.files.ReadLines("OUT"), std::vector<std::string>{"old"});
    EXPECT_EQ(h.files.ReadLines("OUT.EVN"), std::vector<std::string>{"old"});
}

// Names are compared as files, not as text: "./a" is refused as the program A in slot 1, and "out"
// as the output OUT. Two steps up from where the output's name leaves the highlight lead to slot
// 8, which must still be empty after the refusal. Naming an output does not create it.
TEST_F(MergeTest, TheOutputIsNeverASlotsProgram) {
    Slots({"A"});
    Output("./a");
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 19), "USED AS SOURCE FILE"); })
        .Type(K::Enter, "O", K::Enter, "OUT", K::Enter, K::Up, K::Up, "S", K::Enter, "out",
              K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 19), "USED AS OUTPUT FILE"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(15, 12, 12), "MERGE  8    "); })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_FALSE(h.files.Exists("OUT"));
}

// ---------------------------------------------------------------- Cutter

class CutterTest : public SegmentsTest {
protected:
    // PUMP holds six networks, so a test can ask for a first network beyond the end. The keys that
    // open the Cutter are queued ahead of the test's own.
    CutterTest() {
        WriteProgram(Join({Nets(1, 6), {kFill}}));
        h.keys.Type("CCC", K::Enter);
    }
    // Output, From and To of the current slot, one after the other.
    void Slot(std::string_view name, int first, int last) {
        // Each accepted answer moves the highlight to the next field, so a single Enter opens From
        // and another opens To.
        h.keys.Type("O", K::Enter, name, K::Enter, K::Enter, std::to_string(first), K::Enter,
                    K::Enter, std::to_string(last), K::Enter);
    }
};

TEST_F(CutterTest, NetworksThreeToFiveIntoAnOutput) {
    Slot("CUT", 3, 5);
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(12, 8, 50),
                      "1  CUT                           NO       3      5");
            // Row 13 is the second slot: the answer to To moves the highlight on to it.
            EXPECT_TRUE(HasColours(13, 8, kCurrentFg, kCurrentBg));
        })
        .Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 19), "OPERATION COMPLETED");
    EXPECT_EQ(Read("CUT"), Nets(3, 5));
    EXPECT_TRUE(h.files.Exists("CUT.EVN"));
}

TEST_F(CutterTest, AppendingFollowsTheOutputsNetworks) {
    WriteProgram(Join({Net(40), {kFill}}), "CUT");
    Slot("CUT", 3, 5);
    // The highlight already stands on the second slot, so Up has to return to the first before A
    // switches appending on for it.
    h.keys.Type(K::Up, "A", K::Enter, "P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(Read("CUT"), Join({Net(40), Nets(3, 5)}));
}

TEST_F(CutterTest, AFirstNetworkBeyondTheSourceLeavesTheOutputEmpty) {
    // Without appending, the old network 40 must go even though the source ends at network 6 and
    // nothing replaces it.
    WriteProgram(Net(40), "CUT");
    Slot("CUT", 7, 9);
    h.keys.Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.files.Length("CUT"), 0);
}

TEST_F(CutterTest, SourceAndOutputsStayApart) {
    // Upper and lower case make no difference: "pump" is refused as the source and "cut" as an
    // output already named. A refused name leaves the field as it was, so the source line still
    // shows PUMP.
    h.keys.Type("O", K::Enter, "pump", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 19), "USED AS SOURCE FILE"); })
        .Type(K::Enter, "O", K::Enter, "CUT", K::Enter, "S", K::Enter, "cut", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 40, 19), "USED AS OUTPUT FILE"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(7, 12, 17), "SOURCE FILE= PUMP"); })
        // A slot without its networks is passed over: nothing is written.
        .Type("P", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(22, 18, 19), "OPERATION COMPLETED"); })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_FALSE(h.files.Exists("CUT"));
    EXPECT_FALSE(h.files.Exists("CUT.EVN"));
}

// ---------------------------------------------------------------- Ranger

TEST(RangerTest, RangesAreParsedFromTheirTexts) {
    // Typed references count from 1 and values from 0, each kind from its own base: 00001 is 0,
    // 10003 is 256 + 2 = 258, and 40001 to 40010 are 48 to 57.
    ReferenceRanges ranges;
    ranges.inputs = {256, 511};
    ranges.b3 = 32;
    ranges.b4 = 48;
    // Rows left empty yield no range, and neither do the three refused ones, so row 5 comes out as
    // parsed[2].
    RangeTable table{};
    table[0] = {"00001", "00016", "   32"};
    table[1] = {"40001", "40010", "   -1"};
    table[2] = {"10001", "40001", "    5"}; // two kinds
    table[3] = {"20001", "20002", "    5"}; // kind 2
    table[4] = {"00001", "00002", "10000"}; // offset too big
    table[5] = {"10003", "10004", "    2"};
    const auto parsed = ParseRanges(table, ranges);
    // An assertion that ends the test, because the lines below index into the result.
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].low, 0);
    EXPECT_EQ(parsed[0].high, 15);
    EXPECT_EQ(parsed[0].offset, 32);
    EXPECT_FALSE(parsed[1].discrete);
    EXPECT_EQ(parsed[1].low, 48);
    EXPECT_EQ(parsed[1].high, 57);
    EXPECT_EQ(parsed[2].low, 258);
    // Both texts are five wide, but a reference is filled with zeros and an offset with blanks,
    // which keeps the sign next to its digits.
    EXPECT_EQ(ReferenceText("5"), "00005");
    EXPECT_EQ(OffsetText("-1"), "   -1");
}

TEST_F(SegmentsTest, RangerMovesTheReferencesOfItsRanges) {
    const Records source = {Son(),       Boc(7),     Rec(8, 0),    Rec(12, 15), Rec(18, 16),
                            Boc(3),      Rec(17, 5), Rec(21, kB4), Rec(8, -1),  Rec(kBlockMove, 0),
                            Rec(12, 16), kFill,      kFill};
    WriteProgram(source);
    // The first two ranges overlap on 0 to 15, so their order matters. Value 15 becomes 16, which
    // the second range covers as well, yet it must not move on to 116.
    std::vector<ParsedRange> ranges = {{true, 0, 15, 1}, {true, 0, 16, 100}, {false, 48, 57, -1}};
    common::ColourTable colours = common::DefaultColourTable();
    ErrorList errors(h.platform, colours);
    RecordBuffer output;
    RangeCopy(h.files, errors, "PUMP", output, ranges);
    h.files.WriteAll("OUT", output.Bytes());
    // Starting from the source means that every record not changed below must come out as it went
    // in, the two fill records included.
    Records expected = source;
    expected[2].value = 1; // the first range applies, and only it
    expected[3].value = 16;
    expected[4].value = 116; // only the second covers 16
    expected[7].value = kB4 - 1;
    expected[10].value = 116;
    EXPECT_EQ(Read("OUT"), expected); // registers, unprogrammed and functions untouched
}

TEST_F(SegmentsTest, RangerEntriesAreTypedAndProceedCopies) {
    WriteProgram({Son(), Boc(1), Rec(12, 0)});
    // Answering To with 0 takes back the From already entered, so the row is blank again and F
    // starts it anew. After a full entry the highlight drops to row 9, and Right takes it to the
    // column of entries at 45.
    h.keys.Type("RR", K::Enter, "O", K::Enter, "OUT", K::Enter, K::Enter, "5", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(8, 5, 5), "00005");
            EXPECT_TRUE(HasColours(8, 5, kCurrentFg, kCurrentBg));
            // The highlight moved on to To.
            EXPECT_TRUE(HasColours(2, 28, common::slot::BarHighFg, common::slot::BarBg));
        })
        .Type(K::Enter, "0", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(8, 5, 5), "     "); })
        .Type("F", K::Enter, "1", K::Enter, K::Enter, "1", K::Enter, K::Enter, "7", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(8, 5, 22), "00001   00001       7 ");
            EXPECT_TRUE(HasColours(9, 5, kCurrentFg, kCurrentBg));
        })
        .Type(K::Right)
        .Then([&] { EXPECT_TRUE(HasColours(9, 45, kCurrentFg, kCurrentBg)); })
        .Type("P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 18), "Operation Complete");
    // Reference 00001 is value 0, so the offset of 7 turns it into 7. The outer parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(Read("OUT"), (Records{Son(), Boc(1), Rec(12, 7)}));
}

} // namespace
} // namespace ladtools::test
