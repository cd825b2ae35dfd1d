// Steps of the ladder editor that several tmux tests take by keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace e2e {

// The text in the network area (row 4 on), where only a finished entry
// draws it; rows 1-3 hold the bars and the entry prompt.
inline bool DrawnInNetwork(const TmuxSession &t, const std::string &text) {
    std::string screen = t.Capture();
    for (int row = 1; row <= 3; ++row)
        screen.erase(0, screen.find('\n') + 1);
    return screen.find(text) != std::string::npos;
}

// A normally open contact at the cell cursor, from the element bar (level 3).
inline void PlaceContact(TmuxSession &t, const std::string &reference,
                         const std::string &mnemonic) {
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Reference:")) << t.Capture();
    t.Type(reference);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Mnemonic:")) << t.Capture();
    t.Type(mnemonic);
    t.Keys({"Enter"});
    // Row 2 echoes the name as it is typed: wait for the contact drawn with it.
    ASSERT_TRUE(t.WaitUntil([&] { return DrawnInNetwork(t, mnemonic); })) << t.Capture();
}

} // namespace e2e
