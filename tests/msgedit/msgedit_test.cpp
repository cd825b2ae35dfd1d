// MSGEDIT run headless: its menus, the editor, and the bytes it leaves in the
// message file.
#include "msgedit/msgedit.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "common/help_files.h"
#include "message/words.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "platform/text.h"

namespace msgedit {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using message::Bytes;
using message::ToBytes;
using message::Words;
using plat::test::Ends;

// 'AB',2I4,/, as message n.
Words Ab(int n) {
    // The first word is 0x8000 plus the length of the message in words, here 7. The message number
    // follows, then the number of data words it needs, here 2. The status row shows the same 7 and
    // 2 after translation.
    return {0x8007, static_cast<uint16_t>(n), 2, 0x0202, 0x4142, 0x0B02, 0x0602};
}
// A message of 4 words that needs no data words, used where only number and place matter.
Words X(int n) {
    return {0x8004, static_cast<uint16_t>(n), 0, 0x0300};
}
Bytes File(std::initializer_list<Words> messages, int freeRecords = 0) {
    Words all;
    for (const Words &m : messages)
        all.insert(all.end(), m.begin(), m.end());
    // The free space is counted in 16-bit words, not in messages: deleting one X message of 4
    // words raises it by 4. All of it is zero.
    all.resize(all.size() + freeRecords, 0);
    return ToBytes(all);
}

class MsgeditTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    // Both files must exist before the program starts, since without either one it ends in an
    // error box. PUMP, the first line of VKT7.CFG, gives the message file its name, PUMP.ASC.
    MsgeditTest() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    }

    // Runs to the end, which must be back in the main menu program.
    void RunToMainMenu(plat::test::Where where = plat::test::Where::Here()) {
        // Type and Then only queue keys and checks, which are worked off here in the order they
        // were queued. Anything in a test body outside Then therefore happens before the first key
        // or after the program has ended.
        h.Run(RunMsgedit, Ends::MainMenu(), where);
    }
    std::string Row(int row, int col, int n) { return h.screen.Text(row, col, n); }
    // Notices and errors appear in row 2 from column 5. They stay until Enter, so a test has to
    // type Enter before its next command.
    std::string Message(int n) { return Row(2, 5, n); }
    Bytes Asc() { return h.files.ReadAll("PUMP.ASC"); }
    void Put(const Bytes &bytes) { h.files.WriteAll("PUMP.ASC", bytes); }
    // From the main menu: the message menu, Create, the text, Enter.
    void CreateMessage(std::string_view text) { h.keys.Type("E", "C", text, K::Enter); }
    // The message menu's Write of message n.
    void WriteMessage(int n) { h.keys.Type("W", std::to_string(n), K::Enter); }
};

TEST_F(MsgeditTest, FrameMenusAndTheWayBack) {
    h.keys.Then([&] {
        EXPECT_EQ(Row(1, 1, 31), " Edit    Clean   Spec    Return");
        EXPECT_EQ(Row(3, 30, 16), "╡ Ascii Editor ╞"_cp);
        EXPECT_EQ(Row(25, 2, 76),
                  "  File: PUMP.ASC       Message:     0  Length:      0  Data Words Req:     0");
    });
    h.keys.Type("E").Then(
        [&] { EXPECT_EQ(Row(1, 1, 53), " Read    Write   Create  Edit    Pback   Delete  Prev"); });
    // Prev shares its letter with Pback: Esc is the way back.
    h.keys.Type("P").Then([&] { EXPECT_EQ(Row(4, 33, 9), "│ Screen "_cp); });
    // The first Esc closes the Pback list, the second leaves the message menu.
    h.keys.Type(K::Esc, K::Esc).Then([&] { EXPECT_EQ(Row(1, 1, 7), " Edit  "); });
    h.keys.Type("S").Then([&] {
        EXPECT_EQ(Row(4, 17, 9), "│ Import "_cp);
        EXPECT_EQ(Row(5, 17, 9), "│ Export "_cp);
    });
    h.keys.Type(K::Esc, "R");
    RunToMainMenu();
    // The fixture wrote two lines; the program leaves the file with 13.
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 13u);

    plat::test::Harness again;
    again.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    again.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    // Esc on the main bar leaves the program just as Return does.
    again.keys.Type(K::Esc);
    again.Run(RunMsgedit, Ends::MainMenu());
}

