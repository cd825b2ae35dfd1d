/*
 * Puts line-mode output and input on top of the screen and keyboard it holds by reference, so both
 * must outlive the console. It keeps no cursor of its own: each step starts from the position the
 * screen reports. Two helpers turn error numbers into text for the user.
 */
#include "platform/line_mode.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace plat {

LineConsole::LineConsole(Platform &p) : screen_(p.screen), keyboard_(p.keyboard) {}

void LineConsole::Clear() {
    screen_.Print("\f");
}

void LineConsole::Print(std::string_view cp437) {
    screen_.Print(cp437);
}

void LineConsole::PrintGlyphs(std::string_view cp437) {
    const int row = screen_.CursorRow(), col = screen_.CursorCol();
    screen_.Write(row, col, cp437);
    // Write leaves the cursor alone, so it is moved here: 5 bytes from column 10 leave it at 15,
    // and 5 from column 78 stop at 80.
    screen_.Locate(row, std::min(Screen::kCols, col + static_cast<int>(cp437.size())));
}

void LineConsole::PrintLine(std::string_view cp437) {
    screen_.Print(cp437);
    screen_.Print("\r\n");
}

void LineConsole::PrintAt(int row, int col, std::string_view cp437) {
    screen_.Locate(row, col);
    screen_.Print(cp437);
}

void LineConsole::EndLine() {
    if (screen_.CursorCol() != 1) screen_.Print("\r\n");
}

std::string LineConsole::Ask(std::string_view prompt) {
    screen_.Print(prompt);
    screen_.Print("? ");
    return LineInput(screen_, keyboard_, Screen::kCols, true);
}

std::string LineConsole::AskTrimmed(std::string_view prompt) {
    return Trim(Ask(prompt));
}

std::string DescribeIoError(const IoError &e) {
    return e.op + " " + e.name + ": " + ErrorText(e.code);
}

std::string ErrorText(int code) {
    // Numbers outside 1-999 skip strerror, so 1000 gives "error 1000".
    return code > 0 && code < 1000 ? std::string(std::strerror(code))
                                   : "error " + std::to_string(code);
}

} // namespace plat
