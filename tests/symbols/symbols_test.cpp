// SYMBOLS run headless: menus, dialogs and what they leave in the files.
#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "common/colour_table.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "symbols/dialog.h"

namespace symbols {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using mnemonic::Header;
using mnemonic::Image;
using mnemonic::Reference;
using mnemonic::Section;
using plat::test::Ends;

// A test queues keys with Type and checks with Then, and nothing of either happens until Run
// starts the program. Then steps take effect at their place in the key order, so a check sees the
// screen as the keys before it left it. The steps mostly capture by reference, so the locals they
// use must live until Run returns.
class SymbolsTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    // Both files have to be there before the program starts; without VKT7.CFG it ends in the fatal
    // box, as a test at the end shows. The first line, PUMP, makes PUMP.MNE the current file.
    SymbolsTest() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    }

    plat::test::RunResult Run(const Ends &expected,
                              plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(RunSymbols, expected, where);
    }
    std::string Row(int row, int col, int n) { return h.screen.Text(row, col, n); }
    // The message line's left and right texts.
    std::string Left(int n) { return Row(2, 5, n); }
    // The right text starts 40 columns after the left one, so a left text longer than 40
    // characters would run into it.
    std::string Right(int n) { return Row(2, 45, n); }

    void WriteFile(const Image &image) { mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", image); }
    Image File() { return mnemonic::LoadMnemonicFile(h.files, "PUMP.MNE"); }

    // The Create dialog's counts: Down to each field, type it, Enter.
    void TypeCounts(const std::vector<std::string> &counts) {
        // Down comes first, so from the File field the first count lands in the coils. Enter takes
        // the value but stays on the field. A short list leaves the cursor on the last count
        // typed: after {"4"} it takes five more Downs to reach the button, after five counts only
        // one.
        for (const std::string &c : counts)
            h.keys.Type(K::Down, c, K::Enter);
    }
};

TEST_F(SymbolsTest, FrameAndReturnStartTheMainMenu) {
    h.keys.Then([&] {
        EXPECT_EQ(Row(1, 1, 63), " Create  Edit    Copy    Adjust  Index   Import  Export  Return");
        EXPECT_EQ(Row(3, 27, 27), "╡ Mnemonic Editor Program ╞"_cp);
        EXPECT_EQ(Row(25, 3, 16), "  File: PUMP.MNE");
        EXPECT_EQ(Row(6, 80, 1), "V");
    });
    h.keys.Type("r");
    Run(Ends::MainMenu());
    // The program writes the settings back in full: the two lines of the fixture come back as 13.
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 13u);

    // The first harness has used up its run, so Esc as the other way out of the bar needs a fresh
    // one with the same two settings files.
    plat::test::Harness again;
    again.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    again.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    again.keys.Type(K::Esc);
    again.Run(RunSymbols, Ends::MainMenu());
}

TEST_F(SymbolsTest, CreateWritesTheFileWithItsProgressBox) {
    h.keys.Type("C").Then([&] {
        EXPECT_EQ(Row(7, 8, 19), "File:      PUMP.MNE");
        EXPECT_EQ(Row(14, 7, 19), "      Create       ");
    });
    TypeCounts({"16", "16", "4", "8", "2"});
    h.keys.Type(K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Row(6, 53, 18), "Task Completed    ");
        // One header, 16 + 16 + 4 + 8 = 44 references and 2 networks of 5 comment lines make 55
        // records; at 53 bytes a record that is 2915.
        EXPECT_EQ(Row(10, 53, 21), "Storage:   2915 bytes");
        EXPECT_EQ(Row(13, 61, 6), "    55");
        EXPECT_EQ(Row(16, 61, 6), "    55");
    });
    // Enter closes the progress box, and only then does the menu bar take the R.
    h.keys.Type(K::Enter, "R");
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.Length("PUMP.MNE"), 55 * 53);
    const Image file = File();
    EXPECT_EQ(file.Counts(), (Header{16, 16, 4, 8, 2}));
    // Record 18 lies past the header and the 16 coils, among the inputs, and a new file must hold
    // it blank.
    EXPECT_TRUE(file.At(18).IsBlank());
}

