// The reference editor headless: lines, modes, quantities, the entry field,
// the write queue and the refresh, against the scripted controller.
#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "online_controller.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "vkt8/reference_editor.h"
#include "vkt8/vkt8.h"

namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;
using vkt8::test::Bytes;

// Checks both directions for each mode: a word formatted for the screen, and the text of the entry
// field turned back into a word. ConvertEntry yields no value when the text does not fit the mode.
TEST(ReferenceValues, FormatsAndConversions) {
    struct Case {
        int mode;
        int16_t value;
        std::string shown, field;
    };
    // Words are shown unsigned, so -1 reads 65535. In mode A the high byte 0x41 gives "A" and the
    // unprintable 0x07 a blank; that row's field is never used, because the loop skips the way
    // back for mode A.
    const Case cases[] = {
        {vkt8::kModeD, -1, "65535  ", "65535"},
        {vkt8::kModeB, 0x4001, "0100000000000001              ", "0100000000000001"},
        {vkt8::kModeO, 8, "000010 ", "10"},
        {vkt8::kModeH, 0x00AB, "00AB   ", "ab"},
        {vkt8::kModeS, 3, "ON  D  ", "ON  D"},
        {vkt8::kModeS, 0, "OFF E  ", "OFF E"},
        {vkt8::kModeA, 0x4107, "A ", "AB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vkt8::FormatValue(c.mode, c.value), c.shown) << c.mode;
        if (c.mode != vkt8::kModeA) {
            // The entry is set right-justified in 16 columns. A field longer than 16 would wrap
            // the unsigned subtraction, so the table must keep to that width.
            auto v = vkt8::ConvertEntry(c.mode, std::string(16 - c.field.size(), ' ') + c.field);
            ASSERT_TRUE(v) << c.mode;
            EXPECT_EQ(*v, c.value) << c.mode;
        }
    }
    EXPECT_EQ(vkt8::ConvertEntry(vkt8::kModeA, "              AB"), 0x4142);
    // Each entry breaks one rule: 70000, octal 200000 (65536) and hex 10000 (65536) pass 16 bits,
    // the long run of nines is far beyond them, and "A" and "8" are no digits of their base.
    for (auto [mode, field] : {std::pair{vkt8::kModeD, "70000"},
                               {vkt8::kModeO, "200000"},
                               {vkt8::kModeH, "10000"},
                               {vkt8::kModeD, "99999999999999999"},
                               {vkt8::kModeD, "12A"},
                               {vkt8::kModeO, "8"}})
        EXPECT_FALSE(vkt8::ConvertEntry(mode, field)) << field;
}

class Vkt8References : public ::testing::Test {
protected:
    void SetUp() override {
        vkt8::test::WriteColours(h);
        h.keys.Type(K::Enter, " ", "e", K::Enter, "t", K::Enter); // log in, Tabed
    }
    std::string Row2() { return vkt8::test::Row2(h.screen); }
    std::string Line(int n) { return h.screen.Text(6 + n, 1, 79); }
    // Queues a check of the message followed by the Enter that acknowledges it; nothing is
    // compared until the script gets there during Run.
    void Expect(std::string message) {
        h.keys.Then([this, message] { EXPECT_EQ(Row2(), message); }).Type(K::Enter);
    }
    // Prev to the editor menu, Prev, Quit, Exit to DOS.
    void Leave() { h.keys.Type(K::Up, K::Down, "p", K::Enter, "p", K::Enter, K::Esc, K::Enter); }
    // Plays the queued keys and expects a return to the system, so the script must end with Leave,
    // queued either beforehand or by a fault hook while the program runs.
    void Run(plat::test::Where where = plat::test::Where::Here()) {
        h.Run(vkt8::RunVkt8, Ends::ToOs(), where);
    }
    plat::test::Harness h;
    // Declared after h because it is built on h.serial.
    vkt8::test::OnlineController plc{h.serial};
};

TEST_F(Vkt8References, ReferenceQuantityAndMode) {
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(1, 1, 40), " Ref#   Mode   Qty    File  String  Prev");
        EXPECT_EQ(h.screen.Text(4, 32, 16), "REFERENCE EDITOR");
        EXPECT_EQ(h.screen.Text(5, 12, 1), "0");
        // The cells are 7 columns wide, so digit 9 stands at 12 + 9 * 7 = 75.
        EXPECT_EQ(h.screen.Text(5, 75, 1), "9");
        EXPECT_EQ(h.screen.Text(6, 1, 11), "═════════╤═"_cp);
        EXPECT_EQ(h.screen.Text(22, 10, 1), "╧"_cp);
        EXPECT_EQ(h.screen.Text(7, 10, 1), "│"_cp);
        EXPECT_EQ(h.screen.Text(23, 24, 10), "REFERENCE ");
        EXPECT_EQ(h.screen.Text(23, 46, 5), "DATA ");
    });
    h.keys.Type("r", K::Enter, "5", K::Enter); // coil 5
    h.keys.Then([&] { EXPECT_EQ(Line(1).substr(0, 17), "S  :00005│OFF E  "_cp); });
    // Two coils from 00256 would need 00257, which is refused; from 00255 they end exactly on
    // 00256. The prompt stays open after the message, so the next answer is typed straight away.
    h.keys.Type("q", K::Enter, "2", K::Enter, "r", K::Enter, "00256", K::Enter);
    Expect("BAD REFERENCE");
    h.keys.Type("00255", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Line(1).substr(0, 24), "S  :00255│OFF E  OFF E  "_cp); });
    // In turn: no reference zero, no type 2, too many digits, a coil past the last one, and
    // letters.
    for (const char *bad : {"0", "20001", "400001", "300", "6xxxx"}) {
        h.keys.Type("r", K::Enter, bad, K::Enter);
        Expect("BAD REFERENCE");
        h.keys.Type(K::Enter); // an empty answer ends the prompt
    }
    // Holding registers: 25 values fill three lines.
    h.keys.Type(K::Down, "r", K::Enter, "40001", K::Enter, "q", K::Enter, "25", K::Enter);
    // Ten values go on a line, so the third line holds 40021 to 40025: 5 * 7 = 35 characters, then
    // blanks.
    h.keys.Then([&] {
        EXPECT_EQ(Line(2).substr(0, 9), "D  :40001");
        EXPECT_EQ(Line(3).substr(0, 9), "D  :40011");
        EXPECT_EQ(Line(4).substr(0, 9), "D  :40021");
        EXPECT_EQ(Line(4).substr(10, 35), "00000  00000  00000  00000  00000  ");
        EXPECT_EQ(Line(4).substr(45, 10), std::string(10, ' '));
    });
    h.keys.Type("q", K::Enter, "2000", K::Enter);
    Expect("BAD QUANTITY");
    h.keys.Type("q", K::Enter, "-1", K::Enter);
    Expect("BAD QUANTITY");
    h.keys.Type("m", K::Enter, "x", K::Enter);
    Expect("BAD MODE");
    h.keys.Type("b", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Line(2).substr(0, 9), "B  :40001"); });
    h.keys.Type("q", K::Enter, "5", K::Enter, "m", K::Enter, "B", K::Enter);
    h.keys.Then([&] {
        // A binary cell takes 30 columns, 16 digits and 14 blanks. The second value therefore
        // starts at 40 and ends at 56, and no third one follows on the line.
        EXPECT_EQ(Line(2).substr(10, 46),
                  "0000000000000000" + std::string(14, ' ') + "0000000000000000");
        EXPECT_EQ(Line(2).substr(56, 20), std::string(20, ' '));
    });
    Leave();
    Run();
}