TEST_F(MsgeditTest, MissingSettingsFilesEndInTheMainMenu) {
    // The fixture's harness already holds both files, so each case sets up one of its own with
    // only one of them.
    plat::test::Harness noColours;
    noColours.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    noColours.keys.Then([&] {
        EXPECT_EQ(noColours.screen.Text(23, 10, 42), "Color Configuration File Missing: VKT7.INI");
    });
    noColours.keys.Type(K::Enter);
    noColours.Run(RunMsgedit, Ends::MainMenu());

    plat::test::Harness noSettings;
    noSettings.files.WriteLines("VKT7.INI",
                                common::FormatColourTable(common::DefaultColourTable()));
    noSettings.keys.Then([&] {
        EXPECT_EQ(noSettings.screen.Text(23, 10, 26), "File Configuration Missing");
        EXPECT_EQ(noSettings.screen.Text(23, 60, 18), "│  Fatal Error   │"_cp);
    });
    noSettings.keys.Type(K::Enter);
    noSettings.Run(RunMsgedit, Ends::MainMenu());
}

TEST_F(MsgeditTest, CreateTranslateWriteAndReadBack) {
    CreateMessage("'AB', 2I4,/,");
    h.keys.Then([&] {
        // The blank typed after the first comma is gone: the editor shows the text as it was
        // translated.
        EXPECT_EQ(Row(5, 2, 12), "'AB',2I4,/, ");
        EXPECT_EQ(Row(25, 25, 53), "Message:     0  Length:      7  Data Words Req:     2");
    });
    WriteMessage(5);
    h.keys.Then([&] { EXPECT_EQ(Row(25, 25, 14), "Message:     5"); });
    // Create starts with an empty text. Emptying the screen first proves that what Read shows next
    // comes from the file.
    h.keys.Type("C", K::Esc).Then([&] { EXPECT_EQ(Row(5, 2, 5), "     "); });
    h.keys.Type("R", "5", K::Enter).Then([&] {
        EXPECT_EQ(Row(5, 2, 12), "'AB',2I4,/, ");
        EXPECT_EQ(Row(25, 25, 53), "Message:     5  Length:      7  Data Words Req:     2");
    });
    h.keys.Type("R", "6", K::Enter).Then([&] { EXPECT_EQ(Message(17), "Message not found"); });
    h.keys.Type(K::Enter, K::Esc, "R");
    RunToMainMenu();
    EXPECT_EQ(Asc(), File({Ab(5)}));
}

TEST_F(MsgeditTest, AnErrorReopensTheEditorAtItsPosition) {
    CreateMessage("'A',[0d],");
    h.keys.Then([&] {
        // The fifth character is the opening bracket. The text begins in column 2, so position 5
        // puts the cursor in column 6.
        EXPECT_EQ(Message(31), "ERROR AT  5   NOT VALID HEX    ");
        EXPECT_EQ(h.screen.CursorRow(), 5);
        EXPECT_EQ(h.screen.CursorCol(), 6);
        EXPECT_TRUE(h.screen.CursorVisible());
    });
    // Over the d, then the text is cut after the comma that three blanks follow.
    h.keys.Type(K::Right, K::Right, "D", K::Right, K::Right, "   X,", K::Enter).Then([&] {
        // Two steps right lead from the bracket to the d. A lower-case hex digit is refused and
        // the capital is taken. The X typed behind three blanks is cut off, so it adds nothing to
        // the length of 6.
        EXPECT_EQ(Row(5, 2, 12), "'A',[0D],   ");
        EXPECT_EQ(Row(25, 50, 5), "    6");
    });
    h.keys.Type(K::Esc, "R");
    RunToMainMenu();
}

