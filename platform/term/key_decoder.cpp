/*
 * Turns the byte stream of a terminal into key codes, one key at a time from the front of buffer_.
 * Next and Expire both call ParseFront, which picks the escape, UTF-8 or single-byte path by the
 * first byte; the parsers are const and only report a result and the bytes used, and the caller
 * erases those. An unfinished sequence stays in buffer_ and is parsed again from its start at the
 * following call. Expire settles such a remainder when waiting for more bytes is to end, and puts
 * its keys in ready_, which Next empties before it looks at buffer_, so keys keep their order.
 */
#include "platform/term/key_decoder.h"

#include <vector>

#include "platform/cp437.h"

namespace plat::term {

namespace {

namespace K = plat::keys;

struct TildeKey {
    int param;
    KeyCode key;
    bool navigation; // a Shift modifier is ignored on these
};

// CSI <param> ~
constexpr TildeKey kTildeKeys[] = {
    {1, K::Home, true}, {2, K::Ins, true},   {3, K::Del, true},  {4, K::End, true},
    {5, K::PgUp, true}, {6, K::PgDn, true},  {7, K::Home, true}, {8, K::End, true},
    {11, K::F1, false}, {12, K::F2, false},  {13, K::F3, false}, {14, K::F4, false},
    {15, K::F5, false}, {17, K::F6, false},  {18, K::F7, false}, {19, K::F8, false},
    {20, K::F9, false}, {21, K::F10, false},
};

struct FinalKey {
    char final;
    KeyCode key;
    KeyCode withCtrl; // {0,0}: no Ctrl form
};

// CSI [1;mod] <final>
constexpr FinalKey kCsiFinalKeys[] = {
    {'A', K::Up, {}},
    {'B', K::Down, {}},
    {'C', K::Right, K::CtrlRight},
    {'D', K::Left, K::CtrlLeft},
    {'F', K::End, K::CtrlEnd},
    {'H', K::Home, K::CtrlHome},
};

// SS3 <final>
constexpr FinalKey kSs3Keys[] = {
    {'P', K::F1, {}},  {'Q', K::F2, {}},   {'R', K::F3, {}},    {'S', K::F4, {}},
    {'A', K::Up, {}},  {'B', K::Down, {}}, {'C', K::Right, {}}, {'D', K::Left, {}},
    {'F', K::End, {}}, {'H', K::Home, {}},
};

constexpr bool IsFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}
// Wider than digits and semicolon, so that private forms such as "?25" are consumed whole before
// Params refuses them.
constexpr bool IsParam(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
constexpr bool IsIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2F;
}
constexpr bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr int kShift = 2, kCtrl = 5;

// Parameters "5;5" as numbers; an empty one is 1.  nullopt for private
// forms ("?", "<", ">", "=").
std::optional<std::vector<int>> Params(std::string_view s) {
    // Starts with one element, so a result always has an element 0: "" gives {1}, "5;" gives {5,
    // 1}.
    std::vector<int> out{0};
    bool empty = true;
    for (char c : s) {
        if (c == ';') {
            if (empty) out.back() = 1;
            out.push_back(0);
            empty = true;
        } else if (c >= '0' && c <= '9') {
            out.back() = out.back() * 10 + (c - '0');
            // The cap keeps the next multiplication by ten within int however many digits arrive;
            // a capped value matches no table entry.
            if (out.back() > 100000) out.back() = 100000;
            empty = false;
        } else {
            return std::nullopt;
        }
    }
    if (empty) out.back() = 1;
    return out;
}

} // namespace

