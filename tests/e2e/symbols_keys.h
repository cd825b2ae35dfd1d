// Steps of SYMBOLS that several tmux tests take by keys.
#pragma once

#include <gtest/gtest.h>

#include "tmux_session.h"

namespace e2e {

// From SYMBOLS' top bar: Edit, Mnemn, 00001 named PUMP1 ("feed pump"), and
// back to the top bar.
inline void NameCoil1Pump1(TmuxSession &t) {
    t.Type("e");
    ASSERT_TRUE(t.WaitFor("Mnemn   NetCm")) << t.Capture();
    t.Type("m");
    ASSERT_TRUE(t.WaitFor("Reference (Q to Quit)")) << t.Capture();
    t.Type("00001");
    t.Keys({"Enter"});
    t.Type("PUMP1");
    t.Keys({"Enter"});
    t.Type("feed pump");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("00002")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Ref    Mnemonic", 13)) << t.Capture();
    t.Type("p");
    ASSERT_TRUE(t.WaitFor(" Create  Edit")) << t.Capture();
}

} // namespace e2e
