/*
 * Drives the link through a scripted serial port and checks what an exchange comes to: status,
 * stored reply, messages, boxes and frames sent. A test queues its replies first, because an
 * exchange runs to its end in one call; the port then hands out one queued entry per frame, with
 * delays counted in polls, and records the frames. The recording UI answers the port error box
 * from a list set beforehand. The tests cover the default link at 9600 baud, the opening of the
 * port, and the online parameters at 1200 baud, which have other budgets and ask again without a
 * box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link.h"
#include "recording_ui.h"
#include "scripted_serial.h"

namespace {

using linktest::Bytes;
using linktest::Chunk;
using linktest::Framed;
using linktest::RecordingUi;
using plclink::Link;
using plclink::LinkStatus;

// Opens the link before each test. A failed ASSERT in SetUp skips the test body, so a failure in a
// body is about the exchange and not about the open.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd")); }
    // One scripted answer per request, in turn.
    void Answer(Bytes reply, int after = 20) {
        // `after` counts the polls from the request to the first byte of the reply.
        port.replies.push_back({Chunk{std::move(reply), after}});
    }
    // An entry without chunks uses up one request's turn, so an answer queued after it goes to the
    // next request.
    void Silence() { port.replies.push_back({}); }

    linktest::ScriptedSerial port;
    RecordingUi ui;
    // Keeps using port and ui, so both are declared before it and outlive it.
    Link link{port, ui};
    plclink::RequestBuilder requests{1, plclink::kPcxferProgramming};
};

TEST_F(Exchange, NormalReplyIsStoredWithoutItsCheckValue) {
    // The count 9 covers five bytes, from sub-function 3 to the address 101, and four data bytes.
    // The words therefore start at offset 8.
    Answer(Framed({1, 126, 9, 3, 2, 0, 0, 101, 0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(link.Exchange(requests.ReadWords(101, 2)), LinkStatus::Ok);
    EXPECT_EQ(port.frames, (std::vector<Bytes>{Framed({1, 126, 5, 3, 2, 0, 0, 101})}));
    EXPECT_EQ(link.Reply().Words(plclink::kReadWordsDataOffset, 2),
              (std::vector<uint16_t>{0x1234, 0xABCD}));
    EXPECT_TRUE(ui.messages.empty());
}

// An exception reply carries the function code with 128 added: 126 becomes 0xFE and the poll's 14
// becomes 0x8E. Code 5 reads as busy and 7 as a refusal; 3 counts as a refusal too. 0x8D with code
// 5 is an acknowledge, after which the link polls once for the real answer. Two bytes alone are
// treated like silence, not like damage. The messages quote the request's frame with its check
// value.
TEST_F(Exchange, ClassifiesTheReplies) {
    struct {
        const char *name;
        std::vector<Bytes> replies; // empty = silence
        LinkStatus status;
        std::vector<std::string> messages;
        size_t framesSent;
    } cases[] = {
        {"silence",
         {{}},
         LinkStatus::NoResponse,
         {"No Response From Controller|Output   017E0119A19A"},
         1},
        {"two bytes",
         {{0x01, 0x7E}},
         LinkStatus::NoResponse,
         {"No Response From Controller|Output   017E0119A19A"},
         1},
        {"busy", {Framed({1, 0xFE, 5})}, LinkStatus::Busy, {}, 1},
        {"nak",
         {Framed({1, 0xFE, 7})},
         LinkStatus::Nak,
         {"NAK to message|Output   017E0119A19A"},
         1},
        {"unknown exception",
         {Framed({1, 0xFE, 3})},
         LinkStatus::Nak,
         {"NAK to message|Output   017E0119A19A"},
         1},
        {"exception to the poll", {Framed({1, 0x8E, 0})}, LinkStatus::Busy, {}, 1},
        {"poll refused",
         {Framed({1, 0x8E, 7})},
         LinkStatus::Nak,
         {"NAK to message|Output   017E0119A19A"},
         1},
        {"acknowledge, then polled",
         {Framed({1, 0x8D, 5}), Framed({1, 14, 0})},
         LinkStatus::Ok,
         {},
         2},
        {"acknowledge, poll busy",
         {Framed({1, 0x8D, 5}), Framed({1, 0x8E, 5})},
         LinkStatus::Busy,
         {},
         2},
        {"acknowledge, poll silent", {Framed({1, 0x8D, 5}), {}}, LinkStatus::NoResponse, {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new port, UI and link for each case; frames, messages and the login flag would
        // otherwise carry over from the case before.
        linktest::ScriptedSerial p;
        RecordingUi u;
        Link l(p, u);
        ASSERT_TRUE(l.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
        for (const Bytes &r : c.replies) {
            if (r.empty()) {
                p.replies.push_back({});
            } else {
                p.replies.push_back({Chunk{r}});
            }
        }
        EXPECT_EQ(l.Exchange(requests.Login()), c.status);
        EXPECT_EQ(u.messages, c.messages);
        ASSERT_EQ(p.frames.size(), c.framesSent);
        // The second frame must be the poll, 01 0E, with its check value 0xE481 sent low byte
        // first.
        if (c.framesSent == 2) {
            EXPECT_EQ(p.frames[1], (Bytes{0x01, 0x0E, 0x81, 0xE4}));
        }
        // An OK that comes by way of the poll logs in as well; any other status leaves the flag
        // clear.
        EXPECT_EQ(l.LoggedIn(), c.status == LinkStatus::Ok);
    }
}

TEST_F(Exchange, PollsShowNoMessageWhenUnanswered) {
    Silence();
    // The same silence after a login brings a message; for a poll the status alone reports it.
    EXPECT_EQ(link.Exchange(requests.Poll()), LinkStatus::NoResponse);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Exchange, FullQueueCountsAsNoResponse) {
    // At one byte per poll there is no gap for the reply to end on, so the exchange has to end on
    // the number of bytes.
    Bytes flood(300, 0x55);
    port.replies.push_back({Chunk{flood, 5, 1}});
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::NoResponse);
    // The limit itself: 256 bytes already count as a full queue, even with nothing after them.
    Bytes exactly(256, 0x55);
    port.replies.push_back({Chunk{exactly, 5, 1}});
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::NoResponse);
}

// The step that notes the queue is the first poll; the first-byte wait then
// has 31199 more.
TEST_F(Exchange, FirstByteBudgetIs31200Polls) {
    Answer(Framed({1, 126, 1, 25}), 31200);
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::Ok);
    // One poll later is too late, and FirstByteExpired then reports that the wait for the first
    // byte ran out.
    Answer(Framed({1, 126, 1, 25}), 31201);
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::NoResponse);
    EXPECT_TRUE(link.FirstByteExpired());
}

// At 9600 baud a reply ends after 39 polls without a byte (the gap budget of
// 40): a byte 40 polls after the last one is not part of it, one 39 polls
// after is.
TEST_F(Exchange, ReplyEndsOnTheGap) {
    Bytes reply = Framed({1, 126, 1, 25});
    // The six bytes arrive at polls 20 to 25. The extra byte at 20 + 5 + 40 = 65 comes 40 polls
    // after the last one, when the reply has already ended.
    port.replies.push_back({Chunk{reply, 20, 1}, Chunk{{0x99}, 20 + 5 + 40}});
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::Ok);
    EXPECT_TRUE(ui.boxes.empty());

    // At poll 64 the extra byte still belongs to the reply. As a seventh byte it makes the check
    // value fail, which shows as the port error box.
    port.replies.push_back({Chunk{reply, 20, 1}, Chunk{{0x99}, 20 + 5 + 39}});
    link.Exchange(requests.Login());
    EXPECT_EQ(ui.boxes, std::vector<std::string>{std::string(plclink::kPortErrorText)});
}

// An adapter that hands bytes over every 16 ms leaves holes inside a reply far
// longer than the gap; the check value tells that the reply is not complete.
TEST_F(Exchange, ReplyDeliveredInBatchesIsCollectedWhole) {
    // With its check value this is 24 bytes, cut into four batches of six at polls 20, 180, 340
    // and 500. The holes of 160 polls are four times the gap of 40, so ending on the gap would
    // leave just the first six bytes.
    Bytes reply =
        Framed({1, 126, 19, 3, 7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    std::vector<Chunk> batches;
    for (size_t i = 0; i < reply.size(); i += 6)
        batches.push_back({Bytes(reply.begin() + i, reply.begin() + std::min(i + 6, reply.size())),
                           static_cast<int>(20 + 160 * (i / 6)), 0});
    port.replies.push_back(batches);
    EXPECT_EQ(link.Exchange(requests.ReadWords(0, 7)), LinkStatus::Ok);
    // Offset 20 is the last of the seven words, so the final batch must have been collected.
    EXPECT_EQ(link.Reply().Word(20), 0x0D0E);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Exchange, BytesWaitingBeforeTheRequestAreDiscarded) {
    // These bytes look like the start of a reply from station 1. The poll after them brings them
    // into the queue before the request goes out; if they were kept, the stored reply would begin
    // with them.
    port.Arrive({{0x01, 0x7E, 0x00, 0x11}, 0, 0});
    port.BytesWaiting();
    Answer(Framed({1, 126, 1, 25}));
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::Ok);
    EXPECT_EQ(link.Reply().Bytes(), (Bytes{1, 126, 1, 25}));
}

// A reply that came too late for an earlier request (or was still on its way
// when the port was opened) and is still arriving when the next request is
// due: the link lets the line fall quiet before it sends, so that no part of
// it is taken for the new reply.
TEST_F(Exchange, LateReplyStillArrivingIsNotTakenForTheNext) {
    Bytes late = Framed(
        {1, 126, 21, 3, 8, 0, 0, 101, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The 26 bytes come 11.5 polls apart, the pace of 9600 baud, so the last is due after 25 *
    // 11.5 = 287.5 polls. After the 40 polls below only a few are in, and emptying the queue once
    // would not get rid of the rest.
    port.Arrive({late, 0, 11.5});
    for (int i = 0; i < 40; ++i)
        port.BytesWaiting();
    Answer(Framed({1, 126, 7, 3, 1, 0, 0, 0, 0x12, 0x34}));
    EXPECT_EQ(link.Exchange(requests.ReadWords(0, 1)), LinkStatus::Ok);
    EXPECT_EQ(link.Reply().Word(plclink::kReadWordsDataOffset), 0x1234);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(port.frames.size(), 1u);
}

// The poll after an acknowledge answers for the request: its reply is data
// only when it holds every word the request asked for.
TEST_F(Exchange, PollAfterAnAcknowledgeMustCarryTheRequestsData) {
    Answer(Framed({1, 0x8D, 5}));
    Answer(Framed({1, 126, 9, 3, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(link.Exchange(requests.ReadWords(0, 2)), LinkStatus::Ok);
    EXPECT_EQ(link.Reply().Word(10), 0x5678);

    Answer(Framed({1, 0x8D, 5}));
    Answer(Framed({1, 14, 3, 0, 0, 0})); // done, but no words in it
    // Function 14 with a good check value is enough for a request without data, such as a login.
    // Here two words are missing, so the reply is handled like a damaged one, and Escape at the
    // box stops the retry.
    ui.escapeAtBox = {true};
    EXPECT_EQ(link.Exchange(requests.ReadWords(0, 2)), LinkStatus::PortErrorCancelled);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// A reply the controller deferred and delivers late answers another request:
// it is refused as a damaged reply, never taken as this request's data.
TEST_F(Exchange, ReplyToAnotherRequestIsNeverData) {
    // The replies are all ten bytes long and get a correct check value, so neither length nor
    // check value tells them apart. What decides is how they repeat the request, here
    // ReadWords(101, 1): function 126, sub-function 3, quantity 1 and address 0, 0, 101.
    struct {
        const char *name;
        Bytes reply; // what the poll after the acknowledge brings
        LinkStatus status;
    } cases[] = {
        {"its own reply", {1, 126, 7, 3, 1, 0, 0, 101, 0x12, 0x34}, LinkStatus::Ok},
        {"a descriptor", {1, 126, 7, 42, 1, 0, 0, 101, 0x12, 0x34}, LinkStatus::PortErrorCancelled},
        {"words of another address",
         {1, 126, 7, 3, 1, 0, 0, 102, 0x12, 0x34},
         LinkStatus::PortErrorCancelled},
        {"another quantity",
         {1, 126, 7, 3, 2, 0, 0, 101, 0x12, 0x34},
         LinkStatus::PortErrorCancelled},
        {"logic of the same address",
         {1, 126, 7, 6, 1, 0, 0, 101, 0x12, 0x34},
         LinkStatus::PortErrorCancelled},
        {"another function", {1, 3, 2, 0x12, 0x34, 0, 0, 0, 0, 0}, LinkStatus::PortErrorCancelled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        linktest::ScriptedSerial p;
        RecordingUi u;
        // Escape ends the exchange at the first box, so the refusal shows in the status instead of
        // leading to a retry.
        u.escapeAtBox = {true};
        Link l(p, u);
        ASSERT_TRUE(l.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
        p.replies.push_back({Chunk{Framed({1, 0x8D, 5})}});
        p.replies.push_back({Chunk{Framed(c.reply)}});
        EXPECT_EQ(l.Exchange(requests.ReadWords(101, 1)), c.status);
        // A refused reply must not stay in Reply(), where a caller could read it as the words
        // asked for.
        if (c.status == LinkStatus::Ok)
            EXPECT_EQ(l.Reply().Word(8), 0x1234);
        else
            EXPECT_NE(l.Reply().Bytes(), c.reply);
    }
    // Straight after the request, too.
    Answer(Framed({1, 126, 7, 3, 1, 0, 0, 100, 0x12, 0x34}));
    // The same rule without an acknowledge: the reply holds the word at 100, and the request asked
    // for 101.
    ui.escapeAtBox = {true};
    EXPECT_EQ(link.Exchange(requests.ReadWords(101, 1)), LinkStatus::PortErrorCancelled);
}

// A controller that answers even the poll with "acknowledge, busy" is busy;
// the link does not poll it without end.
TEST_F(Exchange, AcknowledgeToThePollItselfIsBusy) {
    // The peer function answers whatever is sent, so the polls cannot run out of replies.
    port.peer = [](const Bytes &) { return std::vector<Chunk>{Chunk{Framed({1, 0x8D, 5})}}; };
    EXPECT_EQ(link.Exchange(requests.Login()), LinkStatus::Busy);
    EXPECT_EQ(port.frames.size(), 2u);
    EXPECT_EQ(link.PollUntilReady(), LinkStatus::Busy);
    // PollUntilReady adds its limit of 30 polls to the login and the single poll before it.
    EXPECT_EQ(port.frames.size(), 32u);
}

// A request that cannot go out (the port closed, or more than 100 bytes)
// is a controller that does not answer; the message names that request.
TEST_F(Exchange, RequestThatCannotBeSentNamesItself) {
    Answer(Framed({1, 126, 1, 25}));
    ASSERT_EQ(link.Exchange(requests.Login()), LinkStatus::Ok);
    link.CloseLinkPort();
    EXPECT_EQ(link.Exchange(requests.Stop()), LinkStatus::NoResponse);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    // 48 words make 8 + 96 = 104 bytes before the check value, over the limit of 100. The count
    // byte is 5 + 96 = 101, which is the 65 in the message below.
    EXPECT_EQ(link.Exchange(requests.WriteWords(0, std::vector<uint16_t>(48, 0))),
              LinkStatus::NoResponse);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "No Response From Controller|Output   017E0101A190");
    EXPECT_EQ(ui.messages[1].substr(0, 45), "No Response From Controller|Output   017E6504");
    // Just the login went out; neither of the two later requests reached the port.
    EXPECT_EQ(port.frames.size(), 1u);
}

TEST_F(Exchange, DamagedReplyAsksAtThePortErrorBox) {
    Bytes bad = Framed({1, 126, 7, 3, 1, 0, 0, 0, 0, 7});
    // Flips one bit of the last data byte and leaves the check value as it was, so the two no
    // longer agree.
    bad[9] ^= 1;
    struct {
        const char *name;
        std::vector<Bytes> replies;
        // Answers to the box in turn: true is Escape, false is a key that asks again.
        std::vector<bool> escape;
        // Has the port report a fault on the read although the bytes of the reply are intact.
        bool fault;
        LinkStatus status;
        size_t frames;
    } cases[] = {
        {"escape cancels", {bad}, {true}, false, LinkStatus::PortErrorCancelled, 1},
        {"retry succeeds",
         {bad, Framed({1, 126, 7, 3, 1, 0, 0, 0, 0, 8})},
         {false},
         false,
         LinkStatus::Ok,
         2},
        {"retry damaged again", {bad, bad}, {false}, false, LinkStatus::PortErrorRetried, 2},
        {"another station",
         {Framed({2, 126, 7, 3, 1, 0, 0, 0, 0, 7})},
         {true},
         false,
         LinkStatus::PortErrorCancelled,
         1},
        {"too short for the words asked",
         {Framed({1, 126, 6, 3, 1, 0, 0, 0, 0})},
         {true},
         false,
         LinkStatus::PortErrorCancelled,
         1},
        {"fault reported by the port",
         {Framed({1, 126, 7, 3, 1, 0, 0, 0, 0, 7})},
         {true},
         true,
         LinkStatus::PortErrorCancelled,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        linktest::ScriptedSerial p;
        RecordingUi u;
        u.escapeAtBox = c.escape;
        Link l(p, u);
        ASSERT_TRUE(l.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
        for (const Bytes &r : c.replies)
            p.replies.push_back({Chunk{r}});
        p.faultOnNextRead = c.fault;
        LinkStatus status = l.Exchange(requests.ReadWords(0, 1));
        EXPECT_EQ(status, c.status);
        // One box per exchange: when the retry is damaged as well, the link returns
        // PortErrorRetried without asking a second time.
        EXPECT_EQ(u.boxes, std::vector<std::string>{std::string(plclink::kPortErrorText)});
        EXPECT_EQ(p.frames.size(), c.frames);
        EXPECT_EQ(l.PortErrorAborted(), c.status == LinkStatus::PortErrorCancelled);
        if (c.status == LinkStatus::Ok) {
            // The 8 comes from the second reply; the first one was built with 7.
            EXPECT_EQ(l.Reply().Word(8), 8);
        } else {
            EXPECT_EQ(l.Reply().Size(), 0u); // never stored as data
        }
    }
}

TEST_F(Exchange, DescriptorReplyMustHoldItsOwnLength) {
    // N = 2: the descriptor runs to offset 12 and its name to offset 16.
    Bytes whole = {1, 126, 14, 42, 2, 1, 2, 3, 4, 5, 6, 7, 8, 'D', 'X', 'M', 'V'};
    Answer(Framed(whole));
    EXPECT_EQ(link.Exchange(requests.ReadDescriptor(1)), LinkStatus::Ok);
    ui.escapeAtBox = {true};
    // Framed computes a new check value for the shortened reply, so the missing byte at offset 16
    // is what has it refused.
    Answer(Framed(Bytes(whole.begin(), whole.end() - 1)));
    EXPECT_EQ(link.Exchange(requests.ReadDescriptor(1)), LinkStatus::PortErrorCancelled);
}

TEST_F(Exchange, LoginAndLogoutSetTheFlag) {
    Answer(Framed({1, 126, 1, 25}));
    link.Exchange(requests.Login());
    EXPECT_TRUE(link.LoggedIn());
    // A refused logout leaves the flag set; the accepted one further down clears it.
    Answer(Framed({1, 0xFE, 7}));
    link.Exchange(requests.Logout());
    EXPECT_TRUE(link.LoggedIn());
    Answer(Framed({1, 126, 1, 26}));
    link.Exchange(requests.Logout());
    EXPECT_FALSE(link.LoggedIn());
}

TEST_F(Exchange, AwaitFurtherReplySendsNothing) {
    Answer(Framed({1, 0xFE, 5}));
    EXPECT_EQ(link.Exchange(requests.Start()), LinkStatus::Busy);
    // Puts a reply on the line without any request, 100 polls from now, as from a controller that
    // says busy first and finishes later.
    port.Arrive({Framed({1, 126, 1, 2}), 100});
    EXPECT_EQ(link.AwaitFurtherReply(), LinkStatus::Ok);
    EXPECT_EQ(port.frames.size(), 1u);
}

TEST_F(Exchange, LongWaitCoversAControllerReset) {
    // With 10 the wait goes far past the plain budget: a reply after 5 * 31200 = 156000 polls is
    // still taken, one after 11 * 31200 = 343200 is not.
    Answer(Framed({1, 126, 1, 2}), 5 * 31200);
    EXPECT_EQ(link.ExchangeWithLongWait(requests.Start(), 10), LinkStatus::Ok);
    EXPECT_FALSE(link.FirstByteExpired());
    Answer(Framed({1, 126, 1, 2}), 11 * 31200);
    EXPECT_EQ(link.ExchangeWithLongWait(requests.Start(), 10), LinkStatus::NoResponse);
    EXPECT_TRUE(link.FirstByteExpired());
}

TEST_F(Exchange, PollUntilReadyStopsAtTheFirstOk) {
    // 29 busy answers and then the OK on poll 30, the last poll the limit allows.
    for (int i = 0; i < 29; ++i)
        Answer(Framed({1, 0x8E, 5}));
    Answer(Framed({1, 14, 0}));
    EXPECT_EQ(link.PollUntilReady(), LinkStatus::Ok);
    EXPECT_EQ(port.frames.size(), 30u);

    // The count starts again from zero. With 31 answers queued, the limit of 30 ends the polling
    // and not a lack of answers.
    port.frames.clear();
    for (int i = 0; i < 31; ++i)
        Answer(Framed({1, 0x8E, 5}));
    EXPECT_EQ(link.PollUntilReady(), LinkStatus::Busy);
    EXPECT_EQ(port.frames.size(), 30u);
}

TEST_F(Exchange, TraceWritesPairsOfRowsAndPrintsInDualMode) {
    link.SetTrace(plclink::TraceMode::Dual);
    Answer(Framed({1, 126, 1, 25}));
    Silence();
    Answer(Framed({1, 126, 1, 25}));
    link.Exchange(requests.Login());
    link.Exchange(requests.Poll());
    link.Exchange(requests.Login());
    const std::string out = "Output   017E0119A19A";
    const std::string in = "Input    " + plclink::HexBytes(Framed({1, 126, 1, 25}));
    using Row = std::pair<int, std::string>;
    // Exchanges alternate between rows 8 and 9 and rows 10 and 11. The unanswered poll still
    // writes an empty input row, which clears whatever an earlier exchange left there.
    EXPECT_EQ(ui.traceRows,
              (std::vector<Row>{
                  {8, out}, {9, in}, {10, "Output   010E81E4"}, {11, ""}, {8, out}, {9, in}}));
    EXPECT_EQ(ui.printed.size(), 6u);
    EXPECT_EQ(ui.printed[0], out);

    link.SetTrace(plclink::TraceMode::Screen);
    Answer(Framed({1, 126, 1, 25}));
    link.Exchange(requests.Login());
    // Screen mode adds two rows, 6 + 2 = 8, and prints nothing more.
    EXPECT_EQ(ui.printed.size(), 6u);
    EXPECT_EQ(ui.traceRows.size(), 8u);
}

// The open string asks for seven data bits whatever the settings say; a write to the UART's line
// control register, at 0x3FB for COM1 and 0x2FB for COM2, then sets eight. The value carries the
// parity as well: 0x1B is even, 0x0B odd and 0x03 none.
TEST(LinkPort, OpensWithEightDataBitsByTheLineControlWrite) {
    struct {
        const char *settings;
        const char *openString;
        uint16_t port;
        uint8_t lineControl;
        // Polls of silence that end a reply, fewer at a higher rate. The values fit 384000 / baud
        // without the fraction: 40 at 9600, 20 at 19200, 2855 at 134.5.
        int gap;
    } cases[] = {
        {"COM2:19200,o,8,2,cs,ds,cd", "COM2:19200,o,7,2,cs,ds,cd", 0x2FB, 0x0B, 20},
        {"COM1:9600,e,7,1,cs,ds,cd", "COM1:9600,e,7,1,cs,ds,cd", 0x3FB, 0x1B, 40},
        {"COM1:134.5,N,8,1,cs,ds,cd", "COM1:134.5,N,7,1,cs,ds,cd", 0x3FB, 0x03, 2855},
    };
    for (const auto &c : cases) {
        linktest::ScriptedSerial port;
        RecordingUi ui;
        Link link(port, ui);
        ASSERT_TRUE(link.OpenLinkPort(c.settings));
        EXPECT_EQ(port.opens, std::vector<std::string>{c.openString});
        EXPECT_EQ(port.portOuts,
                  (std::vector<std::pair<uint16_t, uint8_t>>{{c.port, c.lineControl}}));
        EXPECT_EQ(link.GapPolls(), c.gap);
        EXPECT_EQ(link.FirstByteBudget(), 31200);
    }
}

TEST(LinkPort, FailedOpenShowsTheSettings) {
    linktest::ScriptedSerial port;
    port.failOpen = true;
    RecordingUi ui;
    Link link(port, ui);
    // The box shows the first 38 characters of the settings, so this long option list is cut
    // inside a word.
    EXPECT_FALSE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd,and,a,long,tail,of,options"));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{
                            "Communication Port Error...  COM1:9600,e,7,1,cs,ds,cd,and,a,long,ta"});
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::NoResponse);
}

// Opens a link with the online parameters at 1200 baud. OpenPort is given the line control value,
// 11, and writes it as it is; OpenLinkPort works its value out from the settings and would write
// 0x1B for even parity.
class OnlineLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.OpenPort("COM1:1200,e,7,1,cs,ds,cd", 11)); }
    linktest::ScriptedSerial port;
    RecordingUi ui;
    Link link{port, ui, plclink::LinkParams::Online()};
};

TEST_F(OnlineLink, UsesItsOwnFunctionCodeAndBudgets) {
    EXPECT_EQ(link.GapPolls(), 200);
    EXPECT_EQ(link.FirstByteBudget(), 7400);
    EXPECT_EQ(port.portOuts, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3FB, 11}}));
    EXPECT_EQ(link.Requests().Stop().bytes, (Bytes{1, 13, 1, 1}));
    port.replies.push_back({});
    EXPECT_EQ(link.Exchange(link.Requests().ReadWords(53, 4)), LinkStatus::NoResponse);
    // Silence shows no message here, unlike on the default link.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OnlineLink, AcknowledgePollingWaitsForTheController) {
    plclink::LinkRequest stop = link.Requests().Stop();
    // With this set, the link goes on polling through busy and unanswered polls. Without it, one
    // poll follows an acknowledge and its result is final.
    stop.acknowledgePolling = true;
    // 92 polls per byte is the pace of 1200 baud, eight times the 11.5 at 9600, and stays below
    // the gap of 200.
    auto answer = [&](Bytes r) { port.replies.push_back({Chunk{Framed(std::move(r)), 20, 92}}); };
    answer({1, 0x8D, 5});
    answer({1, 0x8E, 5});
    port.replies.push_back({});
    answer({1, 14, 0});
    EXPECT_EQ(link.Exchange(stop), LinkStatus::Ok);
    EXPECT_EQ(port.frames.size(), 4u);
    // 5500 busy passes for each of the three polls, which were answered busy, not at all, and
    // done.
    EXPECT_EQ(port.busyPasses, 3 * 5500);

    // 0x8D is function 13 with 128 added. Code 5 starts the polling, while 7 is a refusal and ends
    // the exchange at once.
    answer({1, 0x8D, 7});
    EXPECT_EQ(link.Exchange(stop), LinkStatus::Nak);
    EXPECT_TRUE(ui.messages.empty());

    // Any exception reply to the poll means: poll again, whatever its code.
    port.frames.clear();
    answer({1, 0x8D, 5});
    answer({1, 0x8E, 7});
    answer({1, 0x8E, 3});
    // The stop's own reply, function 13 with sub-function 1, ends the loop just as a function 14
    // reply does.
    answer({1, 13, 2, 1, 0});
    EXPECT_EQ(link.Exchange(stop), LinkStatus::Ok);
    EXPECT_EQ(port.frames.size(), 4u);

    // Other exceptions end the loop.
    answer({1, 0x8D, 5});
    answer({1, 0x8D, 3});
    EXPECT_EQ(link.Exchange(stop), LinkStatus::Nak);
}

TEST_F(OnlineLink, AcknowledgePollingGivesUpAfter130TimeoutsOr130BusyAnswers) {
    plclink::LinkRequest stop = link.Requests().Stop();
    stop.acknowledgePolling = true;
    port.frames.clear();
    // Nothing is queued, so no frame is answered. The stop's own timeout is one of the 130.
    EXPECT_EQ(link.Exchange(stop), LinkStatus::NoResponse);
    EXPECT_EQ(port.frames.size(), 130u);

    // A controller that answers busy to every poll is given up on as well.
    port.frames.clear();
    for (int i = 0; i < 200; ++i)
        port.replies.push_back({Chunk{Framed({1, 0x8E, 5}), 20, 92}});
    EXPECT_EQ(link.Exchange(stop), LinkStatus::Busy);
    EXPECT_EQ(port.frames.size(), 131u); // the stop and 130 polls
}

// "No such network" comes back as the sub-function with 128 added; any other
// sub-function answers some other request.
TEST_F(OnlineLink, ASubFunctionWith128AddedAnswersItsRequest) {
    const uint8_t locate[] = {0, 1};
    // 23 + 128 = 151 still answers this request; 152 is 24 + 128 and belongs to another.
    plclink::LinkRequest r = link.Requests().Programming(23, locate);
    port.replies.push_back({Chunk{Framed({1, 13, 2, 151, 12})}});
    EXPECT_EQ(link.Exchange(r), LinkStatus::Ok);
    EXPECT_EQ(link.Reply().Byte(3), 151);
    port.replies.push_back({Chunk{Framed({1, 13, 2, 152, 0})}});
    // Queued twice because the online link asks once more after a reply it refuses.
    port.replies.push_back({Chunk{Framed({1, 13, 2, 152, 0})}});
    EXPECT_NE(link.Exchange(r), LinkStatus::Ok);
}

// An insert that the controller may already have made is never sent twice.
TEST_F(OnlineLink, ADamagedReplyToAnEditIsNoReply) {
    const uint8_t insert[] = {1, 0, 0x10, 0x00, 4, 0, 0};
    plclink::LinkRequest r = link.Requests().Programming(8, insert);
    r.repeatable = false;
    Bytes bad = Framed({1, 13, 5, 8, 1, 0, 0x10, 0x00});
    bad.back() ^= 0xFF;
    port.replies.push_back({Chunk{bad}});
    // The status is the one a failed retry gives, yet a single frame went out: with repeatable
    // false the link stops at the first damaged reply.
    EXPECT_EQ(link.Exchange(r), LinkStatus::PortErrorRetried);
    EXPECT_EQ(port.frames.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(OnlineLink, DamagedReplyIsAskedForAgainSilently) {
    Bytes bad = Framed({1, 13, 7, 3, 1, 0, 0, 0, 0, 1});
    bad.back() ^= 0xFF;
    port.replies.push_back({Chunk{bad}});
    port.replies.push_back({Chunk{Framed({1, 13, 7, 3, 1, 0, 0, 0, 0, 1})}});
    EXPECT_EQ(link.Exchange(link.Requests().ReadWords(0, 1)), LinkStatus::Ok);
    // The online link goes straight to the retry, where the default link would ask at the box
    // first.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(port.frames.size(), 2u);
}

} // namespace