// Entered values go out on the next idle pass: 65535 as FF FF by function 16,
// a 3xxxx value not at all, "ABC" as two registers.
TEST_F(Vkt8References, WritesFromTheQueue) {
    h.keys.Type("r", K::Enter, "40001", K::Enter, K::Right, "65535", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Line(1).substr(10, 5), "65535"); });
    h.keys.Type("70000", K::Enter); // the field now reads 6553570000
    Expect("BAD TYPE OR NUMBER");
    // Counts the function 16 requests only; the hook uses the count to tell which stage of the
    // test it is in.
    int writes = 0;
    plc.fault = [&](size_t, const Bytes &r) -> std::optional<Bytes> {
        if (r.size() < 2 || r[1] != 16) return std::nullopt;
        ++writes;
        if (writes == 1) {
            // Register address 0 is 40001; one register and two data bytes follow.
            EXPECT_EQ(r, (Bytes{1, 16, 0, 0, 0, 1, 2, 0xFF, 0xFF}));
            // The rest of the script is queued only now, once the first write has been seen. The 7
            // for 30001 must cause no write, so the next ones belong to "ABC".
            h.keys.Type(K::Left, K::Down, "r", K::Enter, "30001", K::Enter, K::Right, "7", K::Enter,
                        K::Left, K::Down, "r", K::Enter, "40005", K::Enter, "m", K::Enter, "a",
                        K::Enter, "s", K::Enter, "ABC", K::Enter);
            h.keys.Then([&] { EXPECT_EQ(Line(3).substr(10, 3), "ABC"); });
        } else if (writes == 3) {
            // The second half of "ABC" goes to 40006, address 5: "C" is 0x43 and the missing
            // fourth character is a zero byte. It is the last write expected, so the program may
            // leave.
            EXPECT_EQ(r, (Bytes{1, 16, 0, 5, 0, 1, 2, 0x43, 0x00}));
            Leave();
        }
        return std::nullopt;
    };
    Run();
    EXPECT_EQ(writes, 3); // nothing for the 3xxxx value
    EXPECT_EQ(plc.words[0x0300], 0xFFFF);
    EXPECT_EQ(plc.words[0x0304], 0x4142);
    EXPECT_EQ(plc.words[0x0305], 0x4300);
}

