/*
 * Expands a message's words into the text a print would give, with letters standing in for live
 * data. PlayBack walks the elements once, splitting each word into code and operand, and moves its
 * own index to skip text words or to go back for a repeat group. FieldLetter and FieldWidth
 * classify the numeric field codes for it.
 */
#include "msgedit/playback.h"

#include <algorithm>

#include "message/words.h"

namespace msgedit {

namespace {

char FieldLetter(int code) {
    if (code >= 0x08 && code <= 0x0F) return 'I';
    if (code >= 0x88 && code <= 0x8F) return 'F';
    if (code >= 0x18 && code <= 0x1F) return 'O';
    if (code >= 0x20 && code <= 0x2F) return 'B';
    if (code >= 0x30 && code <= 0x3F) return 'H';
    return 0;
}

int FieldWidth(int code) {
    switch (FieldLetter(code)) {
    case 'I':
        return code - message::code::IntegerBase;
    case 'F':
        return (code & 0x7F) - message::code::IntegerBase;
    case 'O':
        return code - message::code::OctalBase;
    case 'B':
        return code - message::code::BinaryBase;
    case 'H':
        return code - message::code::HexBase;
    default:
        return 0;
    }
}

} // namespace

std::string PlayBack(std::span<const uint16_t> msg) {
    namespace code = message::code;
    std::string out;
    // The length word may claim more than the span holds, so the smaller of the two bounds every
    // read.
    const std::size_t end = std::min<std::size_t>(message::LengthOf(msg), msg.size());
    std::size_t groupStart = 0; // the word after the open group's start; 0 = none
    int groupLeft = 0;
    for (std::size_t k = message::kFirstElement; k < end; ++k) {
        const int c = message::CodeOf(msg[k]), op = message::OperandOf(msg[k]);
        // An operand of 0 counts as 1 here; control and text elements use the raw operand.
        const int n = std::max(op, 1);
        if (c == 0 || c == code::Stop || (c >= 0x40 && c <= 0x7F)) break;
        if (c == code::Control) {
            out += static_cast<char>(op);
        } else if (c == code::Text) {
            for (int j = 0; j < op && k + 1 + j / 2 < end; ++j) {
                const uint16_t w = msg[k + 1 + j / 2];
                out += static_cast<char>(j % 2 == 0 ? message::CodeOf(w) : message::OperandOf(w));
            }
            // Five characters fill three words; the loop's own step then reaches the next element.
            k += (op + 1) / 2;
        } else if (c == code::Spaces) {
            out.append(n, ' ');
        } else if (c == code::RepeatStart) {
            groupStart = k + 1;
            groupLeft = n - 1;
        } else if (c == code::RepeatEnd) {
            if (groupStart != 0 && groupLeft > 0) {
                --groupLeft;
                // One before the group, because the loop adds 1. Operand 3 plays the body once,
                // then twice more.
                k = groupStart - 1;
            } else {
                groupStart = 0;
            }
        } else if (c == code::NewLine) {
            out += "\r\n";
        } else if (c == code::Ascii || c == code::Ascii + 1) {
            out.append(n, 'A');
        } else if (const char letter = FieldLetter(c); letter != 0 && FieldWidth(c) > 0) {
            out.append(static_cast<std::size_t>(FieldWidth(c) * n), letter);
        }
    }
    return out;
}

} // namespace msgedit
