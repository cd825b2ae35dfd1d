// Fault rules: one case per action, then the ways a rule picks requests.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ksim/faults.h"
#include "tests/ksim/rig.h"

namespace ksimtest {
namespace {

// The reply to a read of word 53 (256) of the default model.
Bytes Word53Reply(uint8_t station = 1) {
    return Frame({station, 126, 7, 3, 1, 0, 0, 53, 0x01, 0x00});
}

// Each rule runs on a fresh rig and the whole reply is compared, check bytes included. An empty
// expected value means that nothing may come back.
TEST(KsimFaults, ReplyDamage) {
    Bytes good = Word53Reply();
    Bytes badCrc = good;
    badCrc[good.size() - 1] ^= 0xFF, badCrc[good.size() - 2] ^= 0xFF;
    Bytes noByte2 = good;
    // Positions count from 0, so byte 2 is the 7. The check bytes remain those of the whole frame,
    // whereas station:7 is expected with a check worked out for the changed station.
    noByte2.erase(noByte2.begin() + 2);
    Bytes prefixed = FromHex("AA55" + Hex(good));
    struct Case {
        const char *rule;
        Bytes expected;
    } cases[] = {
        {"drop@sub=3", {}},
        {"badcrc@sub=3", badCrc},
        {"truncate:4@sub=3", Bytes(good.begin(), good.begin() + 4)},
        {"dropbyte:2@sub=3", noByte2},
        {"prefix:AA55@sub=3", prefixed},
        {"station:7@sub=3", Word53Reply(7)},
        {"nak:5@sub=3", FromHex("018D070492")},
        {"exc:131,4@fn=126", Frame({1, 131, 4})},
        {"exc:3@sub=3", Frame({1, 0x8D, 3})}, // as the controller answers function 126
        {"rxdrop@sub=3", {}},
        {"reply:010D0B1702@sub=3", Frame({1, 13, 11, 23, 2})},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.Login();
        rig.station.ArmFault(c.rule, rig.now);
        EXPECT_EQ(Hex(rig.Send(ReadWords(53, 1))), Hex(c.expected)) << c.rule;
        // A rule without once, nth or every stays armed, so the second read is damaged too. The
        // read after ClearFaults shows that nothing of it stays behind.
        EXPECT_EQ(Hex(rig.Send(ReadWords(53, 1))), Hex(c.expected)) << c.rule << " (every time)";
        rig.station.ClearFaults();
        EXPECT_EQ(Hex(rig.Send(ReadWords(53, 1))), Hex(good)) << c.rule << " cleared";
    }
}

// A stale reply: the request is carried out, and the reply that goes out is
// the one last sent to another kind of request.
TEST(KsimFaults, StaleAnswersWithTheReplyOfAnotherKindOfRequest) {
    Rig rig;
    rig.Login();
    const int holding = 0x8000 + 48; // 40001
    const Bytes word53 = rig.Send(ReadWords(53, 1));
    rig.station.ArmFault("stale@sub=4", rig.now);
    EXPECT_EQ(Hex(rig.Send(WriteWords(holding, {0x1234}))), Hex(word53));
    rig.station.ClearFaults();
    // The write's own reply was replaced, so reading the register back is how the test sees that
    // the write took place.
    const Bytes read = rig.Send(ReadWords(holding, 1));
    EXPECT_EQ(ReplyWords(read), std::vector<uint16_t>{0x1234}) << "carried out";
    // A read after the read: the last reply of another kind is the write's.
    const Bytes write = rig.Send(WriteWords(holding, {1}));
    // This read puts a reply of the same kind as the next request in between. Replaying simply the
    // last reply would return this one, so the check below tells the two behaviours apart.
    rig.Send(ReadWords(holding, 1));
    rig.station.ArmFault("stale@sub=3", rig.now);
    EXPECT_EQ(Hex(rig.Send(ReadWords(53, 1))), Hex(write));
}

TEST(KsimFaults, NakLatchesItsCodeAndTheRequestIsNotCarriedOut) {
    Rig rig;
    rig.Login();
    // nth counts matching requests from 1, so i = 2 is the refused write, aimed at node 2705 + 2 =
    // 2707. The writes on either side go through.
    rig.station.ArmFault("nak:5@sub=7,nth=3", rig.now);
    for (int i = 0; i < 4; ++i) {
        Bytes reply = rig.Send(WriteLogic(2705 + i, {{7, 0}}));
        EXPECT_EQ(reply.at(1), i == 2 ? 0x8D : 126) << "write " << i + 1;
        if (i == 2) {
            EXPECT_EQ(rig.LatchedCode(), 5);
        }
    }
    EXPECT_EQ(rig.controller.memory().logic[2707].type, 5) << "the refused write left no node";
    EXPECT_EQ(rig.controller.memory().logic[2708].type, 7);
}

TEST(KsimFaults, Pad256MakesAnOverfullReply) {
    Rig rig;
    rig.station.ArmFault("pad256@sub=3,once", rig.now);
    Bytes padded = rig.Send(ReadWords(53, 1));
    ASSERT_EQ(padded.size(), 256u);
    EXPECT_EQ(Hex(Bytes(padded.begin(), padded.begin() + 12)), Hex(Word53Reply()));
    EXPECT_EQ(rig.Send(ReadWords(53, 1)).size(), 12u) << "once";
}

TEST(KsimFaults, BusyThenPollsUntilTheReply) {
    Rig rig;
    rig.Login();
    // With busy:2 the request gets exception 5, two polls get 0x8E (poll function 14 plus 128)
    // with 5, and the third poll brings the real reply.
    rig.station.ArmFault("busy:2@sub=1", rig.now);
    EXPECT_EQ(Hex(rig.Send(Programming(1))), "018D058553");
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5})));
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5})));
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 126, 2, 1, 0})));

    // In this style the exception byte is the function plus 128, here 126 + 128 = 254 = 0xFE,
    // instead of 0x8D. Without a number, busy leaves no waiting polls: the first one has the
    // reply.
    Rig plus({.exceptions = ksim::ExceptionStyle::Plus128});
    plus.Login();
    plus.station.ArmFault("busy@sub=1", plus.now);
    EXPECT_EQ(Hex(plus.Send(Programming(1))), "01FE05A063");
    EXPECT_EQ(Hex(plus.Send(Poll())), Hex(Frame({1, 126, 2, 1, 0})));
}

