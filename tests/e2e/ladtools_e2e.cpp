// LADTOOLS in a real terminal: Check with a list file, started from the
// main menu and ending there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tmux_session.h"

namespace {

// An 8-byte program record: code, value low byte first, the mnemonic.
std::string Record(int code, int value, std::string_view mnemonic = "") {
    std::string r(8, ' ');
    r[0] = static_cast<char>(code);
    r[1] = static_cast<char>(value & 0xFF);
    r[2] = static_cast<char>((value >> 8) & 0xFF);
    r.replace(3, mnemonic.size(), mnemonic);
    return r;
}

// A 7-byte index record: the name, the mnemonic file record low byte first.
std::string IndexRecord(std::string_view name, int record) {
    std::string r(name);
    r.resize(5, ' ');
    r += static_cast<char>(record & 0xFF);
    r += static_cast<char>(record >> 8);
    return r;
}

// Types a bar's letters and Enter, then waits for the text.
void Choose(e2e::TmuxSession &t, std::string_view letters, std::string_view shows) {
    t.Type(letters);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor(shows)) << t.Capture();
}
// Text typed at a prompt or in a field, Enter, then waits for the text.
void Answer(e2e::TmuxSession &t, std::string_view text, std::string_view shows) {
    t.Type(text);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor(shows)) << t.Capture();
}
// Esc on a utility's bar (its first items' text given), back on the main bar.
void BackToMainBar(e2e::TmuxSession &t, std::string_view bar) {
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone(bar, 2)) << t.Capture();
}

// A project PUMP with C = I = 256, R = 16, H = 2048 and no functions, the
// help and colour files, and the given program.
void PumpProject(e2e::TmuxSession &t, const std::string &program) {
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteFile("PUMP.EVN", " 0 \r\n 256 \r\n 256 \r\n 16 \r\n 2048 \r\n 0 \r\n");
    t.WriteFile("PUMP", program);
}

// From the main menu's list of programs to LADTOOLS, the fifth.
void StartFromMainMenu(e2e::TmuxSession &t) {
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("╡ Ladder Utilities ╞")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "LADTOOLS");
}

void CheckTo(e2e::TmuxSession &t, std::string_view list) {
    Choose(t, "", "Source    List      From Net"); // Check
    Choose(t, "L", "LIST  =");
    Answer(t, list, "LIST DEVICE= " + std::string(list));
    Choose(t, "P", "CHECK COMPLETED");
}

