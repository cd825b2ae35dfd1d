// LADEDIT in a real terminal: networks written with F3 and PgUp, one deleted,
// the rest paged through, and found as written after a new start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "ladedit_keys.h"
#include "tests/support/scratch_dir.h"
#include "tmux_session.h"

namespace {

using e2e::DrawnInNetwork;
using e2e::PlaceContact;

namespace fs = std::filesystem;

void LayOutProject(const e2e::TmuxSession &t) {
    t.WriteFile("VKT7.CFG", "PUMP\r\nPUMPLIB\r\n");
    t.WriteFile("PUMP.EVN", " 1 \r\n 8192 \r\n 8192 \r\n 256 \r\n 9990 \r\n 0 \r\n");
    t.WriteDefaultColours();
    t.CopyHelpFiles();
}

bool Shows(const e2e::TmuxSession &t, int row, const std::string &text) {
    return t.Row(row).find(text) != std::string::npos;
}

TEST(LadeditNetworksE2e, WriteThreeDeleteOnePageAndFindThemAgain) {
    const testsupport::ScratchDir scratch("ladedit-networks");
    const fs::path dir = scratch.path;
    {
        e2e::TmuxSession t(dir.string());
        LayOutProject(t);
        t.Start("LADEDIT");
        ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture(); // no program file yet
        t.Keys({"f", "r"});
        ASSERT_TRUE(t.WaitFor("─┤/├─")) << t.Capture();
        PlaceContact(t, "10001", "FIRST");
        t.Keys({"F3"}); // the buffer becomes network 1
        ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
        t.Keys({"F3"}); // written back, and an empty network 2
        ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
        EXPECT_FALSE(Shows(t, 6, "FIRST")) << t.Capture();
        PlaceContact(t, "10002", "MIDDL");
        t.Keys({"F3"});
        ASSERT_TRUE(t.WaitFor("Net #    3")) << t.Capture();
        PlaceContact(t, "10003", "LAST ");
        t.Keys({"PPage"}); // written back; there is no network 4
        ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();
        EXPECT_TRUE(Shows(t, 25, "Net #    3")) << t.Capture();

        // Back to the top bar, one Esc at a time, then Work, Delete net.
        t.Keys({"Escape"});
        ASSERT_TRUE(t.WaitFor(" Relays  Tr/Ctr")) << t.Capture();
        t.Keys({"Escape"});
        ASSERT_TRUE(t.WaitFor(" Edit    Spec    Work")) << t.Capture();
        t.Keys({"w", "Down", "Down", "Enter"});
        ASSERT_TRUE(t.WaitFor("Delete Network")) << t.Capture();
        EXPECT_TRUE(Shows(t, 11, "[R]ange    [A]ll")) << t.Capture();
        t.Type("2");
        t.Keys({"Enter"});
        ASSERT_TRUE(t.WaitFor("Net #    0")) << t.Capture();
        EXPECT_FALSE(t.Capture().find("Delete Network") != std::string::npos) << t.Capture();

        t.Keys({"PPage"});
        ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
        EXPECT_TRUE(Shows(t, 5, "10001")) << t.Capture();
        EXPECT_TRUE(Shows(t, 6, "FIRST")) << t.Capture();
        t.Keys({"PPage"});
        ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
        EXPECT_TRUE(Shows(t, 5, "10003")) << t.Capture();
        EXPECT_TRUE(Shows(t, 6, "LAST")) << t.Capture();
        t.Keys({"PPage"});
        ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();
        t.Keys({"Escape"});
        ASSERT_TRUE(t.WaitFor("Exiting Editor Are Changes Saved?")) << t.Capture();
        t.Keys({"Enter"});
        ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
        EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    }
    {
        e2e::TmuxSession t(dir.string());
        t.Start("LADEDIT");
        ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
        EXPECT_TRUE(Shows(t, 5, "10001")) << t.Capture();
        EXPECT_TRUE(Shows(t, 6, "FIRST")) << t.Capture();
        t.Keys({"F1"});
        ASSERT_TRUE(t.WaitFor("Read Network")) << t.Capture();
        t.Keys({"M-h"}); // the help of the box
        ASSERT_TRUE(t.WaitFor("READ NET (F1)")) << t.Capture();
        t.Keys({"Escape"});
        for (int i = 0; i < 100 && t.Capture().find("READ NET (F1)") != std::string::npos; ++i)
            ::usleep(20000);
        ASSERT_TRUE(t.WaitFor("[PgUp] -       2")) << t.Capture();
        t.Keys({"PPage"}); // the next number, 2
        ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
        EXPECT_TRUE(Shows(t, 5, "10003")) << t.Capture();
        EXPECT_FALSE(t.Capture().find("MIDDL") != std::string::npos) << t.Capture();
        t.Keys({"PPage"});
        ASSERT_TRUE(t.WaitFor("End-of-File")) << t.Capture();
        EXPECT_TRUE(Shows(t, 25, "Net #    2")) << t.Capture();
    }
    // Two networks of SON, column, contact: 6 records, and no fill after the
    // delete's move but the three records network 2 left.
    EXPECT_EQ(fs::file_size(dir / "PUMP"), 9u * 8u);
}

} // namespace