// A name typed into the File field counts only when the dialog goes ahead:
// Cancel and Esc leave the program on the file it had.
TEST_F(SymbolsTest, TheProgressBoxHoldsTheLargestFile) {
    h.keys.Type("C");
    // The largest count in all five fields gives 1 + 4 * 9999 + 5 * 9999 = 89992 records, or
    // 4769576 bytes.
    TypeCounts({"9999", "9999", "9999", "9999", "9999"});
    h.keys.Type(K::Down, K::Enter).Then([&] {
        // The seven digits fill the number's field completely. The box edge is part of the
        // expected text, so a number that pushed or overwrote it would fail here.
        EXPECT_EQ(Row(10, 53, 22), "Storage:4769576 bytes║"_cp);
        EXPECT_EQ(Row(16, 53, 22), "Record:  89992       ║"_cp);
    });
    h.keys.Type(K::Enter, "R");
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.Length("PUMP.MNE"), 4769576);
}

TEST_F(SymbolsTest, AFileNameTakesEffectOnlyWithCreate) {
    // Although End comes before the typing, the new name is not appended to the old one: the same
    // keys further down yield OTHER.MNE and not PUMP.MNEOTHER.MNE.
    h.keys.Type("C", K::Enter, K::End, "OTHER.MNE", K::Enter);
    // From the File field the seven steps pass the five counts and the Create button.
    for (int i = 0; i < 7; ++i)
        h.keys.Type(K::Down); // to Cancel
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Row(25, 3, 16), "  File: PUMP.MNE"); });
    h.keys.Type("A", K::Enter, K::End, "OTHER.MNE", K::Enter, K::Esc).Then([&] {
        EXPECT_EQ(Row(25, 3, 16), "  File: PUMP.MNE");
    });
    // Opening Create again shows that neither the cancelled name nor the one left with Esc was
    // remembered by the dialog.
    h.keys.Type("C").Then([&] { EXPECT_EQ(Row(7, 8, 19), "File:      PUMP.MNE"); });
    h.keys.Type(K::Enter, K::End, "OTHER.MNE", K::Enter);
    TypeCounts({"16"});
    // Five Downs lead from the coils to the Create button; the first Enter creates the file and
    // the second closes the progress box, after which the frame shows the new name.
    h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(Row(25, 3, 17), "  File: OTHER.MNE");
    });
    // The script holds no key to leave with, so the run is expected to end with the program
    // waiting for input.
    Run(Ends::Waiting());
    EXPECT_FALSE(h.files.Exists("PUMP.MNE"));
    // One header and 16 coils; the four counts not typed stayed at zero.
    EXPECT_EQ(h.files.Length("OTHER.MNE"), 17 * 53);
}

TEST_F(SymbolsTest, CreateOverAnExistingFileAsksFirst) {
    Image old(Header{2, 0, 0, 0, 0});
    // The name serves as a marker: as long as it can be read back, the old file has not been
    // replaced.
    old.Find({Section::Coils, 1})->SetName("KEEP");
    WriteFile(old);
    // No goes back to the dialog, Cancel leaves it: the file stays.
    h.keys.Type("C");
    // A count other than the old file's 2, so that a value surviving the Cancel below would show
    // in the final counts.
    TypeCounts({"5"});
    h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Row(10, 31, 19), "File Already Exists");
        EXPECT_EQ(Row(11, 33, 15), "Overwrite File?");
    });
    h.keys.Type(K::Enter);                             // No is offered first
    // The first Enter presses Create again and brings the question back. Its answers stand in the
    // order Yes, No, Cancel with No chosen, so two Lefts go to Yes and round to Cancel.
    h.keys.Type(K::Enter, K::Left, K::Left, K::Enter); // Cancel (wrapping left from Yes)
    // Yes replaces it.
    h.keys.Type("C", K::Up, K::Up, K::Enter, K::Left, K::Enter, K::Enter, "R");
    Run(Ends::MainMenu());
    const Image file = File();
    // The 5 typed earlier went with Cancel: the reopened dialog offered the 2 coils of the
    // existing file again. The missing name below is what proves that the file was written anew.
    EXPECT_EQ(file.Counts(), (Header{2, 0, 0, 0, 0}));
    EXPECT_FALSE(file.Find({Section::Coils, 1})->HasName());
}

