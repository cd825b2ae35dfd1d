// TABED run headless: its screens, keys and the bytes they leave in the files.
#include "tabed/tabed.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "platform/text.h"
#include "state/extended_file.h"
#include "state/state_file.h"

namespace tabed {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;
using state::Bytes;

// Sizes of the fixture's state file.  Records: 1-4 sizes, 5-6 coils, 7-8
// inputs, 9-12 input registers, 13-20 holding registers, 21-22 coil
// disables, 23-24 input disables, then the holding bit tables.
constexpr state::ReferenceQuantities kSizes{32, 32, 4, 8};
constexpr long kHolding = 13, kCoilDisables = 21;

std::string Repeat(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}
std::string Cp(const std::string &utf8) {
    return plat::Utf8ToCp437(utf8);
}

class TabedTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    TabedTest() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        h.files.WriteAll("PUMP.STA", state::EncodeStateFile(state::StateFile::Empty(kSizes)));
    }

    plat::test::RunResult Run(const Ends &expected,
                              plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(RunTabed, expected, where);
    }
    std::string Row(int row, int col, int n) { return h.screen.Text(row, col, n); }
    uint8_t Attr(int row, int col) { return h.screen.At(row, col).attr; }
    Bytes Sta() { return h.files.ReadAll("PUMP.STA"); }
    uint16_t Word(long record) {
        const Bytes b = Sta();
        return static_cast<uint16_t>(b.at(2 * record - 2) | b.at(2 * record - 1) << 8);
    }
    // The records (from 1) in which two images differ.
    static std::vector<long> Changed(const Bytes &a, const Bytes &b, int recordLength = 2) {
        std::vector<long> out;
        for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            const uint8_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
            const long record = static_cast<long>(i / recordLength) + 1;
            if (x != y && (out.empty() || out.back() != record)) out.push_back(record);
        }
        return out;
    }

    // Main menu: Edit Reference.
    void Edit() { h.keys.Type(K::Enter); }
    // A line's reference, mode and quantity, from the reference field.
    void SetLine(const std::string &ref, const std::string &mode, const std::string &q) {
        h.keys.Type(ref, K::Enter, mode, K::Enter, q, K::Enter);
    }
    void CopyHelpFiles() {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(KELDRIN_BIN_DIR) / ".." / "data";
        for (const char *f : {"SHINX", "SHELP"})
            fs::copy_file(data / f, fs::path(h.dir) / f, fs::copy_options::overwrite_existing);
    }
};

TEST_F(TabedTest, FrameMenuAndTheWayBackToTheMainMenu) {
    h.keys.Then([&] {
        EXPECT_EQ(Row(1, 1, 68),
                  "Edit Reference   Create File      Import / Export  Return           ");
        EXPECT_EQ(Row(3, 1, 80),
                  Cp("╔" + Repeat("═", 26) + "╡ Reference Editor ╞" + Repeat("═", 32) + "╗"));
        std::string column;
        for (int row = 4; row <= 24; ++row)
            column += Row(row, 80, 1);
        EXPECT_EQ(column, "║║║ VKT K12/K16 ║║║║║║║║"_cp.substr(0, 21));
        EXPECT_EQ(Row(25, 1, 80), Cp("╚" + Repeat("═", 78) + "╝"));
        EXPECT_EQ(Attr(8, 80), Attr(4, 1)); // the banner in the frame's colours
    });
    // Right, Tab and a letter select; Enter on Return leaves.
    h.keys.Type(K::Right, K::Tab, "R", K::Enter);
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 13u);

    plat::test::Harness esc;
    esc.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    esc.keys.Type(" ", K::Esc); // a key for the missing VKT7.INI
    esc.Run(RunTabed, Ends::MainMenu());
}

