/*
 * Edits one line on a fixed row, one blocking key read at a time until Enter, placing echo and
 * cursor from startCol plus the text's length so string and screen stay in step.
 */
#include "platform/keyboard.h"

#include "platform/screen.h"

namespace plat {

std::string LineInput(Screen &screen, Keyboard &keyboard, int maxLen, bool newlineAfter) {
    std::string text;
    const int row = screen.CursorRow();
    const int startCol = screen.CursorCol();
    // Columns count from 1: starting at column 75 of 80 leaves 80 - 75 + 1 = 6 cells, even if
    // maxLen is larger.
    const int room = std::min(maxLen, Screen::kCols - startCol + 1);
    const bool wasVisible = screen.CursorVisible();
    screen.ShowCursor(true);
    auto place = [&] { screen.Locate(row, startCol + static_cast<int>(text.size())); };
    for (;;) {
        screen.Flush();
        const KeyCode k = keyboard.Wait();
        if (k.extended()) continue;
        if (k.ch == 13) break;
        if (k.ch == 8) {
            if (!text.empty()) {
                text.pop_back();
                screen.Write(row, startCol + static_cast<int>(text.size()), " ");
                place();
            }
        } else if (k.ch == 27) {
            // Wipes the echo before clearing, because the text's length tells how many cells to
            // blank.
            screen.Write(row, startCol, std::string(text.size(), ' '));
            text.clear();
            place();
        } else if (k.ch >= 32 && static_cast<int>(text.size()) < room) {
            screen.Write(row, startCol + static_cast<int>(text.size()),
                         std::string(1, static_cast<char>(k.ch)));
            text += static_cast<char>(k.ch);
            if (startCol + static_cast<int>(text.size()) <= Screen::kCols) place();
        }
    }
    if (newlineAfter) {
        // Text that fills the row would put the cursor at column 81, so it is held at the last
        // column.
        screen.Locate(row, startCol + static_cast<int>(text.size()) > Screen::kCols
                               ? Screen::kCols
                               : startCol + static_cast<int>(text.size()));
        screen.Print("\r\n");
    } else {
        screen.ShowCursor(wasVisible);
    }
    return text;
}

} // namespace plat
