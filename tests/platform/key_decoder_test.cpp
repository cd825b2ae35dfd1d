#include "platform/term/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

namespace K = plat::keys;
using plat::KeyCode;

std::vector<KeyCode> Decode(std::string_view bytes, bool expire = false) {
    plat::term::KeyDecoder d;
    d.Feed(bytes);
    std::vector<KeyCode> out;
    while (auto k = d.Next())
        out.push_back(*k);
    if (expire) {
        d.Expire();
        while (auto k = d.Next())
            out.push_back(*k);
    }
    return out;
}

std::string Show(const std::vector<KeyCode> &keys) {
    std::string s;
    for (KeyCode k : keys)
        s += (k.extended() ? "0:" : "") + std::to_string(k.extended() ? k.scan : k.ch) + " ";
    return s;
}

struct Case {
    const char *bytes;
    KeyCode key;
};

// Every extended key the programs use, in the forms xterm, tmux, the Linux
// console and rxvt send.
const Case kExtendedKeys[] = {
    {"\x1b[Z", K::ShiftTab},
    {"\x1b\t", K::ShiftTab},
    {"\x1bh", K::AltH},
    {"\x1bH", K::AltH},
    {"\x1bOP", K::F1},
    {"\x1b[11~", K::F1},
    {"\x1b[[A", K::F1},
    {"\x1bOQ", K::F2},
    {"\x1b[12~", K::F2},
    {"\x1b[[B", K::F2},
    {"\x1bOR", K::F3},
    {"\x1b[13~", K::F3},
    {"\x1b[[C", K::F3},
    {"\x1bOS", K::F4},
    {"\x1b[15~", K::F5},
    {"\x1b[17~", K::F6},
    {"\x1b[18~", K::F7},
    {"\x1b[19~", K::F8},
    {"\x1b[20~", K::F9},
    {"\x1b[21~", K::F10},
    {"\x1b[A", K::Up},
    {"\x1bOA", K::Up},
    {"\x1b[B", K::Down},
    {"\x1bOB", K::Down},
    {"\x1b[C", K::Right},
    {"\x1bOC", K::Right},
    {"\x1b[D", K::Left},
    {"\x1bOD", K::Left},
    {"\x1b[5~", K::PgUp},
    {"\x1b[6~", K::PgDn},
    {"\x1b[F", K::End},
    {"\x1b[4~", K::End},
    {"\x1bOF", K::End},
    {"\x1b[8~", K::End},
    {"\x1b[H", K::Home},
    {"\x1bOH", K::Home},
    {"\x1b[1~", K::Home},
    {"\x1b[7~", K::Home},
    {"\x1b[2~", K::Ins},
    {"\x1b[3~", K::Del},
    {"\x1b[6;5~", K::CtrlPgDn},
    {"\x1b[6^", K::CtrlPgDn},
    {"\x1b[5;5~", K::CtrlPgUp},
    {"\x1b[5^", K::CtrlPgUp},
    {"\x1b[1;5D", K::CtrlLeft},
    {"\x1b[1;5C", K::CtrlRight},
    {"\x1b[1;5F", K::CtrlEnd},
    {"\x1b[1;5H", K::CtrlHome},
    // Shift on a navigation key gives the plain key.
    {"\x1b[1;2A", K::Up},
    {"\x1b[5;2~", K::PgUp},
    {"\x1b[3;2~", K::Del},
    // Ordinary keys.
    {"\r", K::Enter},
    {"\t", K::Tab},
    {"\x7f", K::Backspace},
    {"\x08", K::Backspace},
    {"\x0f", K::CtrlO},
    {"\x03", K::Char(3)},
    {"a", K::Char('a')},
    // UTF-8 to CP437.
    {"\xc3\xa4", K::Char(0x84)},
    {"\xc2\xa3", K::Char(0x9C)},
    {"\xe2\x96\x88", K::Char(0xDB)},
};

