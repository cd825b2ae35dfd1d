// LADEDIT's library in a real terminal: the library's environment refused
// while it is missing or of other sizes, a network stored in the library,
// the library network read back with F2 and inserted into the program, a
// block of the program copied before its first network, and both files'
// records afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "ladedit_keys.h"
#include "tmux_session.h"

namespace {

using e2e::DrawnInNetwork;
using e2e::PlaceContact;

constexpr const char *kEnvironment = " 1 \r\n 8192 \r\n 8192 \r\n 256 \r\n 9990 \r\n 0 \r\n";

bool Shows(const e2e::TmuxSession &t, int row, const std::string &text) {
    return t.Row(row).find(text) != std::string::npos;
}

// From the element bar back to the top bar.
void ToTopBar(e2e::TmuxSession &t) {
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor(" Relays  Tr/Ctr")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor(" Edit    Spec    Work")) << t.Capture();
}

// The values of the contacts (code 8) of a program file, in file order.
std::vector<int> Contacts(const std::string &bytes) {
    std::vector<int> out;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8)
        if (static_cast<uint8_t>(bytes[i]) == 8)
            out.push_back(static_cast<uint8_t>(bytes[i + 1]) | static_cast<uint8_t>(bytes[i + 2])
                                                                   << 8);
    return out;
}

TEST(LadeditLibraryE2e, StoreInTheLibraryInsertFromItAndCopyABlock) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nPUMPLIB\r\n");
    t.WriteFile("PUMP.EVN", kEnvironment);
    t.WriteDefaultColours();
    t.CopyHelpFiles();
    t.Start("LADEDIT");
    ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();

    // Program networks 1 (10001 AAAAA) and 2 (10002 BBBBB).
    t.Keys({"f", "r"});
    ASSERT_TRUE(t.WaitFor("─┤/├─")) << t.Capture();
    PlaceContact(t, "10001", "AAAAA");
    t.Keys({"F3"});
    ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
    t.Keys({"F3"});
    ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
    PlaceContact(t, "10002", "BBBBB");
    t.Keys({"PPage"});
    ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();

    // A new buffer (Spec, Clear) with 10003 CCCCC, not written to the program.
    ToTopBar(t);
    t.Keys({"s", "Enter"});
    ASSERT_TRUE(t.WaitFor("CLEAR NETWORK")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("BBBBB")) << t.Capture();
    t.Keys({"f", "r"});
    ASSERT_TRUE(t.WaitFor("─┤/├─")) << t.Capture();
    PlaceContact(t, "10003", "CCCCC");
    ToTopBar(t);

    // Lib, Insert net: refused while the library has no environment, then
    // while it has other sizes, and taken once they agree.
    t.Keys({"l", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Library File Missing")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Library File Missing")) << t.Capture();
    EXPECT_FALSE(t.Exists("PUMPLIB"));
    t.WriteFile("PUMPLIB.evn", " 1 \r\n 8192 \r\n 8192 \r\n 512 \r\n 9990 \r\n 0 \r\n");
    t.Keys({"l", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("lib file evn<>")) << t.Capture();
    EXPECT_TRUE(Shows(t, 2, "    cr to cont")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("lib file evn<>")) << t.Capture();
    EXPECT_FALSE(t.Exists("PUMPLIB"));
    t.WriteFile("PUMPLIB.evn", kEnvironment);
    t.Keys({"l", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Insert Lib Net")) << t.Capture();
    t.Keys({"IC"}); // Ins: the next number, 1
    ASSERT_TRUE(t.WaitFor("Lib Net #    1")) << t.Capture();
    EXPECT_TRUE(Shows(t, 25, "Library File: PUMPLIB")) << t.Capture();

    // F2 reads library network 1 into the buffer; Work, Insert net puts it
    // into the program as network 3.
    t.Keys({"F2"});
    ASSERT_TRUE(t.WaitFor("Read Net Library")) << t.Capture();
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CCCCC")) << t.Capture();
    EXPECT_TRUE(Shows(t, 25, "Lib Net #    1")) << t.Capture();
    t.Keys({"w", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Insert Network")) << t.Capture();
    t.Type("3");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Net #    3")) << t.Capture();
    EXPECT_TRUE(Shows(t, 25, "File: PUMP ")) << t.Capture();

    // Block Move: network 2 copied before network 1 (the
    // block may not hold the last network, so this needs three).
    t.Keys({"s", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Block Move")) << t.Capture();
    for (const char *n : {"2", "1", "1"}) {
        t.Type(n);
        t.Keys({"Enter"});
    }
    ASSERT_TRUE(t.WaitGone("Block Move")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("BBBBB")) << t.Capture();
    EXPECT_TRUE(Shows(t, 25, "Net #    1")) << t.Capture();
    EXPECT_TRUE(Shows(t, 25, "File: PUMP ")) << t.Capture();

    // Paging on shows the network the copy went before.
    t.Keys({"PPage"});
    ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
    EXPECT_TRUE(Shows(t, 6, "AAAAA")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Exiting Editor Are Changes Saved?")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();

    // Inputs 10001-10003 are 8192-8194: the program holds B, A, B, C and the
    // library C.
    EXPECT_EQ(Contacts(t.ReadFile("PUMP")), (std::vector<int>{8193, 8192, 8193, 8194}));
    EXPECT_EQ(Contacts(t.ReadFile("PUMPLIB")), (std::vector<int>{8194}));
}

} // namespace
