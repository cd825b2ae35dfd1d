/*
 * Edits a fixed-length text in place, one key at a time. EditLine pads the text, then redraws all
 * of it, sets the cursor and waits for a key until EditLineKey returns false. The key handling
 * touches only the LineEditState, whose text length never changes. The result is cut at the end,
 * not during the edit.
 */
#include "vkt8/line_editor.h"

#include <algorithm>
#include <cstdint>

#include "common/frame.h"
#include "platform/screen.h"
#include "vkt8/screens.h"

namespace vkt8 {

bool EditLineKey(LineEditState &s, uint8_t ch, uint8_t scan) {
    const int m = static_cast<int>(s.text.size());
    // With no characters there is no valid position to index, so every key except Enter is
    // ignored.
    if (m == 0) return ch != common::kEnter;
    if (ch == common::kEnter) return false;
    if (ch == common::kTab) return true;
    if (ch == common::kBackspace) {
        if (s.position > 1) {
            --s.position;
            // Position is already decremented, so "ABCD" at 3 becomes "ACD " at 2; the added blank
            // keeps the length.
            s.text.erase(static_cast<size_t>(s.position - 1), 1);
            s.text.push_back(' ');
        }
        return true;
    }
    if (ch == 0) {
        switch (scan) {
        case common::scan::Right:
            s.position = std::min(m, s.position + 1), s.insert = false;
            break;
        case common::scan::Left:
            s.position = std::max(1, s.position - 1), s.insert = false;
            break;
        case common::scan::Down:
            // Eighty characters are one screen row, so the cursor keeps its column; a move past
            // either end of the text is ignored.
            if (s.position + 80 <= m) s.position += 80;
            break;
        case common::scan::Up:
            if (s.position - 80 >= 1) s.position -= 80;
            break;
        case common::scan::Ins:
            s.insert = !s.insert;
            break;
        case common::scan::Del:
            s.text.erase(static_cast<size_t>(s.position - 1), 1);
            s.text.push_back(' ');
            break;
        case common::scan::End:
            // End blanks the whole text rather than moving to its end.
            s.text.assign(static_cast<size_t>(m), ' ');
            s.position = 1;
            break;
        default:
            break;
        }
        return true;
    }
    if (s.insert) {
        s.text.insert(static_cast<size_t>(s.position - 1), 1, static_cast<char>(ch));
        // Dropping the last character restores the length, so inserting into a full text loses its
        // tail.
        s.text.pop_back();
    } else {
        s.text[static_cast<size_t>(s.position - 1)] = static_cast<char>(ch);
    }
    s.position = std::min(m, s.position + 1);
    return true;
}

std::string CutAtCommaAndBlanks(std::string text) {
    size_t at = text.find(",   ");
    // The comma stays: "AB,   C" becomes "AB,". Without a match the padding remains.
    if (at != std::string::npos) text.resize(at + 1);
    return text;
}

std::string EditLine(Screens &screens, std::string_view text, int maximum, int row, int column) {
    LineEditState s{std::string(text.substr(0, static_cast<size_t>(std::max(0, maximum)))), 1,
                    false};
    s.text.resize(static_cast<size_t>(std::max(0, maximum)), ' ');
    plat::Screen &screen = screens.Screen();
    auto place = [&](int p) {
        // Wraps at 80 columns: from column 10, p = 72 gives offset 80, the next row's column 1.
        int offset = column - 1 + p - 1;
        return std::pair<int, int>{row + offset / 80, offset % 80 + 1};
    };
    screens.Frame().UseColours(common::slot::MessageFg, common::slot::MessageBg);
    screen.ShowCursor(true);
    for (;;) {
        for (int p = 1; p <= maximum; ++p) {
            auto [y, x] = place(p);
            screen.Write(y, x, s.text.substr(static_cast<size_t>(p - 1), 1));
        }
        auto [y, x] = place(s.position);
        screen.Locate(y, x);
        plat::KeyCode k = screens.Frame().WaitKey();
        if (!EditLineKey(s, k.ch, k.scan)) break;
    }
    screen.ShowCursor(false);
    return CutAtCommaAndBlanks(s.text);
}

} // namespace vkt8