TEST(KsimFaults, BusyForeverNeverCompletes) {
    Rig rig;
    rig.Login();
    rig.station.ArmFault("busyforever@sub=1", rig.now);
    EXPECT_EQ(Hex(rig.Send(Programming(1))), "018D058553");
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5}))) << i;
}

TEST(KsimFaults, ClearEndsADeferredReplyToo) {
    Rig rig;
    rig.Login();
    // The modifier once uses the rule up on this request, so ClearFaults later finds only the
    // deferred reply to remove. If it left that in place, polls would go on getting 0x8E.
    rig.station.ArmFault("busyforever@sub=1,once", rig.now);
    EXPECT_EQ(Hex(rig.Send(Programming(1))), "018D058553");
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5})));
    rig.station.ClearFaults();
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 14, 3, 2, 0, 0})));
    EXPECT_EQ(rig.Send(ReadWords(101, 1)).at(1), 126);
}

TEST(KsimFaults, DelayAndSplitMoveBytesInTime) {
    Rig rig;
    rig.station.ArmFault("delay:500@sub=3,once", rig.now);
    // The 0.4 s window closes before the 500 ms delay is over; the next 0.2 s reach past it, to
    // 0.6 s.
    EXPECT_TRUE(rig.Send(ReadWords(53, 1), 0.4).empty());
    EXPECT_EQ(Hex(rig.Collect(0.2)), Hex(Word53Reply()));

    rig.station.ArmFault("split:3,200@sub=3,once", rig.now);
    EXPECT_EQ(rig.Send(ReadWords(53, 1), 0.1).size(), 3u);
    EXPECT_EQ(rig.Collect(0.2).size(), 9u);
}

TEST(KsimFaults, StatusBatteryAndMemoryProtectChangeTheStatusWords) {
    Rig rig;
    rig.station.ArmFault("status:105=0x2004", rig.now);
    // The given bits are added to the normal word: 0x8000 with 0x2004 makes 0xA004.
    EXPECT_EQ(rig.Word(105), 0xA004);
    rig.station.ArmFault("battery:bad", rig.now);
    rig.station.ArmFault("memprotect:on", rig.now);
    EXPECT_EQ(rig.Word(101), 0xF1D0) << "battery bad (bit 4), protect on (bit 5 clear)";
    rig.station.ClearFaults();
    EXPECT_EQ(rig.Word(101), 0xF1E0);
    EXPECT_EQ(rig.Word(105), 0x8000);
}

