// The frame run headless: settings files, failure boxes, help viewer, Alt-H,
// field editor and confirmation box.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/frame.h"
#include "common/help_files.h"
#include "common/menu.h"
#include "help_fixture.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace common {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::MakeAttr;
using plat::test::Ending;
using plat::test::Ends;

// Drives a Frame through a test harness that supplies its files, keys and screen. A test writes
// its files and queues keys in h.keys, with Then steps that look at the screen between them,
// before RunFrame starts the body that uses them up. The Ends argument says how the run has to
// finish: by returning, by going to the main menu, or by waiting for a key that is not there. The
// harness outlives the Frame, so files and screen can still be examined after the run.
class FrameTest : public ::testing::Test {
protected:
    plat::test::Harness h;
    FrameStyle style{.title = "╡ Test Frame ╞"_cp, .banner = "BANNER"_cp, .rungMarks = true};

    // As a default argument, Where::Here() is evaluated in the calling test and not in this
    // helper.
    plat::test::RunResult RunFrame(const Ends &expected, const std::function<void(Frame &)> &body,
                                   plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(
            [&](plat::Platform &p) {
                // The Frame lives just as long as this callback, so a body must not keep a
                // reference to it. The body goes through f.Run because that is where a thrown
                // failure is turned into the failure box and the exit to the main menu.
                Frame f(p, style);
                f.Run([&] { body(f); });
            },
            expected, where);
    }

    void WriteHelp(const std::map<int, int> &topicLines, std::optional<size_t> indexBytes = {},
                   std::optional<size_t> textRecords = {}) {
        test::WriteHelpFiles(h.files, topicLines, indexBytes, textRecords);
    }

    // The text area of the help box is 52 columns wide from column 22. Its first line is on row 16
    // and its eighth on row 23.
    std::string HelpRow(int row) { return h.screen.Text(row, 22, 52); }
    static std::string Line(int topic, int n) { return test::HelpText(topic, n); }
};

// ------------------------------------------------------------ settings files

TEST_F(FrameTest, MissingColourFileShowsWhiteOnBlackAndLoadsDefaults) {
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(23, 10, 42), "Color Configuration File Missing: VKT7.INI");
        EXPECT_EQ(h.screen.At(23, 10).attr, MakeAttr(15, 0));
        EXPECT_EQ(h.screen.Text(21, 1, 2), "╔═"_cp);
        EXPECT_EQ(h.screen.At(20, 1).ch, ' '); // no frame is closed while settings are read
    });
    h.keys.Type(K::Esc).Then([&] {
        EXPECT_EQ(h.screen.At(23, 10).ch, ' '); // the screen is restored
        EXPECT_FALSE(h.screen.Monochrome());
    });
    // The WaitKey after the reading gives the second queued check a moment at which the box is
    // gone but the program still runs. No key is left by then, so the run has to end waiting.
    RunFrame(Ends::Waiting(), [&](Frame &f) {
        f.ReadColourTable();
        EXPECT_EQ(f.Colours().slot, DefaultColourTable().slot);
        f.WaitKey();
    });
}

TEST_F(FrameTest, ShortColourFileGivesZeroSlotsAndMonochrome) {
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(" 3 ");
    // The name is in lower case here, while the frame asks for VKT7.INI, so the lookup must ignore
    // case.
    h.files.WriteLines("vkt7.ini", ten);
    const auto r = RunFrame(Ends::Returned(), [&](Frame &f) {
        f.ReadColourTable();
        EXPECT_EQ(f.Colours()[9], 3);
        EXPECT_EQ(f.Colours()[10], 0);
        EXPECT_EQ(f.Colours()[35], 0);
    });
    EXPECT_EQ(r.ending, Ending::Returned);
    EXPECT_TRUE(h.screen.Monochrome());
    // A short file is not a failure: no box is shown, so no key is waited for.
    EXPECT_EQ(h.keys.waits, 0);
}

