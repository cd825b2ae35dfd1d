// The console of the line-mode programs (SYMLIST, USELIST, DXLIB), which have
// no frame: plain text written at the cursor as a teletype writes it (wrap at
// column 80, scrolling, a form feed clears the screen), cursor placement, and
// answers read a line at a time, each prompt followed by "? ".
#pragma once

#include <string>
#include <string_view>

namespace plat {

struct Platform;
struct IoError;
class Screen;
class Keyboard;

class LineConsole {
public:
    explicit LineConsole(Platform &p);

    // A form feed: a blank screen, the cursor home.
    void Clear();
    // Teletype text at the cursor: wraps at column 80 and scrolls; 12 clears
    // the screen, CR or LF (CR LF once) starts a new line.
    void Print(std::string_view cp437);
    // Bytes shown as their glyphs at the cursor, controls included, on the
    // cursor's row (cut at column 80); the cursor moves past them.
    void PrintGlyphs(std::string_view cp437);
    // The text, then a line end.
    void PrintLine(std::string_view cp437 = {});
    // The cursor to (row, col), then teletype text from there.
    void PrintAt(int row, int col, std::string_view cp437);
    // A line end unless the cursor already stands at the start of a line.
    void EndLine();
    // The prompt and "? " at the cursor, then the answer up to Enter
    // (Backspace deletes, Esc clears); the cursor goes on to the next line.
    std::string Ask(std::string_view prompt);
    // "enter cr to cont": waits for Enter, the answer is not used.
    void Pause() { Ask("enter cr to cont"); }
    // The same, with leading and trailing spaces of the answer removed.
    std::string AskTrimmed(std::string_view prompt);

    Screen &Display() { return screen_; }

private:
    Screen &screen_;
    Keyboard &keyboard_;
};

// One line for the user: what failed, on which file, and why.
std::string DescribeIoError(const IoError &e);
// Why, for an error number: the system's text, or "error N".
std::string ErrorText(int code);

} // namespace plat