// A run of ten coils from coil 12 reads two state words and two disable words.
TEST_F(Vkt8References, DiscretesAcrossTwoWords) {
    // The first coil of a word is its top bit: coil 12 is 0x0010, coil 14 is 0x0004 and coil 16 is
    // 0x0001, together 0x0015. Coil 17 starts the next word at 0x8000.
    plc.words[0x0100] = 0x0015;                 // coils 12, 14 and 16
    plc.words[0x0101] = 0x8800;                 // coils 17 and 21
    plc.words[0x0110] = 0x0010;                 // coil 12 disabled
    h.keys.Type("q", K::Enter, "10", K::Enter); // the line has no reference yet
    Expect("BAD QUANTITY");
    h.keys.Type("r", K::Enter, "00012", K::Enter, "q", K::Enter, "10", K::Enter);
    bool read = false;
    plc.fault = [&](size_t, const Bytes &r) -> std::optional<Bytes> {
        // This asks for two words from 0x0110, the disable words. The flag keeps a repeated
        // refresh from queuing the keys again.
        if (r == Bytes{1, 13, 5, 3, 2, 0, 0x01, 0x10} && !read) {
            read = true;
            // The hook runs before the reply is sent, so the screen can only be checked by a
            // queued step.
            h.keys.Then([&] {
                EXPECT_EQ(Line(1).substr(10, 70),
                          "ON  D  OFF E  ON  E  OFF E  ON  E  ON  E  OFF E  OFF E  OFF E  ON  E ");
            });
            h.keys.Type(K::Right);
            h.keys.Then([&] {
                EXPECT_EQ(h.screen.Text(23, 36, 5), "00012");
                // The entry field opens with the coil's present state, right-justified in 16
                // columns.
                EXPECT_EQ(h.screen.Text(23, 56, 16), "           ON  D");
            });
            h.keys.Type("0", "e", K::Enter);
        }
        // Forced off and enabled: the enable command first, then the force.
        if (r == Bytes{1, 13, 4, 30, 0, 0, 12}) {
            // The list already holds the force itself, so the request before it is at size - 2.
            EXPECT_EQ(plc.requests[plc.requests.size() - 2], (Bytes{1, 13, 4, 27, 0, 0, 12}));
            Leave();
        }
        return std::nullopt;
    };
    Run();
    EXPECT_TRUE(read);
    EXPECT_EQ(plc.words[0x0110], 0x0000); // enabled
    // Clearing 0x0010 from 0x0015 leaves coils 14 and 16 on.
    EXPECT_EQ(plc.words[0x0100], 0x0005); // coil 12 off
}

// A refused force is sent once more, whole (the enable before it too), and
// then the controller's error is said; nothing else changes.
TEST_F(Vkt8References, ARefusedForceIsSentAgainThenSaid) {
    plc.refuse = {{31, 3}};
    h.keys.Type("r", K::Enter, "5", K::Enter, K::Right, "1", K::Enter);
    // The error is not acknowledged, so the run ends with the program waiting for a key and the
    // message still on row 2.
    h.Run(vkt8::RunVkt8, Ends::Waiting());
    std::vector<Bytes> writes;
    // Keeps only the enable and force commands; the reads of the refresh come between them and
    // would upset the comparison.
    for (const Bytes &r : plc.requests)
        if (r.size() > 3 && r[1] == 13 && r[3] >= 27 && r[3] <= 31) writes.push_back(r);
    const Bytes enable{1, 13, 4, 27, 0, 0, 5}, force{1, 13, 4, 31, 0, 0, 5};
    EXPECT_EQ(writes, (std::vector<Bytes>{enable, force, enable, force}));
    EXPECT_EQ(Row2(), "ERROR CODE  3");
    EXPECT_EQ(plc.words[0x0100], 0); // coil 5 still off
    EXPECT_EQ(plc.words[0x0110], 0); // and enabled
}

} // namespace