// A question box over a dialog gives back the dialog, and the dialog then
// gives back the screen as it was before it opened (below the bar, whose
// highlight stays on the item last chosen).
TEST_F(SymbolsTest, BoxesOverADialogLeaveTheScreenAsItWas) {
    Image old(Header{8, 0, 0, 0, 1});
    // The name on the last coil makes the cut to 4 coils below lose an entry in use, which is what
    // brings up Adjust's question.
    old.Find({Section::Coils, 8})->SetName("LAST");
    WriteFile(old);
    std::vector<plat::Cell> before;
    // Rows 2 to 25 over the full width; row 1 is left out because its highlight moves with the
    // item chosen.
    auto whole = [&] { return h.screen.CopyOut({2, 25, 1, 80}); };
    // The reference picture has to be taken in the script, before the first dialog opens: at this
    // point of the test the program has drawn nothing yet.
    h.keys.Then([&] { before = whole(); });
    // Any sequence added here must end with its dialog closed, since the comparison and the next
    // sequence both start from the main bar. Up twice from the File field wraps past Cancel to the
    // Create button.
    const std::vector<std::pair<const char *, std::function<void()>>> pairs = {
        {"Create, Cancel at the question",
         [&] { h.keys.Type("C", K::Up, K::Up, K::Enter, K::Right, K::Enter); }},
        {"Create, No at the question, Esc",
         [&] { h.keys.Type("C", K::Up, K::Up, K::Enter, K::Enter, K::Esc); }},
        {"Adjust, Esc at the question, Esc",
         [&] {
             h.keys.Type("A");
             TypeCounts({"4"});
             h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter).Then([&] {
                 EXPECT_EQ(Row(12, 26, 27), "Entries In Use Will Be Lost");
             });
             h.keys.Type(K::Esc, K::Esc);
         }},
    };
    for (const auto &[name, keys] : pairs) {
        keys();
        // The step runs long after this loop has ended, so it takes its own copy of the name
        // pointer by an init-capture, which also works where a lambda may not capture a structured
        // binding.
        h.keys.Then([&, name = name] {
            const std::vector<plat::Cell> now = whole();
            // Cells are compared one by one so that a failure tells the place. They lie row by row
            // from row 2: cell 85 is row 85 / 80 + 2 = 3, column 85 % 80 + 1 = 6.
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] != before[i])
                    ADD_FAILURE() << name << ": row " << i / 80 + 2 << " column " << i % 80 + 1;
        });
    }
    h.keys.Type("R");
    Run(Ends::MainMenu());
    // None of the three sequences gave consent, so the file must still have its 8 coils and one
    // network.
    EXPECT_EQ(File().Counts(), (Header{8, 0, 0, 0, 1}));
}