TEST_F(MsgeditTest, EditorKeys) {
    struct Case {
        const char *what;
        std::vector<plat::KeyCode> keys;
        std::string text; // the text after Esc
    };
    auto chars = [](std::string_view s) {
        std::vector<plat::KeyCode> k;
        for (char c : s)
            k.push_back(K::Char(static_cast<uint8_t>(c)));
        return k;
    };
    auto join = [](std::vector<std::vector<plat::KeyCode>> parts) {
        std::vector<plat::KeyCode> all;
        for (auto &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Typing replaces characters unless Ins is on, and a cursor key switches it off again: AC with
    // Ins, Left and Right gives AX, where insertion would give AXC. In the last case a screen row
    // holds 78 characters. After 80 letters Up leads from offset 80 to 2, where B goes. Down from
    // 3 would be 81, past the text, so C lands at 80, directly behind the last letter.
    const Case cases[] = {
        {"type over", join({chars("ABC"), {K::Left, K::Left}, chars("X")}), "AXC"},
        {"insert", join({chars("AC"), {K::Left, K::Ins}, chars("BB")}), "ABBC"},
        {"cursor keys end insertion",
         join({chars("AC"), {K::Left, K::Ins, K::Left, K::Right}, chars("X")}), "AX"},
        {"backspace and del", join({chars("ABCD"), {K::Backspace, K::Left, K::Left, K::Del}}),
         "AC"},
        {"end clears", join({chars("ABCD"), {K::End}, chars("Z")}), "Z"},
        {"up and down",
         join({chars(std::string(80, 'A')), {K::Up}, chars("B"), {K::Down}, chars("C")}),
         "AAB" + std::string(77, 'A') + "C"},
    };
    for (const auto &c : cases) {
        // Each case runs the whole program in its own harness, so that no text or insert state
        // carries over.
        plat::test::Harness t;
        t.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        t.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        t.keys.Type("E", "C");
        for (const auto &k : c.keys)
            t.keys.Type(k);
        t.keys.Type(K::Esc).Then([&] {
            // The longest result has 81 characters, so two rows of 78 are joined before the
            // padding is cut.
            std::string shown = t.screen.Text(5, 2, 78) + t.screen.Text(6, 2, 78);
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, c.text) << c.what;
        });
        t.keys.Type(K::Esc, "R");
        SCOPED_TRACE(c.what);
        t.Run(RunMsgedit, Ends::MainMenu());
    }
}

TEST_F(MsgeditTest, TheTextNeverGrowsBeyond1199Characters) {
    // Fifteen full rows of 78 hold 1170 characters and 29 more make 1199. With the text starting
    // in row 5, these 29 stand in row 20, columns 2 to 30, and column 31 stays blank.
    h.keys.Type("E", "C", std::string(1300, 'X')).Then([&] {
        EXPECT_EQ(Row(20, 2, 29), std::string(29, 'X'));
        EXPECT_EQ(Row(20, 31, 1), " ");
    });
    h.keys.Type(K::Esc, K::Esc, "R");
    RunToMainMenu();
}

TEST_F(MsgeditTest, WriteInsertsReplacesOnConsentAndNeedsATranslation) {
    Put(File({X(3), X(7)}, 2));
    h.keys.Type("E", "W").Then([&] { EXPECT_EQ(Message(30), "No message translated to write"); });
    h.keys.Type(K::Enter, "C", "'AB',2I4,/,", K::Enter);
    WriteMessage(5);
    // Message 5 is new and goes between 3 and 7 without a question. Message 7 exists, so this
    // write has to ask first.
    WriteMessage(7);
    h.keys.Then([&] { EXPECT_EQ(Row(12, 24, 31), "Message Already Exists, Replace"); });
    h.keys.Type(K::Esc); // no
    // The refused write left message 7 as it was. After the insertion a single zero word ends the
    // file, in place of the two free words before.
    h.keys.Then([&] { EXPECT_EQ(Asc(), File({X(3), Ab(5), X(7)}, 1)); });
    WriteMessage(7);
    h.keys.Type(K::Enter); // yes
    h.keys.Type(K::Esc, "R");
    RunToMainMenu();
    // The longer message 7 moved nothing after it but the end mark.
    EXPECT_EQ(Asc(), File({X(3), Ab(5), Ab(7)}, 1));
}

TEST_F(MsgeditTest, AnUnreadableFileIsNotWritten) {
    // The first message is whole. The second claims a length of 2 words, fewer than the three that
    // begin a message. Writing must then be refused, because the place for a new message cannot be
    // found reliably.
    const Bytes bad = ToBytes(Words{0x8004, 3, 0, 0x0300, 0x8002, 7, 0, 0});
    Put(bad);
    CreateMessage("X,");
    WriteMessage(5);
    h.keys.Then([&] { EXPECT_EQ(Message(13), "BAD FILE TERM"); });
    // A key other than Enter does not close the notice.
    h.keys.Type("x").Then([&] { EXPECT_EQ(Message(13), "BAD FILE TERM"); });
    h.keys.Type(K::Enter, "R", "7", K::Enter).Then([&] {
        EXPECT_EQ(Message(17), "Message not found");
    });
    h.keys.Type(K::Enter, K::Esc, "R");
    RunToMainMenu();
    EXPECT_EQ(Asc(), bad);
}

TEST_F(MsgeditTest, DeleteOneARangeAndAll) {
    // 4 messages of 4 words and 1 free word make 17 words, and deleting keeps that size: without
    // message 5 there are 12 + 5, and after the range 3 to 7 there are 4 + 13. Later messages move
    // up and the room is added at the end.
    Put(File({X(3), X(5), X(7), X(9)}, 1));
    h.keys.Type("E", "D").Then([&] {
        EXPECT_EQ(Row(9, 26, 30), "╔══════════ Delete ══════════╗"_cp);
        EXPECT_EQ(Row(11, 32, 16), "[R]ange    [A]ll");
        EXPECT_EQ(Row(12, 32, 16), "Number  -   ????");
        EXPECT_EQ(Row(13, 32, 16), "[Esc]   -   Exit");
    });
    // The number must match exactly; 4 lies between existing messages but is not one of them.
    h.keys.Type("4", K::Enter).Then([&] { EXPECT_EQ(Message(17), "Message not found"); });
    h.keys.Type(K::Enter, "D", "5", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Asc(), File({X(3), X(7), X(9)}, 5)); });
    h.keys.Type("D", "r").Then([&] { EXPECT_EQ(Row(11, 32, 12), "From Mes #: "); });
    // A range from 9 down to 7 runs backwards and counts as not found, with nothing deleted.
    h.keys.Type("9", K::Enter, "7", K::Enter).Then([&] {
        EXPECT_EQ(Message(17), "Message not found");
    });
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Asc(), File({X(3), X(7), X(9)}, 5)); });
    h.keys.Type("D", "R", "3", K::Enter, "7", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Asc(), File({X(9)}, 13)); });
    h.keys.Type("D", "a", K::Esc).Then([&] { EXPECT_TRUE(h.files.Exists("PUMP.ASC")); });
    // Deleting all removes the file itself instead of leaving one without messages, but only after
    // Enter; Esc above kept it.
    h.keys.Type("D", "A", K::Enter);
    h.keys.Type(K::Esc, "R");
    RunToMainMenu();
    EXPECT_FALSE(h.files.Exists("PUMP.ASC"));
}

