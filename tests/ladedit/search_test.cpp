// Search of the program file: which records are hits, the search screen with
// its menu, result positions that wrap, and the search list.
#include <cerrno>

#include "ladedit/search.h"
#include "project_fixture.h"

namespace ladedit::test {
namespace {

using ladder::Node;

constexpr int kOpen = 8, kClosed = 9, kCoil = 12, kConst = 16, kReg = 17, kDisc = 18, kTimer = 21;
// The group is in the low five bits of the code and the sub-code above them, so 28 + 32 is
// sub-code 1 and 31 + 64 is sub-code 2 of group 31.
constexpr int kBlkm = 28 + 32; // group 28, sub-code 1 (search name 33)
constexpr int kChk = 29;       // group 29, sub-code 0 (search name 40)
constexpr int kUp = 1, kDown = -1;

// Tries single records against a target, without a file or screen. A contact's stored value is one
// below its reference, so 00017 matches 16, while a short number such as 16 means a constant and
// matches the value itself. A function's length sits above the low three bits: 10 * 8 + 1 is 81,
// and 81 / 8 gives 10.
TEST(SearchTargetTest, HitsByFunctionAndReference) {
    const ladder::ReferenceRanges ranges;
    struct Case {
        int name;
        const char *reference;
        Node record;
        bool hit;
    };
    const Case cases[] = {
        {kOpen, "00017", Rec(kOpen, 16), true},
        {kOpen, "00017", Rec(kOpen, 17), false},
        {kOpen, "00017", Rec(kClosed, 16), false},
        {kOpen, "ALL", Rec(kOpen, 4711), true},
        {kOpen, "ALL", Rec(kCoil, 16), false},
        {kAnyName, "00017", Rec(kDisc, 16), true},
        {kAnyName, "00017", Rec(0, 16), false},      // a column record with the same bits
        {kAnyName, "00017", Rec(kConst, 16), false}, // a constant of that value
        {kAnyName, "16", Rec(kConst, 16), true},
        {kAnyName, "16", Rec(14, 16), true},
        {kAnyName, "16", Rec(kOpen, 16), false},
        {kAnyName, "40001", Rec(kReg, 1280), true},
        {kAnyName, "40001", Rec(kOpen, 1280), false},
        {kAnyName, "ALL", Rec(5, 0), true},
        {kLengthName, "10", Rec(kBlkm, 10 * 8 + 1), true},
        {kLengthName, "10", Rec(kChk, 10 * 8), true},
        {kLengthName, "10", Rec(kChk, 11 * 8), false},
        {kLengthName, "10", Rec(kTimer, 10 * 8), false},
        {kLengthName, "ALL", Rec(31 + 64, 3), true},
        {28, "10", Rec(kBlkm, 10 * 8 + 1), true}, // " DX1 ": any function of group 28
        {28, "10", Rec(kChk, 10 * 8), false},
        {33, "10", Rec(kBlkm, 10 * 8 + 1), true}, // one function by its name
        {33, "10", Rec(28, 10 * 8), false},
        {33, "ALL", Rec(kBlkm, 3 * 8 + 1), true},
    };
    for (const Case &c : cases) {
        // The code is a byte and would be printed as a character without the cast.
        SCOPED_TRACE(testing::Message() << c.name << " " << c.reference << " code "
                                        << int(c.record.code) << " value " << c.record.value);
        EXPECT_EQ(MakeSearchTarget(c.name, c.reference, ranges).Matches(c.record), c.hit);
    }
}

TEST(SearchTargetTest, ReferenceAnswers) {
    const ladder::ReferenceRanges ranges;
    // An abbreviation of ALL is accepted in either case, but lAl is not one. Five digits are a
    // reference and must lie in its range: with the default ranges 30256 is the last input
    // register, and 00000 is refused because numbering starts at 1. Shorter numbers come back as
    // typed.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"all", "ALL"},
        {"L", "ALL"},
        {"lAl", std::nullopt},
        {" 00017 ", "00017"},
        {"12", "12"},
        {"30256", "30256"},
        {"30257", std::nullopt},
        {"00000", std::nullopt},
        {"20001", std::nullopt},
        {"PUMP", std::nullopt},
        {"", std::nullopt},
        {"123456", std::nullopt},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(SearchReference(typed, ranges), expected) << typed;
}

// The helpers just queue keys, so nothing happens until Run. OpenSearch has to come first, since
// the letters mean something else in the editor.
class SearchTest : public LadeditTest {
protected:
    // Lib "Search".
    void OpenSearch() { h.keys.Type("L", K::Down, K::Down, K::Down, K::Down, K::Enter); }
    // Moves the menu to an item by its letter and runs it.
    void Choose(char letter) { h.keys.Type(std::string(1, letter), K::Enter); }
    // Steps through the function names. From ANY, nine steps up reach the open contact and one
    // step down reaches DXLEN.
    void Step(int times, int direction) {
        for (int i = 0; i < times; ++i)
            h.keys.Type(direction > 0 ? K::Up : K::Down);
    }
    void SetReference(const std::string &text) { h.keys.Type("R", K::Enter, text, K::Enter); }
    void SetDevice(const std::string &text) { h.keys.Type("L", K::Enter, text, K::Enter); }
    // Result position p (0-47): its 20 characters.
    std::string Position(int p) {
        // Four results share a row: position 47 is at row 8 + 11 = 19, column 1 + 60 = 61, the
        // last place above the REF line.
        return plat::Cp437ToUtf8(h.screen.Text(8 + p / 4, 1 + 20 * (p % 4), 20));
    }
    // Networks of contacts on 00017 and 00018, a coil on 00017 and a
    // constant of 17.
    void WriteContacts() {
        // Column 1 of the second network is empty, so its nodes are in column 2. The open contacts
        // on 00017 are records 3 and 11, at 1- 1-1 and 2- 2-2; the closed contact and the coil on
        // 00017 must not be found with them.
        WriteProgram({Rec(4, 0), Rec(0, 3), Rec(kOpen, 16), Rec(kOpen, 17), Rec(0, 1),
                      Rec(kCoil, 16), Rec(4, 0), Rec(0, 0), Rec(0, 3), Rec(kClosed, 16),
                      Rec(kOpen, 16), Rec(4, 0), Rec(0, 3), Rec(kConst, 17), Rec(kTimer, 1280)});
    }
};

TEST_F(SearchTest, ScreenAndOneFunctionOnOneReferenceAndOnAll) {
    WriteContacts();
    OpenSearch();
    h.keys.Then([&] {
        EXPECT_EQ(
            h.screen.Text(1, 1, 80),
            "Function  Reference Next      First     All       List Dev. Clear     Previous  ");
        EXPECT_EQ(h.screen.Text(4, 3, 53),
                  " FUNCTION= ANY   " + std::string(20, ' ') + "REFERENCE= ALL  ");
        EXPECT_EQ(h.screen.Text(5, 3, 54),
                  "CURRENT FILE= PUMP" + std::string(15 + 4, ' ') + "LIST FILE= NUL   ");
        EXPECT_EQ(h.screen.Text(7, 41, 17), "  NET  C N   FUNC");
        EXPECT_EQ(Row(3).substr(0, 9), "┌──");
    });
    Step(9, kUp); // ANY, then BOC .. -] [-
    SetReference("00017");
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(4, 3, 53),
                  " FUNCTION= -] [- " + std::string(20, ' ') + "REFERENCE= 00017");
    });
    Choose('A');
    h.keys.Then([&] {
        EXPECT_EQ(Position(0), "    1- 1-1   -] [-  ");
        EXPECT_EQ(Position(1), "    2- 2-2   -] [-  ");
        EXPECT_EQ(Position(2), " NO MORE            ");
        EXPECT_EQ(h.screen.Text(20, 1, 10), "REF= 00017");
    });
    // First stops at the first hit, Next goes on from there.
    h.keys.Type("C", K::Enter);
    SetReference("all");
    // The function is still the open contact, so ALL widens just the reference and 00018 at 1- 1-2
    // becomes a hit too.
    h.keys.Type("F", K::Enter).Then([&] { // First
        EXPECT_EQ(Position(0), "    1- 1-1   -] [-  ");
        EXPECT_EQ(Position(1), std::string(20, ' '));
    });
    // N moves the menu once and each Enter searches on. Two hits are left, so the third Enter
    // reports the end.
    h.keys.Type("N", K::Enter, K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(Position(1), "    1- 1-2   -] [-  ");
        EXPECT_EQ(Position(2), "    2- 2-2   -] [-  ");
        EXPECT_EQ(Position(3), " NO MORE            ");
        // The line shows the reference of the last hit, 00017 in network 2, although ALL was asked
        // for.
        EXPECT_EQ(h.screen.Text(20, 1, 10), "REF= 00017");
    });
    // Esc gives the editor's screen back.
    h.keys.Type(K::Esc).Then([&] {
        EXPECT_EQ(Row(1).substr(0, 13), " Edit    Spec");
        EXPECT_EQ(CellLine(1, 1, 1), "00017  ");
    });
    Run(Ends::Waiting());
}