// A file name that cannot be used is a message at the prompt that took it,
// and a file that cannot be written is a message that leaves the menu as it
// was; neither is the fatal box.
TEST_F(SymbolsTest, NamesAndFilesThatCannotBeUsedAreMessages) {
    WriteFile(Image(Header{8, 0, 0, 0, 1}));
    // The first three break the form of a name: wildcards, more than 8 characters before the dot,
    // more than 3 after it. The others leave the project directory; SUB\..\..\X.MNE goes down one
    // level and up two, so a check of the first part alone would miss it.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"bad*na?e.MNE", "Invalid File Name"},
        {"TOOLONGNAME.MNE", "Invalid File Name"},
        {"A.LONG", "Invalid File Name"},
        {"..\\X.MNE", "Outside Project Directory"},
        {"SUB\\..\\..\\X.MNE", "Outside Project Directory"},
        {"\\X.MNE", "Outside Project Directory"},
        {"/tmp/X.MNE", "Outside Project Directory"},
    };
    // Create: the name field, then Down to the Create button.
    h.keys.Type("C");
    for (const auto &entry : bad) {
        // Named references, not structured bindings: the checks below capture them.
        const std::string &name = entry.first;
        const std::string &message = entry.second;
        h.keys.Type(name, K::Enter, K::Down, K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter)
            .Then([&] {
                // The message and the name share the line, and Fit brings both to the 24 columns
                // compared, so a short message is also checked for leftovers behind it.
                EXPECT_EQ(Left(24), Fit(message, 24)) << name;
                EXPECT_EQ(Right(24), Fit(name, 24)) << name;
            });
        // Enter takes the message back, with the dialog still open on its button. Six Ups return
        // to the File field, where the next name is typed.
        h.keys.Type(K::Enter, K::Up, K::Up, K::Up, K::Up, K::Up, K::Up);
    }
    h.keys.Type(K::Esc);
    // Export: the name field, then Down to Proceed.
    h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter);
    for (const auto &entry : bad) {
        // Named references, not structured bindings: the checks below capture them.
        const std::string &name = entry.first;
        const std::string &message = entry.second;
        // This dialog has its Proceed button directly below the name, so one Down and one Up
        // replace the six of Create.
        h.keys.Type(name, K::Enter, K::Down, K::Enter).Then([&] {
            EXPECT_EQ(Left(24), Fit(message, 24)) << name;
        });
        h.keys.Type(K::Enter, K::Up);
    }
    h.keys.Type(K::Esc);
    // A directory that is not there, then a read-only file.
    std::vector<plat::Cell> menu;
    // Rows 1 and 2 are left out: the bar's highlight moves and the message line holds the text
    // under test.
    h.keys.Then([&] { menu = h.screen.CopyOut({3, 25, 1, 80}); });
    h.keys
        .Type("C", "NODIR\\X.MNE", K::Enter, K::Down, K::Down, K::Down, K::Down, K::Down, K::Down,
              K::Enter)
        .Then([&] {
            // Here the dialog has closed: the message stands over the plain menu, and the frame
            // still names PUMP.MNE although another name was typed.
            EXPECT_EQ(Row(2, 5, 27), "Path Not Found: NODIR\\X.MNE");
            EXPECT_TRUE(h.screen.CopyOut({3, 25, 1, 80}) == menu);
            EXPECT_EQ(Row(25, 3, 16), "  File: PUMP.MNE");
        });
    h.keys.Type(K::Enter).Then([&] {
        EXPECT_EQ(Row(2, 5, 64), std::string(64, ' '));
        // Mode 0444 keeps the file readable, so Adjust can still load its counts and only the
        // writing is refused. The change is made within the script, after the steps that need no
        // write-protected file. A failing ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.MNE").c_str(), 0444), 0);
    });
    // Growing from 8 to 9 coils loses no entry, so no question comes between the button and the
    // attempt to write.
    h.keys.Type("A", K::Down, "9", K::Enter, K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter)
        .Then([&] {
            EXPECT_EQ(Row(2, 5, 27), "File is read-only: PUMP.MNE");
            EXPECT_TRUE(h.screen.CopyOut({3, 25, 1, 80}) == menu);
        });
    h.keys.Type(K::Enter, "R");
    Run(Ends::MainMenu());
    EXPECT_EQ(File().Counts(), (Header{8, 0, 0, 0, 1}));
    std::vector<std::string> names = h.files.FileNames();
    std::sort(names.begin(), names.end());
    // The complete list shows that the refused operations left no new or half-written file behind.
    // It is sorted first because the vectors are compared position by position.
    EXPECT_EQ(names, std::vector<std::string>({"PUMP.MNE", "VKT7.CFG", "VKT7.INI"}));
}

TEST_F(SymbolsTest, EditMnemonicsWritesRecordsAndRefusesBadOnes) {
    Image image(Header{16, 0, 0, 4, 0});
    // This name on 40001 is the one that the later entry "level" collides with.
    image.Find({Section::HoldingRegisters, 1})->SetName("LEVEL");
    WriteFile(image);
    h.keys.Type("E", "M");
    // One past the last of the 16 coils; the right half of the message gives the range allowed for
    // that section.
    h.keys.Type("00017", K::Enter).Then([&] {
        EXPECT_EQ(Left(24), "Illegal Reference Number");
        EXPECT_EQ(Right(14), "Min= 1 Max= 16");
    });
    // No section has references starting with 2, so the number is refused whatever the counts are.
    h.keys.Type(K::Enter, "20001", K::Enter).Then([&] {
        EXPECT_EQ(Left(24), "Illegal Reference Number");
    });
    h.keys.Type(K::Enter, "00001", K::Enter).Then([&] { EXPECT_EQ(Row(15, 5, 5), "00001"); });
    h.keys.Type("PUMP1", K::Enter, "main pump", K::Enter).Then([&] {
        EXPECT_EQ(Row(15, 5, 5), "00002"); // moved on to the next reference
    });
    // The typed name is in lower case and the stored one in upper case: duplicates are found
    // without regard to case and across sections, here a coil against a holding register.
    h.keys.Type("level", K::Enter).Then([&] {
        EXPECT_EQ(Left(18), "Duplicate Mnemonic");
        EXPECT_EQ(Right(13), "Used By 40001");
    });
    // After the message is dismissed the same field takes PUMP2, and the second Enter leaves the
    // comment empty. Esc ends the editing at 00003, P leaves the Edit bar and R the main one.
    h.keys.Type(K::Enter, K::End, "PUMP2", K::Enter, K::Enter, K::Esc, "P", "R");
    Run(Ends::MainMenu());
    const Image file = File();
    EXPECT_EQ(file.Find({Section::Coils, 1})->Name(), "PUMP1");
    // The comment is padded with spaces, so ten characters check the nine typed and the blank that
    // must follow them.
    EXPECT_EQ(std::string(file.Find({Section::Coils, 1})->Comment()).substr(0, 10), "main pump ");
    EXPECT_EQ(file.Find({Section::Coils, 2})->Name(), "PUMP2");
    EXPECT_FALSE(file.Find({Section::Coils, 3})->HasName());
}