TEST_F(MsgeditTest, CleanDropsEverythingAfterTheLastMessage) {
    Put(File({X(3), X(7)}, 30));
    h.files.WriteAll("PUMP.TMP", Bytes{1, 2, 3}); // somebody else's file
    h.keys.Type("C").Then([&] { EXPECT_EQ(Row(12, 34, 11), " Clean File"); });
    // The notice counts messages and does not show their numbers: the second message here has
    // number 7.
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Message(20), "NOW DOING MESSAGE  2"); });
    h.keys.Type("R");
    RunToMainMenu();
    EXPECT_EQ(Asc(), File({X(3), X(7)}));
    EXPECT_EQ(h.files.ReadAll("PUMP.TMP"), (Bytes{1, 2, 3}));
}

TEST_F(MsgeditTest, ExportAndImportThroughTheBox) {
    Put(File({Ab(2), X(4)}, 3));
    h.keys.Type("S", "E", K::Enter).Then([&] {
        EXPECT_EQ(Row(9, 17, 48), "╔══════════════ Import Operation ══════════════╗"_cp);
        EXPECT_EQ(Row(11, 19, 45), " INPUT      PUMP.ASC                         ");
    });
    // INPUT is preset with the message file, and Enter accepts it. The refused name stays in the
    // OUTPUT field, so End has to clear it before the next one is typed.
    h.keys.Type(K::Enter, "*BAD", K::Enter).Then([&] {
        EXPECT_EQ(Message(26), "Invalid File Name         ");
    });
    h.keys.Type(K::Enter, K::End, "MSG.TXT", K::Enter).Then([&] {
        EXPECT_EQ(Message(26), "Export operation completed");
    });
    h.keys.Type(K::Enter, "S", "I", K::Enter, "MSG.TXT", K::Enter, K::End, "NEW.ASC", K::Enter)
        .Then([&] { EXPECT_EQ(Message(29), "Import operation completed.  "); });
    h.keys.Type(K::Enter, "S", "E", K::Enter, K::Esc, "R");
    RunToMainMenu();
    // A message becomes two lines, its number between blanks and then its text, each ended by CR
    // LF.
    EXPECT_EQ(h.files.ReadAll("MSG.TXT"),
              (Bytes{' ', '2', ' ',  '\r', '\n', '\'', 'A', 'B',  '\'', ',', '2', 'I',  '4', ',',
                     '/', ',', '\r', '\n', ' ',  '4',  ' ', '\r', '\n', 'X', ',', '\r', '\n'}));
    // Free space has no place in the text form, so the three free words are gone after the round
    // trip.
    EXPECT_EQ(h.files.ReadAll("NEW.ASC"), File({Ab(2), X(4)}));
}

