// The terminal backend over pipes: what reaches the terminal around key waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/screen.h"
#include "platform/term/terminal.h"

namespace {

namespace K = plat::keys;

class TerminalOverPipes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe2(in_, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out_, O_CLOEXEC | O_NONBLOCK), 0);
    }
    void TearDown() override {
        for (int fd : {in_[0], in_[1], out_[0], out_[1]})
            ::close(fd);
    }
    void Press(std::string_view bytes) {
        ASSERT_EQ(::write(in_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Sent() {
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = ::read(out_[0], buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<size_t>(n));
        return all;
    }
    int in_[2] = {-1, -1}, out_[2] = {-1, -1};
};

TEST_F(TerminalOverPipes, AWaitFlushesEvenWhenTheKeyWasAlreadySeen) {
    plat::term::Terminal term(in_[0], out_[1]);
    plat::Screen screen;
    term.Attach(&screen);
    plat::term::TerminalKeyboard keyboard(term);
    Press("a");
    ASSERT_TRUE(keyboard.Available());
    Sent();
    screen.Write(1, 1, "Q");
    EXPECT_EQ(keyboard.Wait(), K::Char('a'));
    EXPECT_NE(Sent().find('Q'), std::string::npos)
        << "the screen must be on the terminal while a key is read";
    term.Attach(nullptr);
}

// Everything typed before the discard goes, a key already peeked at and a
// sequence begun included; the first key typed after it is the next key.
TEST_F(TerminalOverPipes, DiscardTypedAheadDropsWhatWasTypedBefore) {
    plat::term::Terminal term(in_[0], out_[1]);
    plat::term::TerminalKeyboard keyboard(term);
    Press("ab\x1b[A");
    ASSERT_TRUE(keyboard.Available()); // 'a' peeked
    Press("\x1b[");                    // the start of another sequence
    keyboard.DiscardTypedAhead();
    EXPECT_FALSE(keyboard.Available());
    Press("x");
    EXPECT_EQ(keyboard.Wait(), K::Char('x'));
}

TEST_F(TerminalOverPipes, TheAnswerToAKeyGoesOutWholeAtTheNextWait) {
    // The clock reads `now`; with `keyComesLate` set, the key is taken 5 s
    // after the flush that began the wait.
    int64_t now = 1'000'000'000;
    bool keyComesLate = false;
    plat::term::Terminal term(in_[0], out_[1], [&] {
        const int64_t t = now;
        if (keyComesLate) {
            now += 5'000'000'000;
            keyComesLate = false;
        }
        return t;
    });
    plat::Screen screen;
    term.Attach(&screen);
    plat::term::TerminalKeyboard keyboard(term);
    Press("a");
    keyComesLate = true;
    EXPECT_EQ(keyboard.Wait(), K::Char('a'));
    Sent();
    screen.Write(1, 1, "Q");
    EXPECT_EQ(Sent(), "") << "the first write after a key went out on its own";
    screen.Write(2, 1, "R");
    Press("b");
    keyboard.Wait();
    const std::string both = Sent();
    EXPECT_NE(both.find('Q'), std::string::npos);
    EXPECT_NE(both.find('R'), std::string::npos);
    // Long work still shows: a write 40 ms after the key flushes.
    now += plat::term::Terminal::kFlushIntervalNanos;
    screen.Write(3, 1, "S");
    EXPECT_NE(Sent().find('S'), std::string::npos);
    term.Attach(nullptr);
}

} // namespace