// Q or q as the whole reference, or Esc at any of the three fields, ends the
// editing: the Edit bar takes the next key.
TEST_F(SymbolsTest, QOrEscEndsMnemonicEditing) {
    WriteFile(Image(Header{16, 0, 0, 4, 0}));
    // Each key list starts at the reference field. To reach the mnemonic it enters 00002, and to
    // reach the comment it also passes an empty mnemonic with Enter.
    const std::vector<std::pair<const char *, std::vector<plat::KeyCode>>> endings = {
        {"q at the reference", {K::Char('q'), K::Enter}},
        {"Q at the reference", {K::Char('Q'), K::Enter}},
        {"Esc at the reference", {K::Esc}},
        {"Esc at the mnemonic",
         {K::Char('0'), K::Char('0'), K::Char('0'), K::Char('0'), K::Char('2'), K::Enter, K::Esc}},
        {"Esc at the comment",
         {K::Char('0'), K::Char('0'), K::Char('0'), K::Char('0'), K::Char('2'), K::Enter, K::Enter,
          K::Esc}},
    };
    h.keys.Type("E");
    for (const auto &[name, keys] : endings) {
        // The Edit bar has to take this M, so an ending that left the form open would also upset
        // the passes after it.
        h.keys.Type("M");
        for (const plat::KeyCode &k : keys)
            h.keys.Type(k);
        // The label of the reference field is gone once the form has closed.
        h.keys.Then([&, name = name] { EXPECT_NE(Row(13, 5, 3), "Ref") << name; });
    }
    h.keys.Type("P", "R");
    Run(Ends::MainMenu());
}

TEST_F(SymbolsTest, NetworkCommentsAreEditedLineByLine) {
    WriteFile(Image(Header{1, 0, 0, 0, 2}));
    // The file has two networks, so 3 is the first number out of range.
    h.keys.Type("E", "N", "3", K::Enter).Then([&] {
        EXPECT_EQ(Left(18), "Invalid Net Number");
        EXPECT_EQ(Right(25), "INVALID RANGE CR TO CONT ");
    });
    h.keys.Type("x", K::Enter, "x", K::Enter).Then([&] {
        EXPECT_EQ(Left(23), "Network Number in Error");
    });
    h.keys.Type(K::Enter, "2", K::Enter, "START OF SEQUENCE", K::Enter, "second", K::Enter, K::Esc);
    h.keys.Type("Q", K::Enter, K::Esc, "R");
    Run(Ends::MainMenu());
    // Read back from the file rather than the screen, so the test covers the saving too.
    const auto lines = mnemonic::ReadNetworkComment(h.files, "PUMP.MNE", 2);
    ASSERT_TRUE(lines);
    EXPECT_EQ(std::string((*lines)[0].Line()).substr(0, 18), "START OF SEQUENCE ");
    EXPECT_EQ(std::string((*lines)[1].Line()).substr(0, 7), "second ");
    EXPECT_TRUE((*lines)[2].IsBlank());
}

