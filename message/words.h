// ASCII messages as the controller runs them: a message is a short program of
// format elements, one 16-bit word each, the code byte in the high half and
// the operand byte in the low half.
//
//   word 0   [0x80, L]        L = words of the message, header included
//   word 1   message number   (high byte, low byte)
//   word 2   data words       the registers the message reads its values from
//   word 3.. elements
//
// The text form ('PRESS',3X,2I4,/,[0D],) is translated into words and words
// are decoded back into text here, for the message file and the editor as for
// the messages edited on line in a running controller.  The two read a text
// with different checks (Checks), over one translator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace message {

using Words = std::vector<uint16_t>;

inline constexpr uint8_t kHeaderCode = 0x80;
inline constexpr int kFirstElement = 3; // word number of the first element

inline constexpr uint8_t CodeOf(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline constexpr uint8_t OperandOf(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
inline constexpr uint16_t MakeWord(int code, int operand) {
    return static_cast<uint16_t>((code & 0xFF) << 8 | (operand & 0xFF));
}

// Element codes.  Integer, fixed point, octal, hexadecimal and base 2 carry
// their width w in the code: IntegerBase + w, (IntegerBase + w) | FixedFlag,
// OctalBase + w, HexBase + w, BinaryBase + w.
namespace code {
inline constexpr uint8_t Control = 1, Text = 2, Spaces = 3, RepeatStart = 4, RepeatEnd = 5,
                         NewLine = 6, Stop = 7, Ascii = 16, IntegerBase = 7, OctalBase = 23,
                         BinaryBase = 31, HexBase = 47, FixedFlag = 0x80;
}

// The length L from the header, the data words from word 2 (0 when missing).
int LengthOf(std::span<const uint16_t> message);
int DataWordsOf(std::span<const uint16_t> message);

// How a text is read.
//   File:   the message file's editor.  Element lengths are fixed (a width is
//           one character, two for base 2), counts are 1-99 and at most two
//           characters, a message holds up to 250 words, and the first error
//           stops the translation.
//   Online: the on-line editor.  Counts 0-99, widths up to the next comma or
//           ")", lower-case hex digits, no second "(" inside a group, up to
//           252 words; an element in error is reported and skipped, and the
//           translation goes on with the next one.
enum class Checks { File, Online };

struct TranslationError {
    int position = 0;    // of the element's key character, from 1
    std::string message; // may be empty: some on-line faults have no text
};

struct Translation {
    Words words; // the whole message; word 1 (the number) is 0
    std::vector<TranslationError> errors;
    bool ok() const { return errors.empty(); }
};

// Trailing blanks are ignored.  On an error the words are not a message.
Translation Translate(std::string_view text, Checks checks);

struct Decoding {
    std::string text;
    bool illegalFormat = false; // a code 0 ended the text
};

// Decodes words 3 to L - 1 (never past the span).  With Checks::File a count
// of 0 is left out of the text, with Checks::Online a count of 0 or 1.
Decoding Decode(std::span<const uint16_t> message, Checks checks);

// Records of the message file and of the controller's message area hold the
// code byte first.
std::vector<uint8_t> ToBytes(std::span<const uint16_t> words);
// A trailing odd byte is not a word and is dropped.
Words FromBytes(std::span<const uint8_t> bytes);

} // namespace message