TEST(KsimFaults, RulesPickTheirRequests) {
    // Position i in fires is request i + 1, a read of word 53 + i: every=3 hits requests 3 and 6,
    // and addr=55-56 includes both ends. Conditions joined by a comma must all hold, so sub=4
    // excludes these reads, which are sub 3. Probabilities 1 and 0 make the result independent of
    // the seed.
    struct Case {
        const char *rule;
        const char *fires; // over eight reads of words 53..60
    } cases[] = {
        {"drop@every=3", "..x..x.."},       {"drop@once", "x......."},
        {"drop@nth=2", ".x......"},         {"drop@addr=55-56", "..xx...."},
        {"drop@fn=126,sub=4", "........"},  {"drop@prob=1,seed=3", "xxxxxxxx"},
        {"drop@prob=0,seed=3", "........"},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.station.ArmFault(c.rule, rig.now);
        std::string seen;
        for (int i = 0; i < 8; ++i)
            seen += rig.Send(ReadWords(53 + i, 1)).empty() ? 'x' : '.';
        EXPECT_EQ(seen, c.fires) << c.rule;
    }
}

// Refusal comes from parsing, before a rule is armed. The list mixes unknown names, arguments that
// are malformed, missing or too many, and a hex string with an odd number of digits.
TEST(KsimFaults, BadRulesAreRefused) {
    for (const char *bad : {"explode", "nak:x", "exc:1,2,3", "stale:1", "drop@fn", "drop@colour=2",
                            "status:102=1", "battery:maybe", "prefix:ABC"})
        EXPECT_THROW(ksim::ParseFault(bad), std::invalid_argument) << bad;
}

} // namespace
} // namespace ksimtest

namespace ksimtest {
namespace {

ksim::LineTiming StrictLine() {
    ksim::LineTiming t;
    t.strictGap = true;
    t.resetTime = 0;
    return t;
}

// On a strict line a request that starts inside the silence after a reply
// runs into it and is line noise; one sent after the silence is answered.
TEST(KsimLine, StrictLineRefusesARequestInsideTheGap) {
    Rig rig({}, StrictLine());
    ASSERT_FALSE(rig.Login().empty());
    const double ch = rig.station.CharTime();
    rig.now -= 0.01; // back to the end of the reply's last byte
    // 1.5 character times is well inside the silence of 3.5 that the next test reckons with.
    rig.now += 1.5 * ch;
    EXPECT_TRUE(rig.Send(ReadWords(101, 1), 0.2).empty()) << "answered inside the gap";
    rig.now += 0.01;
    EXPECT_FALSE(rig.Send(ReadWords(101, 1), 0.2).empty()) << "not answered after the gap";
    EXPECT_FALSE(Rig({},
                     [] {
                         ksim::LineTiming t = StrictLine();
                         t.strictGap = false;
                         return t;
                     }())
                     .Send(ReadWords(101, 1), 0.2)
                     .empty());
}

// The exception to a request of a function it does not know comes after the
// request's own line time and the silence that ends it, like any reply.
TEST(KsimLine, AnUnknownFunctionIsAnsweredAtTheLinePace) {
    ksim::LineTiming paced;
    paced.resetTime = 0;
    Rig rig({}, paced);
    const Bytes request =
        Frame({1, 0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    const double sent = rig.now, ch = rig.station.CharTime();
    rig.station.Receive(sent, request);
    double first = -1;
    for (int i = 0; i < 1000 && first < 0; ++i) {
        // Taking the maximum keeps the clock from running backwards when the deadline is already
        // past. The limit of 1000 rounds ends the loop if no reply comes, and first then stays at
        // -1.
        rig.now = std::max(rig.now, rig.station.NextDeadline());
        rig.station.Advance(rig.now);
        if (!rig.station.TakeDue(rig.now).empty()) first = rig.now;
    }
    ASSERT_GE(first, 0) << "no reply";
    // Frame adds two check bytes to the 20 given, so the request is 22 bytes long and the reply
    // may not start before 25.5 character times.
    EXPECT_GE(first - sent, (request.size() + 3.5) * ch);
}

} // namespace
} // namespace ksimtest