// start is the index just past "ESC [". On Key or Dropped, used counts from the front of buffer_,
// so it includes those two bytes; on NeedMore the callers ignore it.
KeyDecoder::Parse KeyDecoder::ParseCsi(size_t start, KeyCode &key, size_t &used) const {
    size_t i = start;
    if (i >= buffer_.size()) return Parse::NeedMore;
    if (buffer_[i] == '[') { // Linux console F1-F5: CSI [ A .. E
        if (i + 1 >= buffer_.size()) return Parse::NeedMore;
        const char f = buffer_[i + 1];
        used = i + 2;
        if (f >= 'A' && f <= 'E') {
            // The scan codes of F1 to F5 run on from 59, so C gives 61, which is F3.
            key = K::Ext(static_cast<uint8_t>(59 + (f - 'A')));
            return Parse::Key;
        }
        return Parse::Dropped;
    }
    while (i < buffer_.size() && IsParam(static_cast<unsigned char>(buffer_[i])))
        ++i;
    const size_t paramEnd = i;
    while (i < buffer_.size() && IsIntermediate(static_cast<unsigned char>(buffer_[i])))
        ++i;
    if (i >= buffer_.size()) return Parse::NeedMore;
    const auto f = static_cast<unsigned char>(buffer_[i]);
    if (!IsFinal(f)) { // broken sequence: drop it, the byte starts afresh
        // The offending byte is left out of used: an ESC that interrupts a sequence then begins
        // the next one instead of being lost.
        used = i;
        return Parse::Dropped;
    }
    used = i + 1;
    if (paramEnd != i) return Parse::Dropped; // intermediates: not ours
    const auto params = Params(std::string_view(buffer_).substr(start, paramEnd - start));
    if (!params) return Parse::Dropped;
    const int p1 = (*params)[0];
    // The modifier is the second parameter, 1 when absent: "5;5~" has p1 = 5 and mod = 5, Ctrl
    // with PgUp.
    const int mod = params->size() > 1 ? (*params)[1] : 1;
    if (params->size() > 2) return Parse::Dropped;

    if (f == '~' || f == '^') {
        for (const TildeKey &t : kTildeKeys) {
            if (t.param != p1) continue;
            // Ctrl arrives in two ways, as a final '^' without modifier ("5^") or as modifier 5
            // before '~' ("5;5~"). Only the two page keys have a Ctrl form here; on other keys
            // both ways are dropped.
            const bool ctrlPage = (f == '^' && mod == 1) || (f == '~' && mod == kCtrl);
            if (ctrlPage && (p1 == 5 || p1 == 6)) {
                key = p1 == 5 ? K::CtrlPgUp : K::CtrlPgDn;
                return Parse::Key;
            }
            // Shift with Del ("3;2~") gives plain Del, but Shift with F5 ("15;2~") is dropped
            // rather than taken for F5.
            if (f == '~' && (mod == 1 || (mod == kShift && t.navigation))) {
                key = t.key;
                return Parse::Key;
            }
            return Parse::Dropped;
        }
        return Parse::Dropped;
    }
    if (f == 'Z') {
        key = K::ShiftTab;
        return Parse::Key;
    }
    for (const FinalKey &fk : kCsiFinalKeys) {
        if (fk.final != static_cast<char>(f)) continue;
        // The first parameter isn't checked for these finals; only the modifier counts. "1;2A"
        // gives plain Up, "1;5C" Ctrl with Right, and "1;5A" nothing, as Up has no Ctrl form.
        if (mod == 1 || mod == kShift) {
            key = fk.key;
            return Parse::Key;
        }
        if (mod == kCtrl && fk.withCtrl.scan != 0) {
            key = fk.withCtrl;
            return Parse::Key;
        }
        return Parse::Dropped;
    }
    return Parse::Dropped;
}

KeyDecoder::Parse KeyDecoder::ParseSs3(size_t start, KeyCode &key, size_t &used) const {
    size_t i = start;
    while (i < buffer_.size() && IsParam(static_cast<unsigned char>(buffer_[i])))
        ++i;
    if (i >= buffer_.size()) return Parse::NeedMore;
    const auto f = static_cast<unsigned char>(buffer_[i]);
    if (!IsFinal(f)) {
        used = i;
        return Parse::Dropped;
    }
    used = i + 1;
    // Parameters are scanned only so that the whole sequence is consumed; otherwise the tail of
    // "ESC O 5 P" would come out as typed characters.
    if (i != start) return Parse::Dropped; // modified forms
    for (const FinalKey &fk : kSs3Keys)
        if (fk.final == static_cast<char>(f)) {
            key = fk.key;
            return Parse::Key;
        }
    return Parse::Dropped;
}