// Left and Right in Insrt's or Delet's pull-down open the other one, the
// bar's highlight going with it, and leave nothing of the closed box.
TEST_F(SymbolsTest, LeftAndRightInAPullDownOpenTheNeighbour) {
    WriteFile(Image(Header{0, 0, 0, 10, 2}));
    const auto high = plat::MakeAttr(14, 4), plain = plat::MakeAttr(15, 4);
    auto opened = [&](int boxLeft, int barColumn, int otherBarColumn) {
        // The returned step runs after opened has returned, so it must hold the columns and
        // attributes by value; references to the parameters would dangle.
        return [=, this] {
            EXPECT_EQ(Row(4, boxLeft + 2, 10), "References");
            EXPECT_EQ(Row(5, boxLeft + 2, 8), "Networks");
            EXPECT_EQ(h.screen.At(1, barColumn).attr, high);
            EXPECT_EQ(h.screen.At(1, otherBarColumn).attr, plain);
        };
    };
    // Insrt's box starts at column 17 and Delet's at 25. Right goes from Insrt to Delet and round
    // again, Left goes round the other way, and the entry chosen at the end shows that the box on
    // the screen is also the one taking the keys.
    h.keys.Type("E", "I")
        .Then(opened(17, 18, 26))
        .Type(K::Right)
        .Then([&] {
            opened(25, 26, 18)();
            // Columns 17 to 24 are the part of Insrt's box that Delet's box does not cover.
            EXPECT_EQ(Row(4, 17, 8), std::string(8, ' ')); // Insrt's box is gone
        })
        .Type(K::Right)
        .Then(opened(17, 18, 26)) // round to Insrt
        .Type(K::Left, K::Down, K::Enter)
        .Then([&] { EXPECT_NE(Row(8, 25, 31).find("Delete Network"), std::string::npos); })
        .Type(K::Esc, K::Esc, "R");
    Run(Ends::MainMenu());
}

TEST_F(SymbolsTest, InsertAndDeleteWithinTheSectionOnly) {
    Image image(Header{0, 0, 0, 10, 2});
    // Numbered comments make it possible to tell afterwards where each register went.
    for (int n = 1; n <= 10; ++n)
        image.Find({Section::HoldingRegisters, n})->SetComment("R" + std::to_string(n));
    WriteFile(image);
    // Insert 3 at 40005, then a delete that runs past the end is refused.
    h.keys.Type("E", "I", K::Enter, "40005", K::Enter, "3", K::Enter).Then([&] {
        EXPECT_EQ(Row(8, 30, 20), "╡ Insert Reference ╞"_cp);
        EXPECT_EQ(Row(14, 33, 14), "Task Completed");
    });
    // Three entries from 40009 would reach 40011, but the section ends at 40010. The deletion is
    // refused as a whole, not shortened.
    h.keys.Type(K::Enter, "D", K::Enter, "40009", K::Enter, "3", K::Enter).Then([&] {
        EXPECT_EQ(Left(14), "Invalid Range ");
    });
    // Down chooses Networks in the pull-down; two networks from number 2 would need a third.
    h.keys.Type(K::Enter, "D", K::Down, K::Enter, "2", K::Enter, "2", K::Enter).Then([&] {
        EXPECT_EQ(Left(25), "INVALID RANGE CR TO CONT ");
    });
    h.keys.Type(K::Enter, K::Esc, "R");
    Run(Ends::MainMenu());
    const Image file = File();
    // The section keeps its ten entries: the three blanks at 5 to 7 move R5 to R7 up to 8 to 10,
    // and R8 to R10 drop off the end. The two refused deletions change nothing.
    const std::vector<std::string> want = {"R1", "R2", "R3", "R4", "", "", "", "R5", "R6", "R7"};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(symbols::Trim(file.Find({Section::HoldingRegisters, n})->Comment()), want[n - 1])
            << n;
}

TEST_F(SymbolsTest, AdjustAsksBeforeCuttingUsedEntries) {
    // At this point there is no PUMP.MNE, so the six Downs to the button end in a message instead
    // of an adjustment.
    h.keys.Type("A", K::Down, K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Left(19), "File does not exist");
    });
    h.keys.Type(K::Enter, K::Esc);
    Image image(Header{8, 0, 0, 0, 1});
    image.Find({Section::Coils, 8})->SetName("LAST");
    // The file is written from within the script because the step before needed it to be missing.
    h.keys.Then([&] { WriteFile(image); });
    // Shrinking to 4 coils: refused at the question, then consented.
    h.keys.Type("A");
    TypeCounts({"4"});
    h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Row(12, 26, 27), "Entries In Use Will Be Lost");
    });
    // The file is read while the program is still running, which shows that Esc at the question
    // wrote nothing.
    h.keys.Type(K::Esc).Then([&] { EXPECT_EQ(File().Counts().coils, 8); });
    // The three Enters press the button again, consent to the loss and close the box that follows.
    h.keys.Type(K::Enter, K::Enter, K::Enter, "R");
    Run(Ends::MainMenu());
    const Image file = File();
    EXPECT_EQ(file.Counts(), (Header{4, 0, 0, 0, 1}));
    // One header, 4 coils and the 5 comment lines of the network.
    EXPECT_EQ(file.Records(), 1 + 4 + 5);
}

