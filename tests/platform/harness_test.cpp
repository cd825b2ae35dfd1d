#include "platform/test/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/cp437.h"

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ending;
using plat::test::Ends;

namespace {

// A tiny program: echoes typed letters on row 1, prints on F1, chains on Esc.
void EchoProgram(plat::Platform &p) {
    int col = 1;
    for (;;) {
        const plat::KeyCode k = p.keyboard.Wait();
        if (k == K::Esc) p.launcher.ReplaceWith("MAINMENU");
        if (k == K::F1) {
            auto lst = p.lists.Open("LPT1:", plat::ListMode::Output);
            lst->WriteLine(p.screen.Text(1, 1, col - 1));
            lst->Close();
        } else if (k == K::F10) {
            p.launcher.EndToOs();
        } else if (!k.extended()) {
            p.screen.Write(1, col++, std::string(1, static_cast<char>(k.ch)), 0x1F);
        }
    }
}

TEST(Harness, CheckpointsSeeTheScreenAtTheNextWait) {
    plat::test::Harness h;
    bool checked = false;
    h.keys.Type("ab").Then([&] {
        EXPECT_EQ(h.screen.Text(1, 1, 2), "ab");
        EXPECT_EQ(h.screen.At(1, 2).attr, 0x1F);
        h.keys.Type('c', K::F1, K::Esc);
        checked = true;
    });
    const auto r = h.Run(EchoProgram, Ends::MainMenu());
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.ending, Ending::Chained);
    EXPECT_EQ(r.next, "MAINMENU");
    EXPECT_EQ(h.Printed("LPT1"), "abc\r\n");
}

// Keys typed ahead wait like any key until the program discards them; the
// discard stops at a key typed later and at a checkpoint.
TEST(Harness, TypedAheadKeysGoOnlyWhenDiscarded) {
    plat::test::Harness h;
    h.keys.TypeAhead("ab").Type("c").TypeAhead("d").Then([] {}).TypeAhead("e");
    h.keys.DiscardTypedAhead();
    EXPECT_EQ(h.keys.Unused(), "'c' 'd' (typed ahead) checkpoint at harness_test.cpp:53 "
                               "'e' (typed ahead)");
    EXPECT_EQ(h.keys.Wait(), K::Char('c'));
    h.keys.DiscardTypedAhead();             // 'd' goes, the checkpoint stays
    EXPECT_EQ(h.keys.Poll(), K::Char('e')); // after the checkpoint ran
    h.keys.TypeAhead("f");
    EXPECT_EQ(h.keys.Wait(), K::Char('f')); // not discarded: a key like any
}

TEST(Harness, EndsWhenTheScriptRunsOutOrTheProgramEndsToTheOs) {
    plat::test::Harness h;
    h.keys.Type("x");
    EXPECT_EQ(h.Run(EchoProgram, Ends::Waiting()).ending, Ending::ScriptExhausted);
    h.keys.Type(K::F10);
    EXPECT_EQ(h.Run(EchoProgram, Ends::ToOs()).ending, Ending::EndedToOs);
}

// The runs below break their script; EXPECT_NONFATAL_FAILURE takes no
// locals, so each builds its own harness.
void CheckpointAfterTheEnd(const Ends &expected) {
    plat::test::Harness h;
    h.keys.Type("a", K::Esc).Then([] {}).Type("b");
    h.Run(EchoProgram, expected);
}

void EndsOtherwise(const Ends &expected) {
    plat::test::Harness h;
    h.keys.Type("ab", K::F10);
    h.Run(EchoProgram, expected);
}

TEST(Harness, ARunThatEndsWithTheScriptUnusedFails) {
    // What was left is listed: the checkpoint by its line, the key by name.
    EXPECT_NONFATAL_FAILURE(CheckpointAfterTheEnd(Ends::MainMenu()),
                            "started MAINMENU with the script unused: checkpoint at "
                            "harness_test.cpp:");
    EXPECT_NONFATAL_FAILURE(CheckpointAfterTheEnd(Ends::MainMenu()), " 'b'");
    // Keys alone, with no checkpoint among them.
    EXPECT_NONFATAL_FAILURE(
        {
            plat::test::Harness h;
            h.keys.Type(K::F10, K::Enter, K::Alt('x'));
            h.Run(EchoProgram, Ends::ToOs());
        },
        "the script unused: Enter Alt-X");
}