// Esc on a utility's bar (its first items' text given), Esc on the main bar.
void LeaveToMainMenu(e2e::TmuxSession &t, std::string_view bar = "Source    List      From Net") {
    BackToMainBar(t, bar);
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

TEST(LadtoolsE2e, CheckListsTheErrorsOfAProgram) {
    e2e::TmuxSession t;
    // Network 1: a contact of 600 (beyond the inputs) and a coil of 5;
    // network 2: the coil of 5 again and a timer with a preset of 0.
    PumpProject(t, Record(4, 0) + Record(0, 1) + Record(8, 600) + Record(0, 1) + Record(12, 5) +
                       Record(4, 0) + Record(0, 3) + Record(12, 5) + Record(0, 3) + Record(17, 0) +
                       Record(21, 48) + Record(5, 0));
    StartFromMainMenu(t);
    CheckTo(t, "CHECK.LST");
    EXPECT_EQ(t.ReadFile("CHECK.LST"),
              "\f\r\n"
              "         NETWORK  COL     R  MESSAGE\r\n"
              "         0001     01     1  REFERENCE TOO BIG              \r\n"
              "         0002     01     1  WARNING MULTIPLE COIL USE   \r\n"
              "         0002     02     1  UNPROGRAMMED REGISTER REFERENCE\r\n");
    EXPECT_EQ(t.ReadFile("VKT7.CFG"), "PUMP\r\nLIB\r\n");
    LeaveToMainMenu(t);
}

TEST(LadtoolsE2e, ConvertToNewSizesThenReferencesFromMnemonics) {
    e2e::TmuxSession t;
    // Input 10045 (300) and coil 1 named pump; a timer on 40001 (48) with
    // preset 30001 (32).
    PumpProject(t, Record(4, 0) + Record(0, 1) + Record(8, 300) + Record(0, 1) +
                       Record(12, 0, "pump") + Record(4, 0) + Record(0, 3) + Record(17, 32) +
                       Record(21, 48));
    // The index of a mnemonic file of 16 coils, 16 inputs, 4 and 4 registers
    // naming coil 3 PUMP (record 4).
    t.WriteFile("PUMP.INX", IndexRecord("!!!!0", 16) + IndexRecord("!!!!1", 16) +
                                IndexRecord("!!!!3", 4) + IndexRecord("!!!!4", 4) +
                                IndexRecord("PUMP", 4));
    StartFromMainMenu(t);

    // Convert: 512 coils move inputs by 256 and registers by 16.
    Choose(t, "C", "Source    Output    List      From Net");
    Choose(t, "O", "OUTPUT FILE");
    Answer(t, "NEW", "OUTPUT FILE= NEW");
    Choose(t, "S", "0XXXX     1XXXX     3XXXX");
    Choose(t, "", "ENTER 0XXXX=");
    Answer(t, "512", " 512");
    Choose(t, "P", "CONVERSION COMPLETED");
    EXPECT_EQ(t.ReadFile("NEW"), Record(4, 0) + Record(0, 1) + Record(8, 556) + Record(0, 1) +
                                     Record(12, 0, "pump") + Record(4, 0) + Record(0, 3) +
                                     Record(17, 48) + Record(21, 64));
    EXPECT_EQ(t.ReadFile("NEW.EVN"), " 0 \r\n 512 \r\n 256 \r\n 16 \r\n 2048 \r\n 0 \r\n");
    BackToMainBar(t, "Source    Output    List");

    // Mnem-Ref: pump becomes coil 3.
    Choose(t, "MM", "Source   List     From     To       Output   Index");
    Choose(t, "O", "OUTPUT=");
    Answer(t, "MREF", "OUTPUT FILE= MREF");
    Choose(t, "P", "OPERATION COMPLETED");
    EXPECT_EQ(t.ReadFile("MREF"), Record(4, 0) + Record(0, 1) + Record(8, 300) + Record(0, 1) +
                                      Record(12, 2, "pump") + Record(4, 0) + Record(0, 3) +
                                      Record(17, 32) + Record(21, 48));
    EXPECT_EQ(t.ReadFile("MREF.EVN"), "0 \r\n256 \r\n256 \r\n16 \r\n2048 \r\n0 \r\n");
    LeaveToMainMenu(t, "Source   List     From     To");
}

std::string Net(int n) {
    return Record(4, 0) + Record(0, 1) + Record(8, n);
}

TEST(LadtoolsE2e, SegmentsMergeCutAndRange) {
    e2e::TmuxSession t;
    const std::string mark = Record(5, 1), fill = Record(5, 0);
    PumpProject(t, Net(1) + mark + Net(2) + mark + Net(3) + fill + fill);
    StartFromMainMenu(t);

    // Clean: the map of the marks, then a copy without them.
    Choose(t, "CC", "Source    Output    Remove    Insert");
    Choose(t, "M", "utility done");
    EXPECT_NE(t.Row(21).find("    1    2"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(22).find("EOL    3"), std::string::npos) << t.Capture();
    Choose(t, "O", "OUTPUT");
    Answer(t, "CLEAN", "OUTPUT FILE=  CLEAN");
    Choose(t, "R", "REMOVE EOS FROM FILE=  YES");
    Choose(t, "P", "CLEAN COMPLETED");
    EXPECT_EQ(t.ReadFile("CLEAN"), Net(1) + Net(2) + Net(3));
    EXPECT_EQ(t.ReadFile("CLEAN.EVN"), "0 \r\n256 \r\n256 \r\n16 \r\n2048 \r\n0 \r\n");
    BackToMainBar(t, "Source    Output    Remove");

    // Cutter: networks 2 and 3 with the mark between them.
    Choose(t, "C", "Source   Output   Append   From");
    Choose(t, "O", "Source   Output");
    Answer(t, "CUT", "1  CUT");
    Choose(t, "", "FROM NET=");
    Answer(t, "2", "   2");
    Choose(t, "", "LAST NET=");
    Answer(t, "3", "   3");
    Choose(t, "P", "OPERATION COMPLETED");
    EXPECT_EQ(t.ReadFile("CUT"), Net(2) + mark + Net(3));
    BackToMainBar(t, "Source   Output   Append");

    // Merge: the cleaned program, then the cut (the output, shared with
    // Clean, is named first: a slot may not be the output).
    Choose(t, "M", "SOURCE FILES");
    Choose(t, "O", "OUTPUT FILE=");
    Answer(t, "MERGED", "OUTPUT FILE= MERGED");
    Choose(t, "S", "MERGE  1");
    Answer(t, "CLEAN", "MERGE  1  CLEAN");
    Choose(t, "", "MERGE  2");
    Answer(t, "CUT", "MERGE  2  CUT");
    Choose(t, "P", "MERGE COMPLETED");
    EXPECT_EQ(t.ReadFile("MERGED"), Net(1) + Net(2) + Net(3) + Net(2) + mark + Net(3));
    BackToMainBar(t, "Source    Output    Append");

    // Ranger: coils and contacts 00001-00002 (values 0-1) move by 10.
    Choose(t, "RR", "FROM      TO   OFFSET");
    Choose(t, "O", "Enter Output");
    Answer(t, "RANGED", "OUTPUT= RANGED");
    Choose(t, "", "Enter From Reference");
    Answer(t, "00001", "00001");
    Choose(t, "", "Enter To Reference");
    Answer(t, "2", "00002");
    Choose(t, "", "Enter Offset");
    Answer(t, "10", "   10");
    Choose(t, "P", "Operation Complete");
    EXPECT_EQ(t.ReadFile("RANGED"), Net(11) + mark + Net(2) + mark + Net(3) + fill + fill);
    LeaveToMainMenu(t, "Source   Output   From");
}

TEST(LadtoolsE2e, TheDemoProgramChecksWithoutAnError) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    const std::string tools = e2e::TmuxSession::BinDir() + "/../tools/";
    for (const char *tool : {"mkdemo_cfgedit", "mkdemo_ksim", "mkdemo_settings", "mkdemo_ladder"}) {
        const std::string command = e2e::ShellQuote(tools + tool) + " " + e2e::ShellQuote(t.Dir());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    StartFromMainMenu(t);
    CheckTo(t, "DEMO.LST");
    EXPECT_TRUE(t.Exists("DEMO.LST"));
    EXPECT_EQ(t.ReadFile("DEMO.LST"), "");
    LeaveToMainMenu(t);
}

} // namespace