TEST_F(FrameTest, WritingTheColourTableKeepsSpareSlots) {
    std::vector<std::string> lines;
    // 40 lines are the 36 defined slots and 4 spare ones. Each value equals its index, so a slot
    // written to the wrong line would show up.
    for (int i = 0; i < 40; ++i)
        lines.push_back(" " + std::to_string(i) + " ");
    h.files.WriteLines("VKT7.INI", lines);
    RunFrame(Ends::Returned(), [&](Frame &f) {
        f.ReadColourTable();
        f.Colours().slot[33] = 0;
        f.WriteColourTable();
    });
    const auto back = h.files.ReadLines("VKT7.INI");
    ASSERT_EQ(back.size(), 40u);
    EXPECT_EQ(back[33], " 0 ");
    EXPECT_EQ(back[37], " 37 ");
}

TEST_F(FrameTest, TwoLineSettingsFileIsCompletedTo13Lines) {
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    RunFrame(Ends::Returned(), [&](Frame &f) {
        f.ReadProjectSettings();
        EXPECT_EQ(f.Settings().EnvironmentFile(), "PUMP.EVN");
        EXPECT_EQ(f.Settings().ListDevice(), "LPT1:");
    });
    // The body never asks for a write, so these 13 lines were put in the file by
    // ReadProjectSettings itself.
    const auto lines = h.files.ReadLines("VKT7.CFG");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[4], "LPT1:");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "PUMP.EVN");
    const auto bytes = h.files.ReadAll("VKT7.CFG");
    // Eight characters and the line end make the last ten bytes, so nothing may follow the final
    // CR LF, not even an end-of-file mark.
    EXPECT_EQ(std::string(bytes.end() - 10, bytes.end()), "PUMP.EVN\r\n");
}

TEST_F(FrameTest, UnusableSettingsFileIsFatalAndLeftAlone) {
    struct Case {
        const char *name;
        bool present;
        std::string_view says;
    };
    for (const Case &c :
         {Case{"one line", true, "VKT7.CFG needs the project and library lines"},
          Case{"missing", false, "Project settings file VKT7.CFG cannot be read"},
          Case{"unreadable", false, "Project settings file VKT7.CFG cannot be read"}}) {
        SCOPED_TRACE(c.name);
        const bool present = c.present;
        // A new harness for each case keeps the file or directory made by one case out of the
        // next.
        plat::test::Harness fresh;
        if (present) fresh.files.WriteLines("VKT7.CFG", {"PUMP"});
        // A directory of that name stands in the way of opening the file. Exists is still expected
        // to be false for it, which is why the case has present set to false.
        if (std::string_view(c.name) == "unreadable")
            std::filesystem::create_directory(fresh.PathOf("VKT7.CFG"));
        fresh.keys
            .Then([&] {
                EXPECT_EQ(fresh.screen.Text(22, 10, static_cast<int>(c.says.size())), c.says);
                // The test sets no step, so the 7 has to come from the frame.
                EXPECT_EQ(fresh.screen.Text(23, 10, 14), "Line Error: 7 ");
                EXPECT_EQ(fresh.screen.Text(23, 61, 16), "  Fatal Error   ");
                EXPECT_EQ(fresh.screen.At(23, 10).attr, MakeAttr(15, 0));
            })
            .Type(K::Enter);
        fresh.Run(
            [&](plat::Platform &p) {
                Frame f(p, style);
                f.Run([&] { f.ReadProjectSettings(); });
                // Enter at the fatal box must leave the program from inside ReadProjectSettings,
                // so control may not come back to this line.
                ADD_FAILURE() << "the program went on";
            },
            Ends::MainMenu());
        EXPECT_EQ(fresh.files.Exists("VKT7.CFG"), present);
        if (present) {
            EXPECT_EQ(fresh.files.ReadLines("VKT7.CFG"), std::vector<std::string>{"PUMP"});
        }
    }
}

// ------------------------------------------------------------ failures

TEST_F(FrameTest, OtherFailureShowsStepAndTypeThenMainMenu) {
    h.keys
        .Then([&] {
            // The drawn frame normally ends on row 25. While the failure box is up, its bottom
            // edge is drawn on row 20 instead, in the frame's own colours, and the box takes the
            // rows below.
            EXPECT_EQ(h.screen.Text(20, 1, 3), "╚══"_cp);
            EXPECT_EQ(h.screen.At(20, 1).attr, MakeAttr(14, 1));
            EXPECT_EQ(h.screen.Text(23, 10, 15), "Line Error: 123");
            EXPECT_EQ(h.screen.Text(23, 30, 8), "Type: 28");
            EXPECT_EQ(h.screen.Text(22, 60, 18), "┌────────────────┐"_cp);
        })
        .Type('x');
    const auto r = RunFrame(Ends::MainMenu(), [&](Frame &f) {
        f.DrawFrame();
        // The step set last is what the box reports as "Line Error: 123"; the 28 after "Type:" is
        // the number carried by the IoError.
        f.SetStep(123);
        throw plat::IoError(28, "write", "PUMP");
    });
    EXPECT_EQ(r.ending, Ending::Chained);
    EXPECT_EQ(r.next, "MAINMENU");
}

