// The programs' own screens through the renderer and the terminal model:
// whatever the renderer leaves out, the terminal must show the buffer.
#include <gtest/gtest.h>

#include "platform/term/renderer.h"
#include "program_screens.h"
#include "terminal_model.h"

namespace {

TEST(ProgramScreens, EveryUserChangeShowsTheBufferOnTheTerminal) {
    const auto cases = plat::test::UserScreenCases(KELDRIN_BUILD_DIR);
    ASSERT_FALSE(cases.empty());
    for (const bool bce : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + (bce ? "" : " (no background colour erase)"));
            plat::Screen s;
            plat::term::Renderer r;
            r.SetBackColourErase(bce);
            plat::test::TerminalModel t(25, 80, bce);
            for (size_t i = 0; i < c.frames.size(); ++i) {
                plat::test::ShowSnap(s, c.frames[i]);
                if (c.repaint && i + 1 == c.frames.size()) r.Invalidate();
                t.Feed(r.Render(s));
                plat::test::ExpectSame(s, t);
                if (HasFatalFailure()) return;
            }
        }
}

} // namespace
