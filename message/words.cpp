/*
 * Turns message text into message words and back. Translate runs a Translator over the text: Run
 * looks for the next key character and takes what stands before it as a count, and Element passes
 * the key to a reader that appends words and gives the index to go on from. With Checks::File the
 * first error ends the run; on line, errors are collected and the run goes on at a later element
 * where it can. Decode walks the words by the same codes and writes the text again.
 */
#include "message/words.h"

#include <algorithm>

namespace message {

int LengthOf(std::span<const uint16_t> message) {
    return message.empty() ? 0 : OperandOf(message[0]);
}

int DataWordsOf(std::span<const uint16_t> message) {
    return message.size() > 2 ? message[2] : 0;
}

std::vector<uint8_t> ToBytes(std::span<const uint16_t> words) {
    std::vector<uint8_t> out;
    out.reserve(words.size() * 2);
    for (uint16_t w : words) {
        out.push_back(CodeOf(w));
        out.push_back(OperandOf(w));
    }
    return out;
}

Words FromBytes(std::span<const uint8_t> bytes) {
    Words out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(MakeWord(bytes[i], bytes[i + 1]));
    return out;
}

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kKeys = "'[(AIOHB),X/F";

bool IsKey(char c) {
    return kKeys.find(c) != npos;
}

// The leading decimal number of a text, blanks before it skipped; none reads 0.
long LeadingNumber(std::string_view s, bool signAllowed) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (signAllowed && i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long v = 0;
    // Capped at each digit, so a long run of digits cannot overflow; 100000 is still above each
    // limit the callers test.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min(v * 10 + (s[i] - '0'), 100000L);
    return negative ? -v : v;
}

int HexDigit(char c, bool lowerAllowed) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (lowerAllowed && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The formatted data fields: their width limit, code and data words per count.
struct FieldKind {
    char key;
    int maxWidth;
    int base; // code = base + width
    std::string_view widthError;
};

constexpr FieldKind kFields[] = {
    {'I', 8, code::IntegerBase, "INTERGER 1-8 ONLY"},
    {'F', 8, code::IntegerBase | code::FixedFlag, "INTERGER 1-8 ONLY"},
    {'O', 6, code::OctalBase, "VALID OCT 1-6"},
    {'H', 4, code::HexBase, "VALID HEX 1-4"},
    {'B', 16, code::BinaryBase, "VALID BIN 1-16"},
};

class Translator {
public:
    Translator(std::string_view text, Checks checks) : text_(text), checks_(checks) {}
    Translation Run();

private:
    static constexpr std::size_t kFailed = npos;

    bool File() const { return checks_ == Checks::File; }
    std::size_t MaxWords() const { return File() ? 250 : 252; }

    // Each reader gets the index of the key and gives the index after its
    // element, or kFailed once the error is recorded.
    std::size_t Element(std::size_t key, std::string_view countText);
    bool ReadCount(std::size_t key, std::string_view countText, int &n);
    std::size_t Text(std::size_t key);
    std::size_t Control(std::size_t key);
    std::size_t RepeatStart(std::size_t key, int n);
    std::size_t RepeatEnd(std::size_t key);
    std::size_t Field(std::size_t key, int n);
    std::size_t Simple(std::size_t key, int code, int operand);
    // On line, an element runs up to the next comma (taken) or ")" (left for
    // the next element).
    std::size_t OnlineEnd(std::size_t from) const;
    std::size_t Fail(std::size_t key, std::string_view message, std::size_t resume = npos);

    void Put(int code, int operand) { words_.push_back(MakeWord(code, operand)); }
    // A field inside a repeat counts once per pass; a factor of 0 counts as 1.
    void CountData(long perFactor) { data_ += perFactor * std::max(factor_, 1); }

    std::string_view text_;
    Checks checks_;
    // Header, message number and data word count; Run fills the first and third at the end, and
    // the number stays 0 here.
    Words words_{0, 0, 0};
    int factor_ = 1;
    long data_ = 0;
    std::vector<TranslationError> errors_;
    std::size_t resume_ = npos; // where an on-line translation goes on after an error
    bool stop_ = false;
};

// Under the file checks "2(3I6,)," puts a repeat start of 2, an integer field and a repeat end. I6
// takes 2 data words, times 3 fields, times 2 passes, so words_[2] becomes 12, and the header's
// length is 3 + 3 = 6.
Translation Translator::Run() {
    while (!text_.empty() && text_.back() == ' ')
        text_.remove_suffix(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text_.size();) {
        if (!IsKey(text_[i])) {
            ++i;
            continue;
        }
        std::size_t end = Element(i, text_.substr(start, i - start));
        if (end == kFailed) {
            if (File() || stop_) break;
            end = resume_ != npos ? resume_ : OnlineEnd(i + 1);
        }
        // Readers may step past a comma that the text lacks, so the index is held to the text's
        // length before the next substr.
        start = i = std::min(end, text_.size());
    }
    words_[0] = MakeWord(kHeaderCode, static_cast<int>(words_.size()));
    words_[2] = static_cast<uint16_t>(data_);
    return {std::move(words_), std::move(errors_)};
}

// The column counts from 1. resume_ is set on each error, so a place from an earlier one is never
// reused; npos lets Run look for the next comma or ")" itself.
std::size_t Translator::Fail(std::size_t key, std::string_view message, std::size_t resume) {
    errors_.push_back({static_cast<int>(key) + 1, std::string(message)});
    resume_ = resume;
    return kFailed;
}

std::size_t Translator::Element(std::size_t key, std::string_view countText) {
    const char k = text_[key];
    if (k == ',')
        return Fail(key, File() ? "illegal field no key character" : "MISSING KEY LETTER", key + 1);
    int n = 0;
    if (!ReadCount(key, countText, n)) return kFailed;
    const std::size_t before = words_.size();
    std::size_t end = kFailed;
    switch (k) {
    case '\'':
        end = Text(key);
        break;
    case '[':
        end = Control(key);
        break;
    case '(':
        end = RepeatStart(key, n);
        break;
    case ')':
        end = RepeatEnd(key);
        break;
    case 'X':
        end = Simple(key, code::Spaces, n);
        break;
    case '/':
        end = Simple(key, code::NewLine, 2);
        break;
    default:
        end = Field(key, n);
        break;
    }
    if (end != kFailed && words_.size() > MaxWords()) {
        // The element that does not fit is left out: the words never hold
        // more than a message may.
        words_.resize(before);
        stop_ = true;
        return Fail(key, "MESSAGE TOO LONG");
    }
    return end;
}

bool Translator::ReadCount(std::size_t key, std::string_view countText, int &n) {
    n = 0;
    if (countText.empty()) return true;
    if (File()) {
        if (countText.size() > 2) return Fail(key, "TOO MANY CHARACTERS "), false;
        const long v = LeadingNumber(countText, false);
        if (v < 1) return Fail(key, "RANGE TO SMALL <1"), false;
        if (v > 99) return Fail(key, "RANGE TO BIG >99"), false;
        n = static_cast<int>(v);
        return true;
    }
    const long v = LeadingNumber(countText, true);
    if (v < 0 || v > 99) return Fail(key, "ILLEGAL VALUE FOR QUANITY"), false;
    n = static_cast<int>(v);
    return true;
}

// In "2(3I6)" the field ends at the ")", which stays for RepeatEnd; passing over it would leave
// the repeat open.
std::size_t Translator::OnlineEnd(std::size_t from) const {
    const std::size_t stop = text_.find_first_of(",)", from);
    if (stop == npos) return text_.size();
    return text_[stop] == ',' ? stop + 1 : stop;
}

std::size_t Translator::Text(std::size_t key) {
    if (!File() && key + 1 == text_.size()) {
        stop_ = true;
        return Fail(key, "");
    }
    // Text ends at an apostrophe followed by a comma, so IT'S can stand inside it. Without that
    // pair nothing tells where to go on, and stop_ ends the run on line too.
    const std::size_t close = text_.find("',", key + 1);
    if (close == npos) {
        stop_ = true;
        return Fail(key, File() ? "NO END OF TEXT" : "MISSING END OF TEXT");
    }
    const std::string_view chars = text_.substr(key + 1, close - key - 1);
    const std::size_t c = chars.size();
    if (File() && (c > 255 || c / 2 + words_.size() > MaxWords()))
        return Fail(key, "MESSAGE TOO LONG");
    if (!File() && c > 255) return Fail(key, "STRING TOO LONG", close + 2);
    // The character count goes in the operand byte, hence the limit of 255. Two characters share a
    // word, the first in the code byte: HELLO gives a count of 5 and three words, the last with a
    // 0 operand.
    Put(code::Text, static_cast<int>(c));
    for (std::size_t j = 0; j < c; j += 2)
        Put(static_cast<uint8_t>(chars[j]), j + 1 < c ? static_cast<uint8_t>(chars[j + 1]) : 0);
    return close + 2;
}

std::size_t Translator::Control(std::size_t key) {
    std::string_view digits;
    std::size_t end = 0;
    if (File()) {
        // The file form is fixed at five characters, as in "[0D],": the digits start at key + 1
        // and the next element at key + 5.
        if (key + 4 >= text_.size() || text_.substr(key + 3, 2) != "],")
            return Fail(key, "NO END ] OR NOT 2 CHAR CODE");
        digits = text_.substr(key + 1, 2);
        end = key + 5;
    } else {
        const std::size_t comma = std::min(text_.find(',', key + 1), text_.size());
        const std::string_view body = text_.substr(key + 1, comma - key - 1);
        end = std::min(comma + 1, text_.size());
        if (body.size() != 3) return Fail(key, "", end);
        if (body[2] != ']') return Fail(key, "CONTROL MISSING ]", end);
        digits = body.substr(0, 2);
    }
    const int hi = HexDigit(digits[0], !File()), lo = HexDigit(digits[1], !File());
    if (hi < 0 || lo < 0) return Fail(key, File() ? "NOT VALID HEX" : "", end);
    Put(code::Control, hi * 16 + lo);
    return end;
}

std::size_t Translator::RepeatStart(std::size_t key, int n) {
    if (File() && n < 1) return Fail(key, "REPEAT <1 ");
    // On line a repeat of 2 or more cannot hold another, since factor_ keeps just one level.
    if (!File() && factor_ > 1) return Fail(key, "REPETITION ALREADY", key + 1);
    factor_ = n;
    Put(code::RepeatStart, n);
    return key + 1;
}

std::size_t Translator::RepeatEnd(std::size_t key) {
    factor_ = 1;
    Put(code::RepeatEnd, 0);
    if (File()) return key + 2;
    return key + 1 < text_.size() && text_[key + 1] == ',' ? key + 2 : key + 1;
}

std::size_t Translator::Simple(std::size_t key, int code, int operand) {
    Put(code, operand);
    return File() ? key + 2 : OnlineEnd(key + 1);
}

std::size_t Translator::Field(std::size_t key, int n) {
    // n goes into the word as typed, 0 included, while the data count takes a missing count as 1.
    const int n1 = std::max(n, 1);
    if (text_[key] == 'A') {
        // Two characters to a data word: 5A needs 3.
        CountData((n1 + 1) / 2);
        return Simple(key, code::Ascii, n);
    }
    // The search must succeed, as its result is used at once: a new key in kKeys needs a case in
    // Element or an entry in kFields.
    const FieldKind &kind = *std::find_if(std::begin(kFields), std::end(kFields),
                                          [&](const FieldKind &f) { return f.key == text_[key]; });
    std::string_view widthText;
    std::size_t end = 0;
    if (!File()) {
        const std::size_t stop = std::min(text_.find_first_of(",)", key + 1), text_.size());
        widthText = text_.substr(key + 1, stop - key - 1);
        end = OnlineEnd(key + 1);
    } else if (kind.key != 'B') {
        widthText = text_.substr(std::min(key + 1, text_.size()), 1);
        if (widthText.empty() || widthText[0] < '1' || widthText[0] > '0' + kind.maxWidth)
            return Fail(key, kind.widthError);
        end = key + 3;
    } else if (key + 2 < text_.size() && text_[key + 2] == ',') {
        widthText = text_.substr(key + 1, 1);
        end = key + 3;
    } else if (key + 3 < text_.size() && text_[key + 3] == ',') {
        widthText = text_.substr(key + 1, 2);
        end = key + 4;
    } else {
        return Fail(key, "NO COMMA AFTER ");
    }
    const long w = LeadingNumber(widthText, !File());
    if (w < 1 || w > kind.maxWidth)
        return Fail(key, File() ? kind.widthError : "ILLEGAL VALUE FOR FORMAT DIGIT COUNT", end);
    // Integer fields hold four digits to a data word, so I4 takes one and I5 takes two; octal, hex
    // and binary fields take one each.
    const bool wide = kind.base == code::IntegerBase || kind.key == 'F';
    CountData(wide ? ((w - 1) / 4 + 1) * n1 : n1);
    Put(kind.base + static_cast<int>(w), n);
    return end;
}

// A count of 1 is written under the file checks and left out on line, so the same field reads 1I6
// or I6.
std::string CountText(int n, Checks checks) {
    if (n == 0 || (checks == Checks::Online && n == 1)) return {};
    return std::to_string(n);
}

} // namespace

Translation Translate(std::string_view text, Checks checks) {
    return Translator(text, checks).Run();
}

Decoding Decode(std::span<const uint16_t> message, Checks checks) {
    Decoding d;
    std::string &t = d.text;
    // The smaller of the header's length and the words at hand bounds the walk, so a wrong length
    // cannot lead past the message.
    const std::size_t end = std::min<std::size_t>(LengthOf(message), message.size());
    for (std::size_t k = kFirstElement; k < end; ++k) {
        const int c = CodeOf(message[k]), op = OperandOf(message[k]);
        const std::string n = CountText(op, checks);
        if (c == 0) {
            d.illegalFormat = true;
            break;
        }
        // These codes end the text without marking it illegal, unlike code 0.
        if (c >= 0x40 && c <= 0x7F) break;
        if (c == code::Control) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            t += {'[', kHex[op >> 4], kHex[op & 15], ']', ','};
        } else if (c == code::Text) {
            t += '\'';
            for (int j = 0; j < op && k + 1 + j / 2 < end; ++j) {
                const uint16_t w = message[k + 1 + j / 2];
                t += static_cast<char>(j % 2 == 0 ? CodeOf(w) : OperandOf(w));
            }
            t += "',";
            // Steps over the character words, 3 for a count of 5; the loop's ++k takes the text's
            // own word.
            k += (op + 1) / 2;
        } else if (c == code::Spaces) {
            t += n + "X,";
        } else if (c == code::RepeatStart) {
            t += n + "(";
        } else if (c == code::RepeatEnd) {
            t += "),";
        } else if (c == code::NewLine) {
            t += "/,";
        } else if (c >= 0x08 && c <= 0x0F) {
            t += n + "I" + std::to_string(c - code::IntegerBase) + ",";
        } else if (c == 0x10 || c == 0x11) {
            t += n + "A,";
        } else if (c >= 0x18 && c <= 0x1F) {
            t += n + "O" + std::to_string(c - code::OctalBase) + ",";
        } else if (c >= 0x20 && c <= 0x2F) {
            t += n + "B" + std::to_string(c - code::BinaryBase) + ",";
        } else if (c >= 0x30 && c <= 0x3F) {
            t += n + "H" + std::to_string(c - code::HexBase) + ",";
        } else if (c >= 0x88 && c <= 0x8F) {
            // The top bit is masked off so that the width comes out as for I.
            t += n + "F" + std::to_string((c & 0x7F) - code::IntegerBase) + ",";
        }
    }
    return d;
}

} // namespace message
