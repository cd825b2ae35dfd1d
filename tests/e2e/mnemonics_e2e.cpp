// Mnemonics across two programs in a real terminal: SYMBOLS names coil 00001
// PUMP1 and builds the index; in LADEDIT a contact given only the mnemonic
// PUMP1 gets its reference 00001 from the index (Spec, Mnemonic-Refer), and
// the search finds it.
//
// The road in LADEDIT: typing a mnemonic at "Reference: " stores it on the
// contact and asks for the reference; Enter there leaves the contact without
// one ("?????").  The entry never looks in the index: Spec, Mnemonic-Refer
// is what fills in 00001 for every node of the network whose mnemonic the
// index knows.
#include <gtest/gtest.h>

#include "symbols_keys.h"
#include "tmux_session.h"

namespace {

void NamePump1AndIndex(e2e::TmuxSession &t) {
    t.Start("SYMBOLS");
    ASSERT_TRUE(t.WaitFor("Mnemonic Editor Program")) << t.Capture();
    t.Type("c");
    ASSERT_TRUE(t.WaitFor("Create File")) << t.Capture();
    for (const char *count : {"16", "16", "4", "8", "2"}) {
        t.Keys({"Down"});
        t.Type(count);
        t.Keys({"Enter"});
    }
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Task Completed")) << t.Capture();
    t.Keys({"Enter"});
    e2e::NameCoil1Pump1(t);
    if (testing::Test::HasFatalFailure()) return;
    t.Type("i");
    ASSERT_TRUE(t.WaitFor("Creating Index")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Task Completed")) << t.Capture();
    t.Keys({"Enter"});
    t.Type("r");
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
}

TEST(MnemonicsE2e, MnemonicFromSymbolsGivesTheReferenceInTheLadderEditor) {
    e2e::TmuxSession symbols;
    symbols.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    symbols.WriteDefaultColours();
    symbols.CopyHelpFiles();
    // The environment: model class 1, 8192 coils and inputs, 256 and 9990
    // registers, no functions; a program of one empty network.
    symbols.WriteFile("PUMP.EVN", " 1 \r\n 8192 \r\n 8192 \r\n 256 \r\n 9990 \r\n 0 \r\n");
    symbols.WriteFile("PUMP", std::string("\x04\x00\x00     ", 8));
    NamePump1AndIndex(symbols);
    ASSERT_TRUE(symbols.Exists("PUMP.INX"));

    e2e::TmuxSession t(symbols.Dir());
    t.Start("LADEDIT");
    ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
    t.Keys({"f", "r", "Enter"}); // Func, Relays, normally open contact
    ASSERT_TRUE(t.WaitFor("Reference:")) << t.Capture();
    t.Type("PUMP1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Mnemonic: PUMP1")) << t.Capture();
    t.Keys({"Enter"}); // no reference typed
    ASSERT_TRUE(t.WaitGone("Mnemonic: PUMP1", 2)) << t.Capture();
    EXPECT_NE(t.Row(5).find("?????"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(6).find("PUMP1"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor(" Relays  Tr/Ctr")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor(" Edit    Spec")) << t.Capture();
    t.Keys({"s"});
    ASSERT_TRUE(t.WaitFor("Mnemonic-Refer")) << t.Capture();
    t.Keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("00001")) << t.Capture();
    EXPECT_NE(t.Row(5).find("00001  "), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(6).find("PUMP1  "), std::string::npos) << t.Capture();

    // PgUp writes the network; Lib, Search finds the contact on 00001.
    t.Keys({"PPage"});
    ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();
    // SON, the column record and the contact: code 8, coil index 0, PUMP1.
    const std::string program = t.ReadFile("PUMP");
    ASSERT_GE(program.size(), 24u);
    EXPECT_EQ(program.substr(16, 8), std::string("\x08\x00\x00PUMP1", 8));
    t.Keys({"l"});
    ASSERT_TRUE(t.WaitFor("Search")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("CURRENT FILE= PUMP")) << t.Capture();
    t.Type("R");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER NEW REFERENCE?")) << t.Capture();
    t.Type("00001");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("REFERENCE= 00001")) << t.Capture();
    t.Type("A");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NO MORE")) << t.Capture();
    EXPECT_NE(t.Row(8).find("    1- 1-1   -] [-"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(20).find("REF= 00001"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor(" Edit    Spec")) << t.Capture();
    EXPECT_NE(t.Row(5).find("00001"), std::string::npos) << t.Capture();
}

} // namespace