TEST_F(SearchTest, LengthOfAnyFunction) {
    // Two functions have length 10. The CHK of length 12 and the constant 10 are there to be
    // passed over.
    WriteProgram({Rec(4, 0), Rec(0, 3), Rec(kReg, 1280), Rec(kBlkm, 10 * 8 + 1), Rec(0, 1),
                  Rec(kChk, 12 * 8), Rec(0, 1), Rec(kChk, 10 * 8), Rec(0, 1), Rec(kConst, 10)});
    OpenSearch();
    Step(1, kDown); // DXLEN
    SetReference("10");
    Choose('A');
    h.keys.Then([&] {
        EXPECT_EQ(Position(0), "    1- 1-2   BLKM   ");
        EXPECT_EQ(Position(1), "    1- 3-1   CHK    ");
        EXPECT_EQ(Position(2), " NO MORE            ");
        EXPECT_EQ(h.screen.Text(20, 1, 7), "REF= 10");
    });
    Run(Ends::Waiting());
}

TEST_F(SearchTest, MoreThan48HitsWrapAroundTheResultArea) {
    std::vector<Node> network = {Rec(4, 0)};
    for (int c = 1; c <= 8; ++c) {
        network.push_back(Rec(0, 127));
        for (int r = 1; r <= 7; ++r)
            network.push_back(Rec(kOpen, 7 * (c - 1) + r - 1));
    }
    WriteProgram(network); // 56 contacts
    OpenSearch();
    Step(9, kUp);
    Choose('A');
    // Hit h goes to position (h - 1) % 48, so 49 to 56 overwrite 0 to 7. NO MORE then takes the
    // place of hit 9, and hit 10 is the oldest one left.
    h.keys.Then([&] {
        EXPECT_EQ(Position(0), "    1- 7-7   -] [-  "); // hit 49
        EXPECT_EQ(Position(7), "    1- 8-7   -] [-  "); // hit 56
        EXPECT_EQ(Position(8), " NO MORE            ");
        EXPECT_EQ(Position(9), "    1- 2-3   -] [-  "); // hit 10 stays
        EXPECT_EQ(Position(47), "    1- 7-6   -] [-  ");
    });
    Run(Ends::Waiting());
}