TEST(Harness, AScriptLeftWithoutARunFailsAtTheEnd) {
    // A routine driven with the keyboard directly that never reaches the
    // checkpoint.
    EXPECT_NONFATAL_FAILURE(
        {
            plat::test::Harness h;
            h.keys.Type(K::Enter).Then([] {});
            EXPECT_EQ(h.keys.Wait(), K::Enter);
        },
        "The test ended with the script unused: checkpoint at harness_test.cpp:");
}

TEST(Harness, ARunThatEndsOtherwiseThanExpectedFailsWithTheScreen) {
    EXPECT_NONFATAL_FAILURE(EndsOtherwise(Ends::MainMenu()),
                            "ended to the operating system; expected: started MAINMENU");
    EXPECT_NONFATAL_FAILURE(EndsOtherwise(Ends::Waiting()), " 1|ab\n");
    EXPECT_NONFATAL_FAILURE(EndsOtherwise(Ends::Started("LADEDIT").EarlyEnd()),
                            "expected: started LADEDIT");
}

TEST(Harness, AnExpectedEarlyEndPassesAndDropsTheRest) {
    plat::test::Harness h;
    bool ran = false;
    h.keys.Type("a", K::Esc).Then([&] { ran = true; }).Type("b");
    EXPECT_EQ(h.Run(EchoProgram, Ends::MainMenu().EarlyEnd()).next, "MAINMENU");
    EXPECT_FALSE(ran);
    EXPECT_EQ(h.keys.Unused(), "");
    // The next run starts on an empty script.
    EXPECT_EQ(h.Run(EchoProgram, Ends::Waiting()).ending, Ending::ScriptExhausted);
    EXPECT_EQ(h.screen.Text(1, 1, 1), " ");
    // Any() takes every ending; only the unused script is still judged.
    h.keys.Type(K::F10);
    EXPECT_EQ(h.Run(EchoProgram, Ends::Any()).ending, Ending::EndedToOs);
}

TEST(Harness, IdlePollsEndAPollingLoop) {
    plat::test::Harness h;
    h.keys.maxIdlePolls = 5;
    int polls = 0;
    const auto r = h.Run(
        [&](plat::Platform &p) {
            for (;;) {
                ++polls;
                if (p.keyboard.Poll()) FAIL();
            }
        },
        Ends::Waiting());
    EXPECT_EQ(r.ending, Ending::ScriptExhausted);
    EXPECT_EQ(polls, 6);
}

TEST(Harness, FollowsRegisteredProgramsWithABlankScreen) {
    plat::test::Harness h;
    h.RegisterProgram("MAINMENU", [&](plat::Platform &p) {
        EXPECT_EQ(p.screen.Text(1, 1, 1), " ");
        p.launcher.ReplaceWith("LADEDIT");
    });
    h.keys.Type("q", K::Esc);
    const auto r = h.Run(EchoProgram, Ends::Started("LADEDIT"));
    EXPECT_EQ(r.ran, std::vector<std::string>{"MAINMENU"});
    EXPECT_EQ(r.next, "LADEDIT");
}

TEST(Harness, SerialPortRecordsFramesAndAnswersFromTheScript) {
    plat::test::Harness h;
    h.serial.respond = [](std::span<const uint8_t> frame) {
        return std::vector<uint8_t>{frame[0], 0x55};
    };
    h.serial.replyDelayPolls = 2;
    h.serial.Open("COM1:9600,e,8,1");
    const uint8_t frame[] = {1, 126, 0};
    h.serial.Write(frame);
    EXPECT_EQ(h.serial.BytesWaiting(), 0);
    EXPECT_EQ(h.serial.BytesWaiting(), 2);
    EXPECT_EQ(h.serial.Read(10), (std::vector<uint8_t>{1, 0x55}));
    EXPECT_EQ(h.serial.frames.size(), 1u);
    EXPECT_EQ(h.serial.opens, std::vector<std::string>{"COM1:9600,e,8,1"});
}

} // namespace