// The frame's failure handler: the missing settings files, and the fatal box
// for a state table file that cannot be opened (here a directory).
TEST_F(TabedTest, FailuresEndInTheFrameHandler) {
    plat::test::Harness noColours;
    noColours.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    noColours.keys.Then([&] {
        EXPECT_EQ(noColours.screen.Text(23, 10, 42), "Color Configuration File Missing: VKT7.INI");
    });
    noColours.keys.Type(K::Enter, K::Esc);
    noColours.Run(RunTabed, Ends::MainMenu());

    plat::test::Harness noSettings;
    noSettings.files.WriteLines("VKT7.INI",
                                common::FormatColourTable(common::DefaultColourTable()));
    noSettings.keys.Then([&] {
        EXPECT_EQ(noSettings.screen.Text(23, 10, 26), "File Configuration Missing");
        EXPECT_EQ(noSettings.screen.Text(23, 60, 18), "│  Fatal Error   │"_cp);
    });
    noSettings.keys.Type(K::Enter);
    noSettings.Run(RunTabed, Ends::MainMenu());

    h.files.DeleteIfExists("PUMP.STA");
    std::filesystem::create_directory(h.PathOf("PUMP.STA"));
    std::filesystem::create_directory(h.PathOf("PUMP.STA") + "/x"); // longer than 8 bytes
    h.keys.Type(K::Enter).Then([&] {
        EXPECT_EQ(Row(23, 10, 11), "Line Error:");
        EXPECT_EQ(Row(23, 60, 18), "│  Fatal Error   │"_cp);
    });
    h.keys.Type(K::Enter);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, MenuHelpAndFieldHelpShowTheirTopics) {
    CopyHelpFiles();
    h.keys.Type(K::Left, K::AltH).Then([&] {
        EXPECT_EQ(Row(14, 20, 17), "╔═╡ Help Screen ╞"_cp);
        EXPECT_EQ(Row(16, 22, 24), "RETURN - back to the mai");
    });
    h.keys.Type(K::Esc, K::Right, K::Enter, K::AltH).Then([&] {
        EXPECT_EQ(Row(16, 22, 11), "REFERENCE -");
    });
    h.keys.Type(K::Esc, "40001", K::Enter, K::AltH).Then([&] {
        EXPECT_EQ(Row(16, 22, 6), "MODE -");
    });
    h.keys.Type(K::Esc, K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, EditScreenShowsItsFieldsAndTheLines) {
    Edit();
    h.keys.Then([&] {
        EXPECT_EQ(Row(2, 19, 1), "1");
        EXPECT_EQ(Row(2, 75, 1), "9");
        EXPECT_EQ(Row(19, 1, 80), Cp("╠" + Repeat("═", 78) + "╣"));
        EXPECT_EQ(Row(21, 2, 9), " 6XXXX= 1");
        EXPECT_EQ(Row(21, 16, 9), "REFERENCE");
        EXPECT_EQ(Row(21, 36, 5), "VALUE");
        EXPECT_EQ(Row(22, 2, 6), " FILE ");
        EXPECT_EQ(Row(22, 16, 4), "MODE");
        EXPECT_EQ(Row(23, 16, 8), "QUANTITY");
        EXPECT_EQ(Row(25, 3, 75), "Decimal Octal Hex Ascii Binary State 0-Off 1-On Enable "
                                  "Disable {ESC}-RETURN");
        EXPECT_EQ(Row(22, 22, 7), "NONE   ");
    });
    SetLine("40001", "h", "003");
    h.keys.Then([&] {
        EXPECT_EQ(Row(4, 3, 6), "40001:");
        EXPECT_EQ(Row(4, 11, 18), "0000   0000   0000");
        EXPECT_EQ(Row(21, 26, 5), "40001");
        EXPECT_EQ(Row(22, 22, 7), "HEX    ");
        EXPECT_EQ(Row(23, 24, 3), "003");
    });
    h.keys.Type(K::Esc).Then([&] {
        EXPECT_EQ(Row(4, 3, 6), "      ");
        EXPECT_EQ(Row(19, 1, 79), Row(18, 1, 79)); // the frame as it was
        EXPECT_EQ(Row(25, 1, 80), Cp("╚" + Repeat("═", 78) + "╝"));
    });
    h.keys.Type(K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, NoStateFileStopsTheEditScreen) {
    for (const Bytes &file : {Bytes{}, Bytes(7, 0)}) {
        plat::test::Harness run;
        run.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        run.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        if (!file.empty()) run.files.WriteAll("PUMP.STA", file);
        run.keys.Type(K::Enter).Then(
            [&] { EXPECT_EQ(run.screen.Text(4, 3, 13), "NO STATE FILE"); });
        run.keys.Type(" ").Then(
            [&] { EXPECT_EQ(run.screen.Text(4, 3, 13), std::string(13, ' ')); });
        run.keys.Type(K::Esc);
        run.Run(RunTabed, Ends::MainMenu());
        EXPECT_EQ(run.files.Length("PUMP.STA").value_or(-1), file.empty() ? -1 : 7);
    }
}

// 40000 typed on a DECIMAL line: stored as -25536, shown as 40000; the
// cursor moves on to the next cell.  00017 set on and disabled.
TEST_F(TabedTest, CommittedValuesAreWrittenAtOnceIntoTheirRecordsOnly) {
    const Bytes before = Sta();
    Edit();
    SetLine("40001", "d", "002");
    h.keys.Type(K::Right, "40000", K::Enter).Then([&] {
        EXPECT_EQ(Row(4, 11, 5), "40000");
        EXPECT_EQ(Row(21, 26, 5), "40002"); // on the next cell
        EXPECT_EQ(static_cast<int16_t>(Word(kHolding)), -25536);
    });
    h.keys.Type(K::Down);
    SetLine("00017", "", "001");
    h.keys.Type(K::Right, "1d", K::Enter).Then([&] {
        EXPECT_EQ(Row(5, 11, 5), "ON  D");
        EXPECT_EQ(Row(21, 44, 11), "ON  DISABLE"); // STATE stays on its cell
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    const Bytes after = Sta();
    EXPECT_EQ(Changed(before, after), (std::vector<long>{6, kHolding, kCoilDisables + 1}));
    EXPECT_EQ(Word(6), 0x8000); // coil 17: the second word's top bit
    EXPECT_EQ(Word(kCoilDisables + 1), 0x8000);
}

TEST_F(TabedTest, IllegalEntriesAreRefusedUntilEnter) {
    const Bytes before = Sta();
    Edit();
    // Kind 2, a coil beyond the table, a register 0; a quantity past the end.
    for (const char *ref : {"20001", "00033", "40000", "40009"}) {
        h.keys.Type(ref, K::Enter).Then([&] { EXPECT_EQ(Row(20, 16, 14), "illegal value "); });
        h.keys.Type(" ", K::Esc).Then([&] { EXPECT_EQ(Row(20, 16, 14), "illegal value "); });
        h.keys.Type(K::Enter).Then([&] {
            EXPECT_EQ(Row(20, 16, 14), std::string(14, ' '));
            EXPECT_EQ(Row(4, 3, 5), "     "); // the line stays empty
        });
    }
    SetLine("40007", "", "003");
    h.keys.Then([&] { EXPECT_EQ(Row(20, 16, 14), "illegal value "); });
    h.keys.Type(K::Enter, "000", K::Enter).Then([&] {
        EXPECT_EQ(Row(20, 16, 14), "illegal value "); // at least one
    });
    h.keys.Type(K::Enter, "002", K::Enter, K::Right, "65536", K::Enter).Then([&] {
        EXPECT_EQ(Row(20, 45, 13), "ILLEGAL VALUE");
        EXPECT_EQ(Row(23, 24, 3), "002");
    });
    h.keys.Type(K::Enter).Then([&] {
        EXPECT_EQ(Row(20, 45, 13), std::string(13, ' '));
        EXPECT_EQ(Row(21, 44, 5), "00000"); // the field keeps the old value
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Sta(), before);
}

// A coil size that is not whole words: coils beyond them do not exist.
TEST_F(TabedTest, CoilsBeyondTheWholeWordsOfTheHeaderAreRefused) {
    h.files.WriteAll("PUMP.STA", state::EncodeStateFile(state::StateFile::Empty({20, 16, 1, 1})));
    const Bytes before = Sta();
    Edit();
    h.keys.Type("00017", K::Enter).Then([&] { EXPECT_EQ(Row(20, 16, 14), "illegal value "); });
    h.keys.Type(K::Enter, "00016", K::Enter, K::Enter, "002", K::Enter).Then([&] {
        EXPECT_EQ(Row(20, 16, 14), "illegal value ");
    });
    h.keys.Type(K::Enter, K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Sta(), before);
}

TEST_F(TabedTest, AQuantityOf25ContinuesOnTheNextLines) {
    h.files.WriteAll("PUMP.STA", state::EncodeStateFile(state::StateFile::Empty({32, 32, 4, 40})));
    Edit();
    SetLine("40001", "d", "025");
    h.keys.Then([&] {
        EXPECT_EQ(Row(4, 3, 6), "40001:");
        EXPECT_EQ(Row(5, 3, 6), "40011:");
        EXPECT_EQ(Row(6, 3, 6), "40021:");
        EXPECT_EQ(Row(4, 74, 5), "00000"); // ten cells
        EXPECT_EQ(Row(6, 39, 5), "00000"); // five cells
        EXPECT_EQ(Row(6, 46, 5), "     ");
        EXPECT_EQ(Row(7, 3, 6), "      ");
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, TheSameReferenceInTwoLinesShowsTheNewValueInBoth) {
    Edit();
    SetLine("40002", "d", "001");
    h.keys.Type(K::Down);
    SetLine("40001", "h", "003");
    h.keys.Type(K::Right, K::Right, "BEEF", K::Enter).Then([&] {
        EXPECT_EQ(Row(5, 18, 4), "BEEF");
        EXPECT_EQ(Row(4, 11, 5), "48879");
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Word(kHolding + 1), 0xBEEF);
}

TEST_F(TabedTest, KeysMoveAcrossLineAndCellEnds) {
    Edit();
    SetLine("40001", "d", "002");
    h.keys.Type(K::Down);
    SetLine("30001", "d", "003");
    // Right from line 1's last cell: cell 1 of line 2.  Left from there:
    // line 2's reference, then the last cell of line 1.
    h.keys.Type(K::Up, K::Right, K::Right, K::Right).Then([&] {
        EXPECT_EQ(Row(21, 26, 5), "30001");
        EXPECT_NE(Attr(5, 11), Attr(5, 18)); // cell 1 highlighted
    });
    h.keys.Type(K::Left).Then([&] { EXPECT_NE(Attr(5, 3), Attr(4, 3)); });
    h.keys.Type(K::Left).Then([&] { EXPECT_EQ(Row(21, 26, 5), "40002"); });
    // Down keeps the column within the next line's quantity.
    h.keys.Type(K::Down, K::Right).Then([&] { EXPECT_EQ(Row(21, 26, 5), "30003"); });
    h.keys.Type(K::Up).Then([&] { EXPECT_EQ(Row(21, 26, 5), "40002"); });
    // Up from line 1 wraps to line 15, Down from 15 to 1; Left from line 1's
    // reference goes to line 15.
    // (Column 2 is never highlighted: it shows the plain colours.)
    h.keys.Type(K::Up).Then([&] { EXPECT_NE(Attr(18, 3), Attr(18, 2)); });
    h.keys.Type(K::Down).Then([&] { EXPECT_EQ(Row(21, 26, 5), "40001"); });
    h.keys.Type(K::Left).Then([&] {
        EXPECT_NE(Attr(18, 3), Attr(18, 2));
        EXPECT_EQ(Attr(4, 3), Attr(4, 2));
    });
    // Right on an empty line goes on to cell 1 of the next.
    h.keys.Type(K::Right).Then([&] {
        EXPECT_NE(Attr(4, 11), Attr(4, 2));
        EXPECT_EQ(Row(21, 26, 5), "40001");
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, DelEmptiesALineAndInsOpensOne) {
    Edit();
    SetLine("40001", "d", "001");
    h.keys.Type(K::Down, K::Down);
    SetLine("40003", "d", "001");
    h.keys.Type(K::Down);
    SetLine("40004", "d", "001");
    // Ins on line 4: lines 3 and 4, below the empty line 2, move up by one
    // and line 4 is empty.
    h.keys.Type(K::Ins).Then([&] {
        EXPECT_EQ(Row(4, 3, 5), "40001");
        EXPECT_EQ(Row(5, 3, 5), "40003");
        EXPECT_EQ(Row(6, 3, 5), "40004");
        EXPECT_EQ(Row(7, 3, 5), "     ");
    });
    h.keys.Type(K::Up, K::Up, K::Up, K::Ins).Then([&] {
        EXPECT_EQ(Row(4, 3, 5), "40001"); // nothing empty above line 1
    });
    h.keys.Type(K::Del).Then([&] {
        EXPECT_EQ(Row(4, 3, 5), "     ");
        EXPECT_EQ(Row(5, 3, 5), "40003");
    });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, F9StoresTheTextOfAnAsciiLineInItsOwnRegistersOnly) {
    const Bytes before = Sta();
    Edit();
    SetLine("40006", "a", "003");
    h.keys.Type(K::F9).Then([&] { EXPECT_EQ(h.screen.CursorRow(), 24); });
    // The field is as wide as the line's registers: nothing can reach past
    // 40008, the last holding register.  An odd text ends in a zero byte and
    // leaves the registers after it alone.
    h.keys.Type("ABCDEFGH", K::Enter).Then([&] { EXPECT_EQ(Row(4, 11, 6), "ABCDEH"); });
    h.keys.Type(K::F9, K::End, "XYZ", K::Enter).Then([&] { EXPECT_EQ(Row(4, 11, 3), "XYZ"); });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Changed(before, Sta()),
              (std::vector<long>{kHolding + 5, kHolding + 6, kHolding + 7}));
    EXPECT_EQ(Word(kHolding + 5), 0x5859); // "XY"
    EXPECT_EQ(Word(kHolding + 6), 0x5A00); // "Z" and a zero byte
    EXPECT_EQ(Word(kHolding + 7), 0x4548); // "EH" from the first edit
}

TEST_F(TabedTest, F8ShowsTheMnemonicOfTheSelectedReference) {
    Edit();
    h.keys.Type(K::F8).Then([&] { EXPECT_EQ(Row(24, 3, 24), "NO REFERENCE NUMBER HERE"); });
    h.keys.Type(" ");
    SetLine("40002", "d", "001");
    h.keys.Type(K::F8).Then([&] { EXPECT_EQ(Row(24, 3, 8), "NO FILE "); });
    h.keys.Type(" ").Then([&] {
        mnemonic::Image img(mnemonic::Header{32, 32, 4, 8, 0});
        img.Find({mnemonic::Section::HoldingRegisters, 2})->SetName("SPEED");
        img.Find({mnemonic::Section::HoldingRegisters, 2})->SetComment("LINE SPEED");
        mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", img);
    });
    h.keys.Type(K::F8).Then(
        [&] { EXPECT_EQ(Row(24, 3, 36), "MNEMONIC= SPEED   COMMENT= LINE SPEE"); });
    h.keys.Type(" ", K::Down);
    SetLine("60001", "", "001");
    h.keys.Type(K::F8).Then([&] { EXPECT_EQ(Row(24, 3, 21), "REFERENCE NOT IN FILE"); });
    // A file shorter than its header promises.
    h.keys.Type(" ").Then([&] {
        const Bytes mne = h.files.ReadAll("PUMP.MNE");
        h.files.WriteAll("PUMP.MNE", Bytes(mne.begin(), mne.begin() + 53 * 70));
    });
    h.keys.Type(K::Up, K::F8).Then([&] { EXPECT_EQ(Row(24, 3, 21), "REFERENCE NOT IN FILE"); });
    h.keys.Type(" ", K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(TabedTest, ExtensionFilesAreChosenWithF7) {
    Edit();
    SetLine("60005", "d", "001");
    h.keys.Type(K::Right, "7", K::Enter);
    // 0, 11 and letters change nothing.
    for (const char *f : {"0", "11", "ab"})
        h.keys.Type(K::F7, f, K::Enter).Then([&] {
            EXPECT_EQ(Row(21, 2, 9), " 6XXXX= 1");
            EXPECT_EQ(Row(4, 3, 5), "60005");
        });
    h.keys.Type(K::F7, "10", K::Enter).Then([&] {
        EXPECT_EQ(Row(21, 2, 10), " 6XXXX= 10");
        EXPECT_EQ(Row(4, 3, 5), "     "); // the 6xxxx lines are emptied
    });
    h.keys.Type(K::Left, "68305", K::Enter).Then([&] {
        EXPECT_EQ(Row(20, 16, 14), "illegal value ");
    });
    h.keys.Type(K::Enter, "68304", K::Enter, K::Enter, K::Enter, K::Right, "9", K::Enter);
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    const Bytes ext = h.files.ReadAll("PUMP.EXT");
    ASSERT_EQ(ext.size(), 9831u * 20);
    EXPECT_EQ(ext[10], 0); // file 1, register 5: bytes 11-12 of record 1
    EXPECT_EQ(ext[11], 7);
    EXPECT_EQ(ext[9830 * 20 + 9], 9); // file 10, register 8304: record 9831, word 4
}

TEST_F(TabedTest, CreateWritesTheSizesAndZeroTables) {
    h.keys.Type(K::Right, K::Enter).Then([&] {
        EXPECT_EQ(Row(2, 1, 48), "0xxxx   1xxxx   3xxxx   4xxxx   Create  Previous");
        EXPECT_EQ(Row(7, 31, 14), "0X SIZE= 32   ");
        EXPECT_EQ(Row(10, 31, 14), "4X SIZE= 8    ");
    });
    h.keys.Type(K::Enter, "20", K::Enter).Then([&] { EXPECT_EQ(Row(7, 40, 5), "32   "); });
    h.keys.Type(K::Tab, K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(Row(8, 40, 5), "32   "); // an empty answer keeps the size
    });
    h.keys.Type("4", K::Enter, "20", K::Enter, "C", K::Enter);
    h.keys.Type("P", K::Enter).Then([&] {
        EXPECT_NE(Attr(1, 18), Attr(1, 1)); // the item chosen last stays selected
        EXPECT_EQ(Row(2, 1, 48), std::string(48, ' '));
        EXPECT_EQ(Row(7, 31, 8), "        ");
    });
    h.keys.Type(K::Esc);
    Run(Ends::MainMenu());
    // 4 + 3 x 2 + 3 x 2 + 4 + 20 + 2 x 1 + 2 words.
    const Bytes sta = Sta();
    ASSERT_EQ(sta.size(), 2u * (4 + 6 + 6 + 4 + 20 + 2 + 2));
    EXPECT_EQ(Word(1), 32);
    EXPECT_EQ(Word(2), 32);
    EXPECT_EQ(Word(3), 4);
    EXPECT_EQ(Word(4), 20);
    EXPECT_EQ(std::count(sta.begin() + 8, sta.end(), 0), static_cast<long>(sta.size() - 8));
}

TEST_F(TabedTest, ExportAndImportThroughTheBox) {
    // Coil 2 on and disabled.
    Bytes sta = Sta();
    sta[2 * 4] = 0x00;
    sta[2 * 4 + 1] = 0x40;
    sta[2 * 20] = 0x00;
    sta[2 * 20 + 1] = 0x40;
    h.files.WriteAll("PUMP.STA", sta);
    h.keys.Type(K::Right, K::Right, K::Enter).Then([&] {
        EXPECT_EQ(Row(7, 23, 35), "TEXT FILE NAME=            PUMP.RTX");
        EXPECT_EQ(Row(8, 23, 15), "FROM REF= 00001");
        EXPECT_EQ(Row(9, 23, 13), "TO REF= 00001");
        EXPECT_EQ(Row(10, 23, 7), "EXPORT ");
        EXPECT_EQ(Row(11, 23, 7), "IMPORT ");
    });
    h.keys.Type(K::Enter, K::Enter, "00003", K::Enter, K::Enter);
    h.keys.Type(K::Down, K::Enter).Then([&] { EXPECT_EQ(Row(12, 23, 13), "IMPORTED 3  S"); });
    // Mismatched kinds are refused.
    h.keys.Type(K::Up, K::Up, "40001", K::Down).Then([&] { EXPECT_EQ(Row(10, 23, 7), "EXPORT "); });
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Row(12, 23, 14), "illegal value "); });
    // End clears the name: an empty name exports nothing.
    h.keys.Type(K::Up, K::Up, K::Up, K::End, K::Up, K::Up, K::Up, "00003", K::Down, K::Enter)
        .Then([&] {
            EXPECT_EQ(Row(7, 39, 19), std::string(19, ' '));
            EXPECT_EQ(Row(12, 23, 14), "illegal value ");
        });
    h.keys.Type(K::Esc).Then([&] { EXPECT_EQ(Row(7, 23, 5), "     "); });
    h.keys.Type(K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.ReadLines("PUMP.RTX"),
              (std::vector<std::string>{"00001, 00", "00002, 11", "00003, 00"}));
    EXPECT_EQ(Sta(), sta);
}

// The text file name of the box refuses names that cannot be used, at Export
// and at Import, and says in the box why; a directory that is not there and a
// read-only state file are messages too, and the file stays as it was.
TEST_F(TabedTest, NamesAndFilesThatCannotBeUsedAreMessages) {
    const Bytes sta = Sta();
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e.RTX", "Invalid File Name"},
        {"..\\OUT.RTX", "Outside Project Directory"},
        {"/tmp/OUT.RTX", "Outside Project Directory"},
    };
    h.keys.Type(K::Right, K::Right, K::Enter);
    for (const auto &[name, message] : bad) {
        h.keys.Type(K::End, name, K::Down, K::Down, K::Down, K::Enter)
            .Then([&, name = name, message = message] {
                EXPECT_EQ(Row(12, 23, 25), plat::Fit(message, 25)) << name;
            });
        h.keys.Type(K::Down, K::Enter).Then([&, name = name, message = message] {
            EXPECT_EQ(Row(12, 23, 25), plat::Fit(message, 25)) << name;
        });
        h.keys.Type(K::Down);
    }
    // The same directory to import from: said as the export says it; a file
    // that is not there in a directory that is keeps the box's own word.
    h.keys.Type(K::End, "NODIR\\OUT.RTX", K::Down, K::Down, K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Row(12, 23, 29), "Path Not Found: NODIR\\OUT.RTX");
    });
    h.keys.Type(K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Row(12, 23, 29), "Path Not Found: NODIR\\OUT.RTX");
    });
    h.keys.Type(K::Down, K::End, "NONE.RTX", K::Down, K::Down, K::Down, K::Down, K::Enter)
        .Then([&] {
            EXPECT_EQ(Row(12, 23, 29), plat::Fit("NO TEXT FILE", 29));
            ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.STA").c_str(), 0444), 0);
        });
    // Create over the read-only file: said in the box.
    h.keys.Type(K::Esc, K::Left, K::Enter, "C", K::Enter).Then([&] {
        EXPECT_EQ(Row(12, 23, 27), "File is read-only: PUMP.STA");
    });
    // A value typed into it: said on the message row, the cell stays.
    h.keys.Type("P", K::Enter, K::Left, K::Enter);
    SetLine("40001", "d", "001");
    h.keys.Type(K::Right, "5", K::Enter).Then([&] {
        EXPECT_EQ(Row(2, 5, 27), "File is read-only: PUMP.STA");
    });
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Row(21, 26, 5), "40001"); });
    h.keys.Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Sta(), sta);
    EXPECT_FALSE(h.files.Exists("OUT.RTX"));
}

} // namespace
} // namespace tabed