TEST_F(SearchTest, AKeyStopsALongScan) {
    // Three records per network: after 256 records the scan has finished 85 networks, 255 records,
    // and read the SON of the 86th.
    std::vector<Node> records;
    for (int n = 0; n < 240; ++n)
        records.insert(records.end(), {Rec(4, 0), Rec(0, 1), Rec(kOpen, n)});
    WriteProgram(records);
    OpenSearch();
    Step(9, kUp);
    // The x is queued behind Enter, so it is already waiting when the scan first looks at the
    // keyboard.
    h.keys.Type("A", K::Enter, "x").Then([&] {
        // The keyboard is looked at every 256 records: 85 contacts by then.
        EXPECT_EQ(Position(84 % 48), "   85- 1-1   -] [-  ");
        EXPECT_EQ(Position(85 % 48), " NO MORE            ");
        EXPECT_EQ(h.screen.Text(4, 3, 17), " FUNCTION= -] [- "); // the x was taken, not acted on
    });
    Run(Ends::Waiting());
}

TEST_F(SearchTest, SearchListOnTheListDevice) {
    WriteContacts();
    OpenSearch();
    Step(9, kUp);
    SetReference("00017");
    SetDevice("LPT1:");
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(5, 40, 17), "LIST FILE= LPT1: "); });
    Choose('A');
    Run(Ends::Waiting());
    // REC is the record number in the file, counted from 1, and OREF the stored value in
    // hexadecimal: 16 is 10, shown as reference 00017.
    EXPECT_EQ(h.Printed("LPT1"), "NET    COL  NODE   FUNC    REC       OPC   OREF  REFERENCE\r\n"
                                 "1      1    1      -] [-   3         8     10    00017\r\n"
                                 "2      2    2      -] [-   11        8     10    00017\r\n"
                                 " NO MORE           \r\n");
}

