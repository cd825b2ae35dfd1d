// The start-up banner: two screens, each passed by any key, then the main menu.
#include <gtest/gtest.h>

#include "keldrin/keldrin.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace keldrin {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::MakeAttr;
using plat::test::Ends;

// Each line holds block glyphs or spaces in columns 0 to 60 and the six-character mark from column
// 62, which gives 62 + 6 = 68. Glyph codes are compared as unsigned char, since codes above 127
// would turn negative in a signed char and fail the range check.
TEST(Keldrin, LogoLinesAreBlockGlyphsOf68Characters) {
    for (auto line : LogoLines()) {
        EXPECT_EQ(line.size(), 68u);
        for (unsigned char c : line.substr(0, 61))
            EXPECT_TRUE(c == ' ' || (c >= 219 && c <= 222)) << int(c);
    }
    EXPECT_EQ(LogoLines()[5].substr(62), "Z.A.N.");
}

TEST(Keldrin, AnyKeyPassesEachScreenThenTheMainMenuStarts) {
    // Every key gets its own harness, so the screen and the wait count start afresh each time.
    for (const plat::KeyCode first : {K::Esc, K::Enter, K::F10, K::Char('x')}) {
        SCOPED_TRACE(first.str());
        plat::test::Harness h;
        h.keys
            .Then([&] {
                EXPECT_EQ(h.screen.RowUtf8(1), std::string(80, ' '));
                EXPECT_EQ(h.screen.Text(2, 1, 68), LogoLines()[0]);
                EXPECT_EQ(h.screen.Text(7, 1, 68), LogoLines()[5]);
                EXPECT_EQ(h.screen.At(2, 2).attr, MakeAttr(14, 0));
            })
            .Type(first)
            .Then([&] {
                EXPECT_EQ(h.screen.Text(1, 1, 7), "KELDRIN");
                EXPECT_EQ(h.screen.At(1, 1).attr, MakeAttr(15, 0));
                EXPECT_EQ(h.screen.At(5, 1).attr, MakeAttr(14, 0));
                EXPECT_EQ(h.screen.Text(14, 1, 12), "Version 2.09");
                EXPECT_EQ(h.screen.At(14, 1).attr, MakeAttr(10, 0));
                EXPECT_EQ(h.screen.At(16, 1).attr, MakeAttr(11, 0));
                EXPECT_EQ(h.screen.Text(17, 1, 3), "and");
                EXPECT_EQ(h.screen.Text(18, 1, 5), "     ");
            })
            .Type(first);
        h.Run(RunKeldrin, Ends::MainMenu());
        // One wait for each screen; a third wait, or a screen that passes by itself, changes the
        // count.
        EXPECT_EQ(h.keys.waits, 2);
    }
}

TEST(Keldrin, AKeyPressedDuringTheLogoIsTakenByTheFirstWaitOnly) {
    plat::test::Harness h;
    h.keys.Type('a'); // typed ahead: the notice still waits for a key of its own
    // With only one key supplied, the run has to end at the second screen, still waiting.
    h.Run(RunKeldrin, Ends::Waiting());
    EXPECT_EQ(h.screen.Text(14, 1, 12), "Version 2.09");
}

} // namespace
} // namespace keldrin
