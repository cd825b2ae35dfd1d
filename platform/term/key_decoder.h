// Terminal input bytes to DOS key codes.  Table-driven over the xterm and
// tmux sequences (normal and application cursor forms), whatever TERM says:
//
//   CSI / SS3 sequences of F1-F10, arrows, PgUp, PgDn, Home, End, Ins, Del,
//   Shift-Tab, Ctrl-PgUp (CSI 5;5~), Ctrl-PgDn (CSI 6;5~), Ctrl-arrows,
//   ESC + letter as Alt-letter, ESC TAB as Shift-Tab.
//
// A Shift modifier on a navigation key gives the plain key; other modified
// keys and unknown sequences are consumed whole and dropped.  0x7F and 0x08
// are Backspace 8.  UTF-8 maps to CP437; characters without a CP437 code are
// dropped.  A lone ESC is Esc once Expire() says that no byte followed in
// time (100 ms).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace plat::term {

class KeyDecoder {
public:
    static constexpr int kEscapeMillis = 100;

    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete key, or nullopt when none is complete yet.
    std::optional<KeyCode> Next();
    // True when the bytes held so far are the start of a sequence.
    bool Incomplete() const { return !buffer_.empty(); }
    // The wait for the rest of a sequence is over: a lone ESC becomes Esc,
    // ESC O becomes Alt-O, anything else incomplete is dropped.
    void Expire();
    // Forgets every byte and key held.
    void Clear() {
        buffer_.clear();
        ready_.clear();
    }

private:
    enum class Parse { Key, Dropped, NeedMore };
    Parse ParseFront(KeyCode &key, size_t &used) const;
    Parse ParseEscape(KeyCode &key, size_t &used) const;
    Parse ParseCsi(size_t start, KeyCode &key, size_t &used) const;
    Parse ParseSs3(size_t start, KeyCode &key, size_t &used) const;
    Parse ParseUtf8(KeyCode &key, size_t &used) const;

    std::string buffer_;
    std::deque<KeyCode> ready_;
};

} // namespace plat::term