TEST_F(SymbolsTest, IndexCountsBytesAndReportsANullSource) {
    h.keys.Type("I", K::Enter).Then([&] { EXPECT_EQ(Row(15, 33, 16), "Null Source File"); });
    h.keys.Type(K::Enter);
    Image image(Header{3, 0, 0, 2, 0});
    image.Find({Section::Coils, 1})->SetName("pump");
    image.Find({Section::Coils, 3})->SetName("ALARM");
    image.Find({Section::HoldingRegisters, 2})->SetName("Pump2");
    // Written only now, since the first try had to find no source file.
    h.keys.Then([&] { WriteFile(image); });
    h.keys.Type("I").Then([&] {
        EXPECT_EQ(Row(8, 33, 14), "Creating Index");
        EXPECT_EQ(Row(10, 32, 14), "File: PUMP.INX");
    });
    h.keys.Type(K::Enter).Then([&] {
        // The index read back below has 7 records, and 7 bytes for each give 49.
        EXPECT_EQ(Row(13, 32, 14), "Storage:    49");
        EXPECT_EQ(Row(15, 33, 14), "Task Completed");
    });
    h.keys.Type(K::Enter, "R");
    Run(Ends::MainMenu());
    const mnemonic::Index index = mnemonic::LoadIndex(h.files, "PUMP.INX");
    ASSERT_EQ(index.Records().size(), 7u);
    EXPECT_EQ(std::string(index.Records()[4].name.data(), 5), "ALARM");
    // The name was stored as "Pump2" and is found in capitals, so the lookup does not depend on
    // case.
    EXPECT_EQ(index.FindReference("PUMP2"), (Reference{Section::HoldingRegisters, 2}));
}

TEST_F(SymbolsTest, ExportAndImportThroughTheTextFile) {
    Image image(Header{20, 0, 4, 0, 1});
    image.Find({Section::Coils, 17})->SetName("VALVE");
    image.Find({Section::Coils, 17})->SetComment("MAIN");
    WriteFile(image);
    h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter).Then([&] {
        EXPECT_EQ(Row(10, 21, 21), "Text File= laddmp.txt");
    });
    // Of the 20 coils, 4 registers and one network only 00017 has any text, and only entries with
    // text are exported.
    h.keys.Type(K::Down, K::Enter).Then([&] { EXPECT_EQ(Right(16), "Lines Written: 1"); });
    // The import file is made in the script too, after the exported one has been checked.
    h.keys.Then([&] {
        auto lines = h.files.ReadLines("laddmp.txt");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, 16), "00017 VALVE MAIN");
        // CR LF and LF line ends mixed.
        const std::string text =
            "30002 LEVEL tank\r\n00000 ZERO\n00003 valve duplicate\r\nN0001:2 net\n";
        // Written as raw bytes so that the mixed line ends reach the program unchanged.
        h.files.WriteAll("in.txt", std::vector<uint8_t>(text.begin(), text.end()));
    });
    // Shift-Tab steps back from Export to Import on the bar, and Tab in the dialog goes from the
    // name to its button.
    h.keys.Type(K::Enter, K::ShiftTab, K::Enter, "in.txt", K::Enter, K::Tab, K::Enter).Then([&] {
        EXPECT_EQ(Row(7, 19, 17), "Lines Imported: 2");
        EXPECT_EQ(Row(8, 19, 17), "Lines Skipped:  2");
        EXPECT_EQ(Row(10, 19, 35), "Line 2     Illegal Reference Number");
        EXPECT_EQ(Row(11, 19, 29), "Line 3     Duplicate Mnemonic");
    });
    h.keys.Type(K::Esc, K::Enter, "none.txt", K::Enter, K::Down, K::Enter).Then([&] {
        EXPECT_EQ(Left(19), "Text File Not Found");
    });
    h.keys.Type(K::Enter, "R");
    Run(Ends::MainMenu());
    const Image file = File();
    EXPECT_EQ(file.Find({Section::InputRegisters, 2})->Name(), "LEVEL");
    EXPECT_EQ(file.Find({Section::Coils, 17})->Name(), "VALVE");
    // A line refused for its name must leave its entry untouched.
    EXPECT_FALSE(file.Find({Section::Coils, 3})->HasName());
    EXPECT_EQ(
        std::string(file.At(*mnemonic::NetworkLineRecord(file.Counts(), 1, 2)).Line()).substr(0, 4),
        "net ");
}