TEST_F(FrameTest, KnownFailureContinuesWithTheScreenRestored) {
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(23, 10, 20), "Library File Missing"); }).Type(' ');
    const auto r = RunFrame(Ends::Returned(), [&](Frame &f) {
        f.DrawFrame();
        // Rows 20 to 25 over the full width are where the closed frame and the box appear.
        // Comparing cells, not just text, also catches a colour that was not put back.
        const auto before = h.screen.CopyOut({20, 25, 1, 80});
        f.ShowFailure("Library File Missing");
        EXPECT_EQ(h.screen.CopyOut({20, 25, 1, 80}), before);
    });
    EXPECT_EQ(r.ending, Ending::Returned);
}

// ------------------------------------------------------------ furniture

TEST_F(FrameTest, DrawFrameLaysOutTheFixedRows) {
    RunFrame(Ends::Returned(), [&](Frame &f) { f.DrawFrame(); });
    const auto &s = h.screen;
    EXPECT_EQ(s.At(1, 40).attr, MakeAttr(15, 4)); // menu bar 11/10
    EXPECT_EQ(s.At(2, 40).attr, MakeAttr(4, 15)); // message line 10/24
    EXPECT_EQ(s.Text(3, 1, 2), "╔═"_cp);
    EXPECT_EQ(s.Text(3, 30, 14), "╡ Test Frame ╞"_cp);
    EXPECT_EQ(s.At(3, 30).attr, MakeAttr(14, 1));
    // The fixture's style turns rungMarks on. The left edge then has a mark on rows 4 and 22 and a
    // plain line on row 5, while the right edge is plain there.
    EXPECT_EQ(s.Text(4, 1, 1), "╟"_cp);
    EXPECT_EQ(s.Text(5, 1, 1), "║"_cp);
    EXPECT_EQ(s.Text(22, 1, 1), "╟"_cp);
    EXPECT_EQ(s.Text(5, 80, 1), "║"_cp);
    EXPECT_EQ(s.Text(25, 1, 2), "╚═"_cp);
    EXPECT_EQ(s.Text(25, 80, 1), "╝"_cp);
    std::string banner;
    // The banner runs down the right edge, one letter to a row, so its six letters replace the
    // border on rows 6 to 11.
    for (int row = 6; row <= 11; ++row)
        banner += s.Text(row, 80, 1);
    EXPECT_EQ(banner, "BANNER");
    EXPECT_EQ(s.At(6, 80).attr, MakeAttr(15, 0));  // banner 7/6
    EXPECT_EQ(s.At(10, 40).attr, MakeAttr(14, 1)); // work area 4/3
}

TEST_F(FrameTest, MessageLine) {
    RunFrame(Ends::Returned(), [&](Frame &f) {
        f.DrawFrame();
        f.ShowMessage("left", "right");
        EXPECT_EQ(h.screen.Text(2, 5, 4), "left");
        EXPECT_EQ(h.screen.Text(2, 45, 5), "right");
        f.ClearMessage();
        EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' '));
        // Clearing must not leave the message line's 4 on 15 as the current attribute, or text
        // written next would take those colours.
        EXPECT_EQ(h.screen.Attribute(), MakeAttr(15, 0));
    });
}

// ------------------------------------------------------------ help

TEST_F(FrameTest, HelpIndexOf99BytesShowsNothing) {
    // The fixture writes an index of at least ten topics at ten bytes each, so 99 bytes is one
    // short of the 100 it makes here. Topic 1's own record is still whole, yet the index is
    // refused.
    WriteHelp({{1, 3}}, 99);
    const auto r = RunFrame(Ends::Returned(), [&](Frame &f) { f.ShowHelp(1); });
    EXPECT_EQ(r.ending, Ending::Returned);
    EXPECT_EQ(h.keys.waits, 0);
    // Row 14, column 20 is the top left corner of the help box, so a space there means the box was
    // not drawn.
    EXPECT_EQ(h.screen.At(14, 20).ch, ' ');
}