// Both names of the Import and Export box refuse names that cannot be used
// and stay in the field; a directory that is not there and a read-only
// message file are said on the message row, and the file stays as it was.
TEST_F(MsgeditTest, NamesAndFilesThatCannotBeUsedAreMessages) {
    Put(File({Ab(2)}, 3));
    const Bytes asc = Asc();
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e.TXT", "Invalid File Name"},
        {"..\\MSG.TXT", "Outside Project Directory"},
        {"/tmp/MSG.TXT", "Outside Project Directory"},
    };
    auto refuse = [&] {
        // This only queues the keys and checks. Each check copies its name and message because it
        // runs long after the loop has ended.
        for (const auto &[name, message] : bad)
            h.keys.Type(K::End, name, K::Enter)
                .Then([&, name = name, message = message] {
                    EXPECT_EQ(Message(26), plat::Fit(message, 26)) << name;
                })
                .Type(K::Enter);
    };
    h.keys.Type("S", "E", K::Enter);
    refuse(); // INPUT
    h.keys.Type(K::End, "PUMP.ASC", K::Enter);
    refuse(); // OUTPUT
    // A directory that does not exist is noticed when the output is opened, not by the check of
    // the name, so the notice names the path.
    h.keys.Type(K::End, "NODIR\\OUT.TXT", K::Enter).Then([&] {
        EXPECT_EQ(Message(29), "Path Not Found: NODIR\\OUT.TXT");
    });
    // The export must succeed first, as the imports below need MSG.TXT. The change of mode stands
    // inside Then because a direct call would take effect before the first key.
    h.keys.Type(K::Enter, "S", "E", K::Enter, K::Enter, "MSG.TXT", K::Enter)
        .Then([&] { EXPECT_EQ(Message(26), "Export operation completed"); })
        .Type(K::Enter)
        .Then([&] { ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.ASC").c_str(), 0444), 0); });
    h.keys.Type("S", "I", K::Enter);
    refuse(); // INPUT
    h.keys.Type(K::End, "MSG.TXT", K::Enter);
    refuse(); // OUTPUT
    // Import, Clean, Delete All and Write all change PUMP.ASC, and each has to stop with this
    // notice. The comparison at the end shows that none of them altered a byte.
    const std::string readOnly = "File is read-only: PUMP.ASC";
    h.keys.Type(K::End, "PUMP.ASC", K::Enter).Then([&] { EXPECT_EQ(Message(27), readOnly); });
    h.keys.Type(K::Enter, "C", K::Enter).Then([&] { EXPECT_EQ(Message(27), readOnly); });
    h.keys.Type(K::Enter, "E", "D", "A", K::Enter).Then([&] { EXPECT_EQ(Message(27), readOnly); });
    h.keys.Type(K::Enter, "C", "'AB',", K::Enter, "W", "5", K::Enter).Then([&] {
        EXPECT_EQ(Message(27), readOnly);
    });
    h.keys.Type(K::Enter, K::Esc, "R");
    RunToMainMenu();
    EXPECT_EQ(Asc(), asc);
    EXPECT_FALSE(h.files.Exists("OUT.TXT"));
}

TEST_F(MsgeditTest, ImportTakesMixedLineEndsAndReportsWhatItSkips) {
    Put(File({X(1), X(2), X(3)}, 4)); // the old contents do not survive the import
    const std::string text = " 4 \r\n'AB',2I4,/,\n3\n[0d],\r\n9\r\nX,\n";
    h.files.WriteAll("MSG.TXT", Bytes(text.begin(), text.end()));
    // The last Enter accepts the preset output name, PUMP.ASC.
    h.keys.Type("S", "I", K::Enter, "MSG.TXT", K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(Message(39), "LINE 3: NUMBER NOT ASCENDING           ");
    });
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Message(29), "Import operation completed.  "); });
    h.keys.Type(K::Enter, "R");
    RunToMainMenu();
    EXPECT_EQ(Asc(), File({Ab(4), X(9)}));
}