TEST_F(SearchTest, NulTurnsTheListOffAndADeviceThatCannotOpenIsReported) {
    WriteContacts();
    // Makes opening a printer fail, while choosing one still works: the name is accepted and the
    // error comes with the search.
    h.lists.printerError = EIO;
    OpenSearch();
    SetDevice("LPT2:");
    SetDevice("nul");
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(5, 40, 17), "LIST FILE= NUL   "); });
    // A letter goes to the next item that starts with it. From List Dev. the first F comes round
    // to Function and the second reaches First.
    h.keys.Type("F", "F", K::Enter); // Function, then First: no device is opened
    SetDevice("LPT1:");
    Choose('A');
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(2, 5, 17), "cannot open LPT1:");
        // The single attempt is the one for LPT1: choosing LPT2 and then NUL opened nothing.
        EXPECT_EQ(h.lists.opens, 1);
    });
    h.keys.Type(K::Enter).Then([&] {
        // The scan went on without the listing, and the listing is off.
        EXPECT_EQ(Position(0), "    1- 0-0   SON    "); // First's hit
        EXPECT_EQ(Position(2), "    1- 1-0   BOC    ");
        EXPECT_EQ(h.screen.Text(5, 40, 17), "LIST FILE= NUL   ");
    });
    h.keys.Type(K::Esc);
    Run(Ends::Waiting()); // no fatal box, no main menu
    EXPECT_TRUE(h.Printed("LPT1").empty());
}

// A list device that cannot be named is refused, and the device stays.
TEST_F(SearchTest, ListDeviceNamesThatCannotBeUsedAreRefused) {
    WriteContacts();
    OpenSearch();
    // A usable name first, so that each refusal below has a device to fall back on.
    SetDevice("OUT.LST");
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e.LST", "Invalid File Name"},
        {"..\\OUT.LST", "Outside Project Directory"},
        {"/tmp/OUT.LST", "Outside Project Directory"},
        {"COM9:", "Invalid File Name"},
    };
    for (const auto &[name, message] : bad) {
        SetDevice(name);
        // These checks run after the loop, so the name and message are copied into them.
        h.keys.Then([&, name = name, message = message] {
            // The text must begin the row; comparing the start avoids padding for names of
            // different lengths.
            EXPECT_EQ(h.screen.Text(2, 5, 80 - 4).find(std::string(message) + ": " + name), 0u)
                << name;
        });
        h.keys.Type(K::Enter).Then(
            [&] { EXPECT_EQ(h.screen.Text(5, 40, 17), "LIST FILE= OUT.LS"); });
    }
    Run(Ends::Waiting());
}
} // namespace
} // namespace ladedit::test