TEST_F(FrameTest, HelpTopicBeyondTheFilesShowsNothing) {
    struct Case {
        const char *name;
        int topic;
        std::optional<size_t> textRecords;
    };
    // Topic 40 would need index bytes 390 to 399 of a file of 100. In the last case topic 1 uses
    // text records 1 and 2, so topic 2 starts at record 3 of a file cut to 2. Each time ShowHelp
    // returns without a box or a wait.
    for (const Case &c : {Case{"index record past the end", 40, {}}, Case{"topic 0", 0, {}},
                          Case{"text past the end of SHELP", 2, 2}}) {
        SCOPED_TRACE(c.name);
        WriteHelp({{1, 2}, {2, 4}}, {}, c.textRecords);
        const auto r = RunFrame(Ends::Returned(), [&](Frame &f) { f.ShowHelp(c.topic); });
        EXPECT_EQ(r.ending, Ending::Returned);
        EXPECT_EQ(h.keys.waits, 0);
    }
}

TEST_F(FrameTest, HelpStopsAtTheEndOfTheTextFile) {
    // Topic 1 takes records 1 and 2 and topic 2 takes 3 to 8. Cutting the file to 5 records leaves
    // 3, 4 and 5, so row 18 has the last line and row 19 is blank.
    WriteHelp({{1, 2}, {2, 6}}, {}, 5); // topic 2 has only 3 of its lines
    h.keys
        .Then([&] {
            EXPECT_EQ(HelpRow(18), Line(2, 3));
            EXPECT_EQ(HelpRow(19), std::string(52, ' '));
        })
        .Type(K::Esc);
    RunFrame(Ends::Returned(), [&](Frame &f) { f.ShowHelp(2); });
}

TEST_F(FrameTest, HelpTopicOfFiveLinesCannotScroll) {
    WriteHelp({{3, 5}});
    // The same check runs before and after each arrow key: five lines fit in the eight rows, so
    // neither Down nor Up may move them.
    auto shown = [&] {
        EXPECT_EQ(h.screen.Text(14, 20, 17), "╔═╡ Help Screen ╞"_cp);
        EXPECT_EQ(HelpRow(16), Line(3, 1));
        EXPECT_EQ(HelpRow(20), Line(3, 5));
        EXPECT_EQ(HelpRow(21), std::string(52, ' '));
    };
    h.keys.Then(shown).Type(K::Down).Then(shown).Type(K::Up).Then(shown).Type(K::Esc);
    RunFrame(Ends::Returned(), [&](Frame &f) {
        f.DrawFrame();
        f.ShowHelp(3);
        EXPECT_EQ(h.screen.Text(14, 20, 1), " "); // restored
    });
}

TEST_F(FrameTest, LongHelpTopicScrollsWithinBounds) {
    WriteHelp({{1, 10}});
    // Makes a check that the box shows lines first to first + 7. The inner lambda copies first
    // because it runs during the frame, long after top has returned.
    auto top = [&](int first) {
        return [&, first] {
            EXPECT_EQ(HelpRow(16), Line(1, first));
            EXPECT_EQ(HelpRow(23), Line(1, first + 7));
        };
    };
    h.keys.Then(top(1))
        .Type(K::Up)
        .Then(top(1))
        .Type(K::Down)
        .Then(top(2))
        .Type(K::Down, K::Down)
        .Then(top(3)) // 10 lines: offset at most 2
        .Type('x')
        .Then(top(3)) // other keys do nothing
        .Type(K::Up)
        .Then(top(2))
        .Type(K::Esc);
    RunFrame(Ends::Returned(), [&](Frame &f) { f.ShowHelp(1); });
}