TEST(KeyDecoder, EveryKeyOfTheTable) {
    for (const Case &c : kExtendedKeys)
        EXPECT_EQ(Show(Decode(c.bytes)), Show({c.key})) << Show(Decode(std::string_view(c.bytes)));
}

TEST(KeyDecoder, AltLettersFollowTheKeyboardRows) {
    EXPECT_EQ(K::AltScan('q'), 16);
    EXPECT_EQ(K::AltScan('P'), 25);
    EXPECT_EQ(K::AltScan('a'), 30);
    EXPECT_EQ(K::AltScan('h'), 35);
    EXPECT_EQ(K::AltScan('z'), 44);
    EXPECT_EQ(K::AltScan('M'), 50);
    EXPECT_EQ(Show(Decode("\x1bx")), Show({K::Alt('X')}));
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    plat::term::KeyDecoder d;
    d.Feed("\x1b");
    EXPECT_EQ(d.Next(), std::nullopt);
    EXPECT_TRUE(d.Incomplete());
    d.Expire();
    EXPECT_EQ(d.Next(), K::Esc);
    EXPECT_FALSE(d.Incomplete());
    // A sequence split across reads completes when the rest arrives.
    d.Feed("\x1b[6;");
    EXPECT_EQ(d.Next(), std::nullopt);
    d.Feed("5~");
    EXPECT_EQ(d.Next(), K::CtrlPgDn);
}

TEST(KeyDecoder, EscBeforeAnotherKeyIsEsc) {
    EXPECT_EQ(Show(Decode("\x1b\x1b[A")), Show({K::Esc, K::Up}));
    EXPECT_EQ(Show(Decode("\x1b\r")), Show({K::Esc, K::Enter}));
    EXPECT_EQ(Show(Decode("\x1bO", true)), Show({K::Alt('O')}));
}

TEST(KeyDecoder, UnknownAndModifiedSequencesAreSwallowedWhole) {
    const char *dropped[] = {
        "\x1b[1;3A",    // Alt-Up
        "\x1b[15;2~",   // Shift-F5
        "\x1b[?1;2c",   // a device attributes reply
        "\x1b[200~",    // paste start
        "\x1b[1;2P",    // Shift-F1
        "\x1b[99~",     // no such key
        "\x1bOz",       // no such SS3 key
        "\xe2\x82\xac", // the euro sign has no CP437 code
        "\xff",         // not UTF-8
    };
    for (const char *s : dropped) {
        const std::string bytes = std::string(s) + "x";
        EXPECT_EQ(Show(Decode(bytes)), Show({K::Char('x')})) << Show(Decode(bytes));
    }
    // An incomplete sequence at the timeout is dropped, not leaked.
    EXPECT_EQ(Show(Decode("\x1b[12", true)), "");
    // A control byte inside a sequence ends it and counts on its own.
    EXPECT_EQ(Show(Decode("\x1b[1\r")), Show({K::Enter}));
}

TEST(KeyDecoder, RandomInputNeverSticks) {
    // Whatever arrives, in whatever pieces, the decoder drains once the
    // escape time runs out, and a plain letter after it is a letter again.
    std::mt19937 rng(11);
    plat::term::KeyDecoder d;
    const char pool[] = "\x1b[O;~^0123456789ABCDHFZPQRShx\t\r\x7f\xc3\xa4\xe2\x96";
    for (int round = 0; round < 2000; ++round) {
        std::string chunk;
        for (int n = static_cast<int>(rng() % 8); n > 0; --n)
            chunk += pool[rng() % (sizeof pool - 1)];
        d.Feed(chunk);
        while (d.Next()) {
        }
        if (rng() % 4 == 0) {
            d.Expire();
            while (d.Next()) {
            }
            ASSERT_FALSE(d.Incomplete());
            d.Feed("q");
            ASSERT_EQ(d.Next(), K::Char('q'));
        }
    }
}

} // namespace