TEST_F(MsgeditTest, PlayBackOnTheDeviceAndTheScreen) {
    // On playback 2I4 shows as two fields of four I, the slash starts a new line, and [41] is the
    // byte 0x41, the letter A.
    CreateMessage("'AB',2I4,/,[41],");
    h.keys.Type("P", "D", K::Enter);
    h.keys.Type("P", "S", K::Enter).Then([&] {
        EXPECT_EQ(Row(1, 1, 10), "ABIIIIIIII");
        EXPECT_EQ(Row(2, 1, 2), "A ");
    });
    // A key ends the playback and brings back the edit screen with its text.
    h.keys.Type("x").Then([&] {
        EXPECT_EQ(Row(5, 2, 16), "'AB',2I4,/,[41],");
        EXPECT_EQ(Row(1, 1, 7), " Read  ");
    });
    h.keys.Type(K::Esc, "R");
    RunToMainMenu();
    // The text went to the printer once; playing it on the screen printed nothing more.
    EXPECT_EQ(h.Printed("LPT1"), "ABIIIIIIII\r\nA\r\n");
}

TEST_F(MsgeditTest, HelpForTheMenusAndTheEditorKeys) {
    // SHINX/SHELP with a line "topic n" for each of MSGEDIT's topics.
    std::vector<uint8_t> index, text;
    // The index needs an entry for each topic from 1 on, as an entry is found by its place. Topics
    // before Edit get a default entry, and the others point to the next text record, one record
    // long.
    for (int t = 1, next = 1; t <= topic::EditorKeys; ++t) {
        common::HelpTopicEntry e;
        if (t >= topic::Edit) {
            e = {next++, 1};
            const auto r = common::EncodeHelpText(t, "topic " + std::to_string(t));
            text.insert(text.end(), r.begin(), r.end());
        }
        const auto r = common::EncodeHelpIndex(e);
        index.insert(index.end(), r.begin(), r.end());
    }
    h.files.WriteAll("SHINX", index);
    h.files.WriteAll("SHELP", text);
    auto help = [&](int topic) {
        // The topic is captured by value, because the check runs after help has returned.
        return [this, topic] { EXPECT_EQ(Row(16, 22, 9), "topic " + std::to_string(topic)); };
    };
    // Alt-H explains the highlighted item: Tab moves from Edit to Clean. Of the Esc keys that
    // follow each check, the first closes the help and a second one the list or editor beneath it.
    h.keys.Type(K::Tab, K::AltH).Then(help(topic::Clean));
    h.keys.Type(K::Esc, "S", K::Down, K::AltH).Then(help(topic::Export));
    h.keys.Type(K::Esc, K::Esc, "E", K::Tab, K::AltH).Then(help(topic::Write));
    h.keys.Type(K::Esc, "P", K::AltH).Then(help(topic::Screen));
    h.keys.Type(K::Esc, K::Esc, "C", K::AltH).Then(help(topic::EditorKeys));
    // Pback kept the highlight; the bar answers again after the editor.
    h.keys.Type(K::Esc, K::Esc, K::Tab, K::AltH).Then(help(topic::Delete));
    h.keys.Type(K::Esc, K::Esc, "R");
    RunToMainMenu();
}

} // namespace
} // namespace msgedit