TEST_F(FrameTest, AltHShowsTheTopicOfTheHighlightedItem) {
    WriteHelp({{141, 1}});
    // One GetKey call uses up all three keys: Alt-H opens the help box, Esc closes it, and q is
    // what the caller receives.
    h.keys.Type(K::AltH)
        .Then([&] {
            EXPECT_EQ(HelpRow(16), Line(141, 1));
            EXPECT_EQ(h.screen.At(16, 22).attr, MakeAttr(4, 15)); // 17/16
        })
        .Type(K::Esc, 'q');
    RunFrame(Ends::Returned(), [&](Frame &f) {
        const Menu menu{.items = {{"Edit", 0, 139}, {"Spec", 0, 140}, {"Work", 0, 141}}};
        MenuBar bar(f, menu);
        bar.Show();
        // Items count from 1, so this makes Work the highlighted item and its topic 141 the one
        // Alt-H shows.
        bar.Highlight(3);
        EXPECT_EQ(f.GetKey(), K::Char('q'));
    });
}

TEST_F(FrameTest, AltHWithoutATopicWaitsForTheNextKey) {
    WriteHelp({{1, 1}});
    // With topic 0 Alt-H is swallowed without a box, and the same GetKey call goes on to return
    // F1.
    h.keys.Type(K::AltH, K::F1);
    RunFrame(Ends::Returned(), [&](Frame &f) {
        f.SetHelpTopic(0);
        EXPECT_EQ(f.GetKey(), K::F1);
        EXPECT_EQ(h.screen.At(14, 20).ch, ' ');
    });
}

// ------------------------------------------------------------ field editor

TEST_F(FrameTest, FieldEditor) {
    // position is where the cursor starts, counted from 1. text is the field padded to its width,
    // or empty after Esc. key is filled in just the three cases that end with the cursor at
    // position 2 behind a character: 7 left as it was, Backspace from position 3, and Q typed at
    // position 1.
    struct Case {
        const char *name;
        std::string initial;
        int position;
        std::vector<plat::KeyCode> keys;
        std::string text, key;
    };
    // The cast to uint8_t keeps characters above 127 from becoming negative key codes where char
    // is signed.
    auto typed = [](std::string_view s) {
        std::vector<plat::KeyCode> v;
        for (char c : s)
            v.push_back(K::Char(static_cast<uint8_t>(c)));
        return v;
    };
    auto with = [](std::vector<plat::KeyCode> v, std::initializer_list<plat::KeyCode> more) {
        v.insert(v.end(), more);
        return v;
    };
    // The field is five wide and overtypes until Ins is pressed. Typing ABCDEFG fills it with
    // ABCDE, then F and G both land on the last position, giving ABCDG. In insert mode an X at
    // position 2 of ABCDE moves B, C and D right and drops E. Left at position 1 stays put and six
    // Rights stop at 5, so Z lands there and the gap after ABC remains a space.
    const std::vector<Case> cases = {
        {"End blanks the field", "AB", 2, {K::End, K::Enter}, "     ", ""},
        {"Backspace at 1 does nothing", "AB", 1, {K::Backspace, K::Enter}, "AB   ", ""},
        {"typing past the end overwrites the last", "", 1, with(typed("ABCDEFG"), {K::Enter}),
         "ABCDG", ""},
        {"Esc gives an empty text", "AB", 1, {K::Char('x'), K::Esc}, "", ""},
        {"a typed digit survives", "7", 2, {K::Enter}, "7    ", "7"},
        {"Backspace deletes before the cursor", "ABCDE", 3, {K::Backspace, K::Enter}, "ACDE ", "A"},
        {"Del deletes at the cursor", "ABCDE", 1, {K::Del, K::Enter}, "BCDE ", ""},
        {"insert mode pushes the last off",
         "ABCDE",
         2,
         {K::Ins, K::Char('X'), K::Enter},
         "AXBCD",
         ""},
        {"cursor stays within the field",
         "ABC",
         1,
         {K::Left, K::Right, K::Right, K::Right, K::Right, K::Right, K::Right, K::Char('Z'),
          K::Enter},
         "ABC Z",
         ""},
        {"controls and other keys are ignored",
         "AB",
         1,
         {K::Tab, K::F1, K::Char('Q'), K::Enter},
         "QB   ",
         "Q"},
        {"an initial text is cut to the width", "ABCDEFGH", 1, {K::Enter}, "ABCDE", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto k : c.keys)
            h.keys.Type(k);
        RunFrame(Ends::Returned(), [&](Frame &f) {
            f.UseColours(slot::ValueFg, slot::WorkBg);
            const FieldResult r = f.FieldEdit(5, 13, 44, c.initial, c.position);
            EXPECT_EQ(r.text, c.text);
            EXPECT_EQ(r.key, c.key);
            // The cursor is visible while editing and must be hidden again once FieldEdit returns,
            // whether by Enter or Esc.
            EXPECT_FALSE(h.screen.CursorVisible());
        });
        // The harness is shared by the cases, so an editor that stopped early is reported here,
        // before its unused keys reach the next case.
        EXPECT_EQ(h.keys.Pending(), 0u);
    }
}