KeyDecoder::Parse KeyDecoder::ParseEscape(KeyCode &key, size_t &used) const {
    if (buffer_.size() < 2) return Parse::NeedMore;
    const auto c = static_cast<unsigned char>(buffer_[1]);
    if (c == '[') return ParseCsi(2, key, used);
    // ESC O may be Alt with O or the start of an SS3 key, so it waits for a third byte. This test
    // must precede the letter test, which would otherwise take every SS3 key for Alt with O.
    if (c == 'O') return buffer_.size() < 3 ? Parse::NeedMore : ParseSs3(2, key, used);
    if (c == '\t') {
        key = K::ShiftTab;
        used = 2;
        return Parse::Key;
    }
    if (IsLetter(c)) {
        key = K::Alt(static_cast<char>(c));
        used = 2;
        return Parse::Key;
    }
    // Esc, then the byte on its own.
    key = K::Esc;
    // Only the ESC is consumed, so in ESC ESC [ A the first is the Esc key and the rest still
    // decodes as Up.
    used = 1;
    return Parse::Key;
}

KeyDecoder::Parse KeyDecoder::ParseUtf8(KeyCode &key, size_t &used) const {
    const auto b0 = static_cast<unsigned char>(buffer_[0]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte or an invalid lead gives 0 and is dropped alone.
    const size_t len = (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    used = 1;
    if (len == 0) return Parse::Dropped;
    for (size_t k = 1; k < len; ++k) {
        if (k >= buffer_.size()) return Parse::NeedMore;
        // used is still 1 here, so only the lead byte goes and the byte that broke the character
        // is decoded afresh.
        if ((static_cast<unsigned char>(buffer_[k]) & 0xC0) != 0x80) return Parse::Dropped;
    }
    size_t i = 0;
    const char32_t u = detail::DecodeUtf8(std::string_view(buffer_).substr(0, len), i);
    used = len;
    const int cp = UnicodeToCp437(u);
    // A character without a CP437 counterpart is dropped whole, since used already covers its full
    // length.
    if (cp <= 0) return Parse::Dropped;
    key = K::Char(static_cast<uint8_t>(cp));
    return Parse::Key;
}

// Needs a non-empty buffer_, which both callers check. used is at least 1 on Key and Dropped, and
// their loops depend on that to end.
KeyDecoder::Parse KeyDecoder::ParseFront(KeyCode &key, size_t &used) const {
    const auto b = static_cast<unsigned char>(buffer_[0]);
    used = 1;
    if (b == 0x1B) return ParseEscape(key, used);
    if (b == 0x7F || b == 0x08) {
        key = K::Backspace;
        return Parse::Key;
    }
    if (b < 0x80) {
        key = K::Char(b);
        return Parse::Key;
    }
    return ParseUtf8(key, used);
}

std::optional<KeyCode> KeyDecoder::Next() {
    if (!ready_.empty()) {
        const KeyCode k = ready_.front();
        ready_.pop_front();
        return k;
    }
    while (!buffer_.empty()) {
        KeyCode key;
        size_t used = 1;
        const Parse r = ParseFront(key, used);
        if (r == Parse::NeedMore) return std::nullopt;
        buffer_.erase(0, used);
        // A dropped sequence doesn't end the loop, so nullopt means that no complete key is left,
        // not that something was skipped.
        if (r == Parse::Key) return key;
    }
    return std::nullopt;
}

void KeyDecoder::Expire() {
    while (!buffer_.empty()) {
        KeyCode key;
        size_t used = 1;
        const Parse r = ParseFront(key, used);
        if (r == Parse::NeedMore) {
            // Two remainders are keys in themselves: a lone ESC, and ESC O as Alt with O. Other
            // unfinished input, such as "ESC [ 1" or half a UTF-8 character, is cleared without a
            // key.
            if (buffer_ == "\x1b")
                ready_.push_back(K::Esc);
            else if (buffer_ == "\x1bO")
                ready_.push_back(K::Alt('O'));
            buffer_.clear();
            return;
        }
        buffer_.erase(0, used);
        if (r == Parse::Key) ready_.push_back(key);
    }
}

} // namespace plat::term
