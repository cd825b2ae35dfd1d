// The message file as a text file and back: pairs of lines, the message
// number as a text number (" 12 ") and then its text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "message/message_file.h"

namespace msgedit {

// A pair of lines that was not imported, and why.
struct ImportProblem {
    int line = 0; // of the number, from 1
    std::string reason;
};

struct ImportResult {
    message::Bytes file; // the imported messages one after another, nothing after them
    int messages = 0;
    std::vector<ImportProblem> problems;
};

// Texts are translated with the file's checks; numbers must be 1-65535 and
// ascending, texts at most kMaxText characters.
ImportResult ImportMessages(const std::vector<std::string> &lines);

struct ExportResult {
    std::vector<std::string> lines; // number and text for each message
    // Where the messages ended without an end mark or the end of the file:
    // the record that starts no message (0 when the file ended cleanly).
    int64_t badRecord = 0;
};

ExportResult ExportMessages(std::span<const uint8_t> file);

inline constexpr int kMaxText = 1199;

// A text number: a space, the digits, a space.
std::string TextNumber(long n);

// "ERROR AT ", the position with a leading blank, three blanks, the message.
std::string ErrorText(const message::TranslationError &error);

} // namespace msgedit
