// The on-line ASCII message editor headless: frames, reading, writing,
// translation errors, against the scripted controller.
#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "message/words.h"
#include "online_controller.h"
#include "platform/test/harness.h"
#include "vkt8/message_editor.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using plat::test::Ends;
using vkt8::test::Bytes;

// A frame carries at most 17 words. Flag 1 marks a message that fits in one frame; otherwise 0
// marks the first, 2 a middle one and 255 the last, so 40 words go as 17, 17 and 6. The words'
// value, 7, plays no part.
TEST(MessageFrames, SizesAndFlags) {
    struct Case {
        size_t words;
        std::vector<std::pair<int, size_t>> frames; // flag, words
    };
    const Case cases[] = {
        {17, {{1, 17}}},
        {18, {{0, 17}, {255, 1}}},
        {40, {{0, 17}, {2, 17}, {255, 6}}},
        {3, {{1, 3}}},
    };
    for (const Case &c : cases) {
        std::vector<vkt8::MessageFrame> frames = vkt8::MessageFrames(message::Words(c.words, 7));
        // This must stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(frames.size(), c.frames.size()) << c.words;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].flag, c.frames[i].first) << c.words;
            EXPECT_EQ(frames[i].words.size(), c.frames[i].second) << c.words;
        }
    }
}

class Vkt8Messages : public ::testing::Test {
protected:
    void SetUp() override {
        vkt8::test::WriteColours(h);
        // Ten pointers make 1 to 10 the valid message numbers. Each pointer starts as 0xFFFF,
        // which the editor reports as an empty message.
        plc.words[78] = 10; // message pointers
        for (int m = 0; m < 10; ++m)
            plc.words[0x0800 + m] = 0xFFFF;
        // These keys go in ahead of the test's own, so every test script begins in the ASCII
        // message editor's menu.
        h.keys.Type(K::Enter, " ", "e", K::Enter, "a", K::Enter); // log in, Asced
    }
    // Message m stored at offset `at` of the area.
    void Store(int m, uint16_t at, const message::Words &words) {
        // Messages count from 1 and the pointers from 0: message 3 at offset 0x10 has its pointer
        // at 0x0802 and its words from 0x0910.
        plc.words[0x0800 + m - 1] = at;
        for (size_t i = 0; i < words.size(); ++i)
            plc.words[0x0900 + at + i] = words[i];
    }
    std::string Row(int r) { return h.screen.Text(r, 1, 80); }
    std::string Row2() { return vkt8::test::Row2(h.screen); }
    void Expect(std::string message) {
        // The text is captured by value because the check runs long after Expect has returned. The
        // Enter then takes the message off, so the next keys reach the menu.
        h.keys.Then([this, message] { EXPECT_EQ(Row2(), message); }).Type(K::Enter);
    }
    // Run expects the program to end to the operating system, so a test's script has to finish
    // with these keys.
    void Leave() { h.keys.Type("p", K::Enter, "p", K::Enter, K::Esc, K::Enter); }
    void Run(plat::test::Where where = plat::test::Where::Here()) {
        h.Run(vkt8::RunVkt8, Ends::ToOs(), where);
    }
    plat::test::Harness h;
    vkt8::test::OnlineController plc{h.serial};
};

TEST_F(Vkt8Messages, ReadsAStoredMessage) {
    message::Translation t = message::Translate("'AB',1I4,/,", message::Checks::Online);
    ASSERT_TRUE(t.ok());
    message::Words words = t.words;
    // The second word of a stored message is its own number.
    words[1] = 3;
    Store(3, 0x10, words);
    Store(4, 0x40, {0x80FF, 4, 0}); // a stored length beyond what the words hold
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(4, 30, 20), "ASCII MESSAGE EDITOR");
        EXPECT_EQ(h.screen.Text(6, 30, 14), "  MESSAGE IS  ");
        EXPECT_EQ(h.screen.Text(1, 1, 41), "Rdmsg  Wrmsg  Edmsg  Clear  Delmsg  Prev ");
    });
    size_t before = 0;
    // Taken inside the script, after the log-in traffic; reading the size here directly would give
    // the count before anything had run.
    h.keys.Then([&] { before = plc.requests.size(); });
    h.keys.Type("r", K::Enter, "12", K::Enter);
    Expect("BAD TYPE OR NUMBER");
    // Number 12 is beyond the ten pointers and is refused without a request to the controller.
    h.keys.Then([&] { EXPECT_EQ(plc.requests.size(), before); });
    h.keys.Type("r", K::Enter, "1", K::Enter);
    Expect("MESSAGE EMPTY");
    h.keys.Type("r", K::Enter, "4", K::Enter);
    Expect("MESSAGE TOO LONG");
    h.keys.Type("r", K::Enter, "3", K::Enter);
    h.keys.Then([&] {
        EXPECT_EQ(Row(7).substr(0, 12), "'AB',I4,/,  "); // a count of 1 is left out
        EXPECT_EQ(h.screen.Text(25, 10, 56), "  MESSAGE    3   LENGTH    " +
                                                 std::to_string(words.size()) +
                                                 "   DATA WORDS REQ.       1  ");
    });
    Leave();
    Run();
}

TEST_F(Vkt8Messages, EditsAndWritesAMessage) {
    // Nothing has been typed or read yet, so there is no text to write.
    h.keys.Type("w", K::Enter, "2", K::Enter);
    Expect("NO MESSAGE FOUND");
    h.keys.Type("e", K::Enter, "2(3(I4,),),", K::Enter);
    Expect("REPETITION ALREADY");
    // The editor opens again: blank it and type a good text.
    h.keys.Type(K::End, "'HELLO',[0d],", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row(7).substr(0, 14), "'HELLO',[0D], "); });
    size_t before = 0;
    h.keys.Then([&] { before = plc.requests.size(); });
    h.keys.Type("w", K::Enter, "2", K::Enter);
    h.keys.Then([&] {
        // Only what this write sent is compared: the delete of message 2 and then the message
        // itself.
        std::vector<Bytes> sent(plc.requests.begin() + static_cast<long>(before),
                                plc.requests.end());
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Bytes{1, 13, 3, 56, 0, 2}));
        message::Words words = message::Translate("'HELLO',[0D],", message::Checks::Online).words;
        // The first word goes out as 0x8000 and the second as the message number, in place of what
        // Translate put there.
        words[0] = 0x8000;
        words[1] = 2;
        // The byte count covers what follows it: five bytes from the 55 to the word count, then
        // two for each word. Nine words would give 23. The 1 before the word count is the flag of
        // a single frame.
        Bytes frame = {1, 13, static_cast<uint8_t>(2 * words.size() + 5), 55, 0,
                       2, 1,  static_cast<uint8_t>(words.size())};
        for (uint16_t w : words)
            frame.push_back(static_cast<uint8_t>(w >> 8)), frame.push_back(w & 0xFF);
        EXPECT_EQ(sent[1], frame);
    });
    // A lost frame after the delete is said.
    h.keys.Then([&] {
        // An empty answer stands for a lost frame, while nullopt leaves the controller's normal
        // answer. Sub-function 55 alone is hit, so the delete before it still succeeds. Set from
        // the script, it spares the first write.
        plc.fault = [](size_t, const Bytes &r) -> std::optional<Bytes> {
            if (r.size() > 3 && r[3] == 55) return Bytes{};
            return std::nullopt;
        };
    });
    h.keys.Type("w", K::Enter, K::Enter);
    Expect("COMMUNICATION ERROR");
    Leave();
    Run();
}

} // namespace