TEST_F(SymbolsTest, CopyChecksBothRanges) {
    Image source(Header{5, 0, 0, 0, 0});
    source.Find({Section::Coils, 2})->SetName("SRC2");
    source.Find({Section::Coils, 2})->SetComment("from source");
    mnemonic::SaveMnemonicFile(h.files, "OTHER.MNE", source);
    // Only three holding registers, so that two entries fit from 40002 but not from 40003.
    WriteFile(Image(Header{0, 0, 0, 3, 0}));
    h.keys
        .Type(K::Tab, K::Tab, K::Enter, "OTHER.MNE", K::Enter, K::Down, "00002", K::Enter, K::Down,
              "40003", K::Enter, K::Down, "2", K::Enter, K::Down, K::Down, K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(Left(29), "Bad Range On Destination File"); });
    // The message is taken back whole, though it runs past its half.
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Row(2, 5, 64), std::string(64, ' ')); });
    // Starting at 40002 the two entries fill 40002 and 40003 exactly, so the same copy now goes
    // through.
    h.keys
        .Type(K::Up, K::Up, K::Up, K::Up, "40002", K::Enter, K::Down, K::Down, "OLD", K::Enter,
              K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(Row(15, 33, 14), "Task Completed"); });
    // Now the source is too short: two entries from 00005 would need 00006, but OTHER.MNE has five
    // coils.
    h.keys
        .Type(K::Enter, K::Enter, K::Down, "00005", K::Enter, K::Down, K::Down, "2", K::Enter,
              K::Down, K::Down, K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(Left(24), "Bad Range On Source File"); });
    h.keys.Type(K::Enter, K::Esc, "R");
    Run(Ends::MainMenu());
    const Image file = File();
    // A name is five characters wide, so the four of SRC2 come back with a space. The comment
    // below has the typed OLD put before the source's own text.
    EXPECT_EQ(file.Find({Section::HoldingRegisters, 2})->Name(), "SRC2 ");
    EXPECT_EQ(symbols::Trim(file.Find({Section::HoldingRegisters, 2})->Comment()),
              "OLD from source");
    // 40001 lies just before the target range and must not be touched.
    EXPECT_TRUE(file.Find({Section::HoldingRegisters, 1})->IsBlank());
}

} // namespace
} // namespace symbols

namespace symbols {
namespace {

TEST(SymbolsFailure, WithoutTheProjectSettingsTheFatalBoxSaysSo) {
    // Made without the fixture, whose constructor would write VKT7.CFG; only the colours are
    // supplied.
    plat::test::Harness h;
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(23, 10, 26), "File Configuration Missing"); })
        .Type(K::Enter);
    h.Run(RunSymbols, Ends::MainMenu());
}

TEST(SymbolsFailure, AFileThatCannotBeWrittenEndsInTheFatalBoxAndTheMainMenu) {
    plat::test::Harness h;
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    // A file name that is a directory: no message the user could act on.
    ASSERT_EQ(::mkdir((h.files.Root() + "/SUB.MNE").c_str(), 0755), 0);
    h.keys
        .Type("C", "SUB.MNE", K::Enter, K::Down, "4", K::Enter, K::Down, K::Down, K::Down, K::Down,
              K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(10, 31, 19), "File Already Exists"); })
        .Type(K::Left, K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(23, 10, 16), "Line Error: 110 ");
            EXPECT_EQ(h.screen.Text(23, 61, 16), "  Fatal Error   ");
        })
        .Type(K::Enter);
    // The Enter after the check closes the fatal box, and the program must still end in the main
    // menu.
    h.Run(RunSymbols, Ends::MainMenu());
}

} // namespace
} // namespace symbols
