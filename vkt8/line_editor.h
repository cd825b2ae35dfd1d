// The on-line module's line editor for mnemonics, comments, register text and
// messages: the text padded to its maximum and shown 80 characters to a
// screen row, edited in place (replace, or insert after Ins) until Enter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vkt8 {

class Screens;

// Edits `text` (CP437) of at most `maximum` characters shown from (row,
// column).  Returns the text padded to the maximum, or cut after the first
// comma that three blanks follow when there is one.
std::string EditLine(Screens &screens, std::string_view text, int maximum, int row, int column);

// The key handling alone, for one key: the text (always `maximum` long), the
// position p (1-based) and insert mode; false when the key ends the edit.
struct LineEditState {
    std::string text;
    int position = 1;
    bool insert = false;
};
bool EditLineKey(LineEditState &state, uint8_t ch, uint8_t scan);
// The text cut after the first comma followed by three blanks.
std::string CutAtCommaAndBlanks(std::string text);

} // namespace vkt8
