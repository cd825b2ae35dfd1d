// MSGEDIT in a real terminal: a message created in the text syntax, written,
// read back, played back on the screen and exported, then back to the main
// menu; the message file and the text file checked byte for byte.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace {

TEST(MsgeditE2e, CreateWriteReadPlayAndExport) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteDefaultColours();
    t.CopyHelpFiles();
    t.Start("MSGEDIT");
    ASSERT_TRUE(t.WaitFor("Ascii Editor")) << t.Capture();
    EXPECT_NE(t.Row(25).find("File: PUMP.ASC"), std::string::npos) << t.Capture();

    // Edit, Create, the text, Enter: the normalised text and its counts.
    t.Type("e");
    ASSERT_TRUE(t.WaitFor("Pback")) << t.Capture();
    t.Type("c");
    t.Type("'PRESS', 3X,2I4,/,[0D],");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Length:     11  Data Words Req:     2")) << t.Capture();
    EXPECT_NE(t.Row(5).find("'PRESS',3X,2I4,/,[0D],"), std::string::npos) << t.Capture();

    // Write it as message 12.
    t.Type("w");
    ASSERT_TRUE(t.WaitFor("Write Message #")) << t.Capture();
    t.Type("12");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Message:    12")) << t.Capture();

    // Create empties the text (Enter translates the empty text); Read
    // brings message 12 back.
    t.Type("c");
    ASSERT_TRUE(t.WaitGone("'PRESS'", 5)) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Message:     0  Length:      3")) << t.Capture();
    t.Type("r");
    ASSERT_TRUE(t.WaitFor("Read Message #")) << t.Capture();
    t.Type("12");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("'PRESS',3X,2I4,/,[0D],")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("Message:    12  Length:     11")) << t.Capture();

    // Play back on the screen; a key returns to the editor.
    t.Type("p");
    ASSERT_TRUE(t.WaitFor("Device")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("PRESS   IIIIIIII")) << t.Capture();
    t.Type("x");
    ASSERT_TRUE(t.WaitFor("Ascii Editor")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("'PRESS',3X,2I4,/,[0D],")) << t.Capture();

    // Back to the main menu, Spec, Export into MSG.TXT.
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Return")) << t.Capture();
    t.Type("s");
    ASSERT_TRUE(t.WaitFor("Export")) << t.Capture();
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Import Operation")) << t.Capture();
    t.Keys({"Enter"});
    t.Type("MSG.TXT");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Export operation completed")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Export operation completed")) << t.Capture();

    t.Type("r");
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");

    const std::string asc = t.ReadFile("PUMP.ASC");
    EXPECT_EQ(asc, std::string("\x80\x0B\x00\x0C\x00\x02"
                               "\x02\x05PRES"
                               "S\x00"
                               "\x03\x03\x0B\x02\x06\x02\x01\x0D",
                               22));
    EXPECT_EQ(t.ReadFile("MSG.TXT"), " 12 \r\n'PRESS',3X,2I4,/,[0D],\r\n");
}

} // namespace
