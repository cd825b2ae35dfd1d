// DOS key codes and the keyboard.
//
// An ordinary key is one CP437 byte (controls included: Enter 13, Esc 27,
// Tab 9, Backspace 8).  An extended key is byte 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

class Screen;

struct KeyCode {
    uint8_t ch = 0;   // 0 = extended key
    uint8_t scan = 0; // the second byte of an extended key
    bool extended() const { return ch == 0; }
    // The key as the programs' key strings hold it: one byte, or 0 + scan.
    std::string str() const {
        return extended() ? std::string{'\0', static_cast<char>(scan)}
                          : std::string(1, static_cast<char>(ch));
    }
    friend bool operator==(const KeyCode &, const KeyCode &) = default;
};

namespace keys {
constexpr KeyCode Char(uint8_t c) {
    return {c, 0};
}
constexpr KeyCode Ext(uint8_t scan) {
    return {0, scan};
}

inline constexpr KeyCode Enter = Char(13), Esc = Char(27), Tab = Char(9), Backspace = Char(8),
                         CtrlO = Char(15), Space = Char(' ');

inline constexpr KeyCode ShiftTab = Ext(15), AltH = Ext(35);
inline constexpr KeyCode F1 = Ext(59), F2 = Ext(60), F3 = Ext(61), F4 = Ext(62), F5 = Ext(63),
                         F6 = Ext(64), F7 = Ext(65), F8 = Ext(66), F9 = Ext(67), F10 = Ext(68);
inline constexpr KeyCode Home = Ext(71), Up = Ext(72), PgUp = Ext(73), Left = Ext(75),
                         Right = Ext(77), End = Ext(79), Down = Ext(80), PgDn = Ext(81),
                         Ins = Ext(82), Del = Ext(83);
inline constexpr KeyCode CtrlLeft = Ext(115), CtrlRight = Ext(116), CtrlEnd = Ext(117),
                         CtrlPgDn = Ext(118), CtrlHome = Ext(119), CtrlPgUp = Ext(132);

// Scan code of Alt with a letter (either case), or 0 for any other byte.
constexpr uint8_t AltScan(char letter) {
    constexpr const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr uint8_t first[] = {16, 30, 44};
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == up) return static_cast<uint8_t>(first[r] + i);
    return 0;
}
constexpr KeyCode Alt(char letter) {
    return Ext(AltScan(letter));
}
} // namespace keys

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Non-blocking: is a key waiting?  Does not take it.
    virtual bool Available() = 0;
    // Non-blocking: takes the next key if there is one.
    virtual std::optional<KeyCode> Poll() = 0;
    // Poll without the pacing of an empty check: for long work that looks
    // for a key between steps of real work (a walk over thousands of
    // networks), where a paced check would cost more than the work.
    virtual std::optional<KeyCode> PollBetweenSteps() { return Poll(); }
    // Blocks until a key arrives.
    virtual KeyCode Wait() = 0;
    // Drops the keys typed so far that nobody has taken: work that reads no
    // keys while it runs (a transfer) calls it before it asks for a key, so
    // that what was pressed meanwhile never answers a question not yet asked.
    // A keyboard that holds no keys ahead has nothing to drop.
    virtual void DiscardTypedAhead() {}
};

// Reads a line at the cursor in the current colours with the cursor shown.
// Printable bytes echo while there is room (maxLen, and never past column
// 80), Backspace deletes the last character, Esc clears the typed text,
// Enter ends; other control and extended keys are ignored.  newlineAfter
// moves the teletype to the next line (line-mode programs).
std::string LineInput(Screen &screen, Keyboard &keyboard, int maxLen, bool newlineAfter);

} // namespace plat