TEST_F(FrameTest, FieldEditorShowsTheTextAndCursor) {
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(13, 44, 4), "12  ");
            // Position 3 of a field starting at column 44 is column 44 + 3 - 1 = 46, just behind
            // the 2.
            EXPECT_EQ(h.screen.CursorCol(), 46);
            EXPECT_TRUE(h.screen.CursorVisible());
        })
        .Type(K::Enter);
    RunFrame(Ends::Returned(), [&](Frame &f) { f.FieldEdit(4, 13, 44, "12", 3); });
}

TEST(FieldNumberTest, LeadingNumber) {
    EXPECT_EQ(FieldNumber(" 12 "), 12);
    // Spaces are skipped even between digits, so "1 2" reads as 12. Reading stops at another
    // character, and text without a number gives 0.
    EXPECT_EQ(FieldNumber("1 2"), 12);
    EXPECT_EQ(FieldNumber("-7x"), -7);
    EXPECT_EQ(FieldNumber("    "), 0);
    EXPECT_EQ(FieldNumber("abc"), 0);
}

// ------------------------------------------------------------ confirmation

TEST_F(FrameTest, ConfirmTakesOnlyEnterAndSpace) {
    struct Case {
        plat::KeyCode key;
        bool yes;
    };
    // The answer depends on Enter or Space alone. Any other key here, Y included, closes the box
    // at once and counts as no.
    for (const Case &c : {Case{K::Enter, true}, Case{K::Space, true}, Case{K::Esc, false},
                          Case{K::Char('Y'), false}, Case{K::F1, false}}) {
        SCOPED_TRACE(c.key.str());
        h.keys.Then([&] {
            EXPECT_EQ(h.screen.Text(10, 30, 2), "╔═"_cp);
            EXPECT_EQ(h.screen.Text(12, 32, 13), "CLEAR NETWORK");
            EXPECT_EQ(h.screen.Text(15, 37, 6), "│ OK │"_cp);
            EXPECT_EQ(h.screen.At(12, 32).attr, MakeAttr(0, 15));
        });
        h.keys.Type(c.key);
        RunFrame(Ends::Returned(), [&](Frame &f) {
            // Rows 10 to 17 and columns 30 to 50 lie around the box; Confirm must put them back
            // whichever answer is given.
            f.DrawFrame();
            const auto before = h.screen.CopyOut({10, 17, 30, 50});
            EXPECT_EQ(f.Confirm("CLEAR NETWORK", false), c.yes);
            EXPECT_EQ(h.screen.CopyOut({10, 17, 30, 50}), before);
        });
    }
}

TEST_F(FrameTest, WideConfirmCentresHalvesToEven) {
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(10, 22, 2), "╔═"_cp);
            EXPECT_EQ(h.screen.Text(10, 57, 2), "═╗"_cp);
            // An odd length cannot be centred exactly in 80 columns: 33 characters leave 47, here
            // 23 on the left and 24 on the right.
            EXPECT_EQ(h.screen.Text(12, 24, 33), "Exiting Editor Are Changes Saved?");
        })
        .Type(K::Esc);
    RunFrame(Ends::Returned(),
             [&](Frame &f) { f.Confirm("Exiting Editor Are Changes Saved?", true); });
}

TEST(HalfToEvenTest, Halves) {
    // The argument is the number to be halved, and a half goes to the even neighbour: 2.5 gives 2
    // but 3.5 gives 4, where integer division would give 3. For -1 the result is 0, not -1.
    EXPECT_EQ(HalfToEven(5), 2);
    EXPECT_EQ(HalfToEven(7), 4);
    EXPECT_EQ(HalfToEven(4), 2);
    EXPECT_EQ(HalfToEven(-1), 0);
}

} // namespace
} // namespace common
