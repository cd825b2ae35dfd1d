/*
 * Converts between message blocks and pairs of text lines. ImportMessages checks each pair,
 * translates its text and appends the bytes to the result; a bad pair becomes a problem entry and
 * the work goes on. ExportMessages scans the file into blocks and decodes each one, using the same
 * File checks as the import.
 */
#include "msgedit/text_transfer.h"

#include <algorithm>

namespace msgedit {

namespace {

// The value of a number line: digits with blanks around them; nothing else.
std::optional<long> LineNumber(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = line.find_last_not_of(' ');
    const std::string_view digits = line.substr(first, last - first + 1);
    // Six digits are enough to see that a number exceeds 65535, and the limit keeps stol from
    // overflowing.
    if (digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stol(std::string(digits));
}

} // namespace

// The sign takes the place of the leading blank: 12 gives " 12 " and -5 gives "-5 ".
std::string TextNumber(long n) {
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

std::string ErrorText(const message::TranslationError &error) {
    return "ERROR AT  " + std::to_string(error.position) + "   " + error.message;
}

ImportResult ImportMessages(const std::vector<std::string> &lines) {
    ImportResult r;
    long last = 0;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const int lineNo = static_cast<int>(i) + 1;
        auto skip = [&](std::string reason) { r.problems.push_back({lineNo, std::move(reason)}); };
        const auto number = LineNumber(lines[i]);
        // With an odd number of lines the last number has no partner, so this test must come
        // before lines[i + 1] is read.
        if (i + 1 >= lines.size()) {
            skip("NO MESSAGE TEXT");
            break;
        }
        const std::string &text = lines[i + 1];
        if (!number || *number < 1 || *number > 65535) {
            skip("NOT A MESSAGE NUMBER 1-65535");
        } else if (*number <= last) {
            skip("NUMBER NOT ASCENDING");
        } else if (text.size() > static_cast<std::size_t>(kMaxText)) {
            skip("TEXT LONGER THAN 1199");
        } else {
            const message::Translation t = message::Translate(text, message::Checks::File);
            if (!t.ok()) {
                skip("MESSAGE" + TextNumber(*number) + ErrorText(t.errors[0]));
                // last stays as it was, so a later pair may still use the number of a rejected
                // one.
                continue;
            }
            message::Words words = t.words;
            // The number comes from its own line, not from the text, and must be in word 1 before
            // the words become bytes.
            words[1] = static_cast<uint16_t>(*number);
            const message::Bytes bytes = message::ToBytes(words);
            r.file.insert(r.file.end(), bytes.begin(), bytes.end());
            ++r.messages;
            last = *number;
        }
    }
    return r;
}

ExportResult ExportMessages(std::span<const uint8_t> file) {
    ExportResult r;
    const message::MessageScan scan = message::ScanMessages(file);
    for (const message::MessageBlock &b : scan.blocks) {
        r.lines.push_back(TextNumber(b.number));
        r.lines.push_back(message::Decode(b.words, message::Checks::File).text);
    }
    // The messages found before the bad record are still exported.
    if (scan.end == message::ScanEnd::NotAMessage || scan.end == message::ScanEnd::BadBlock)
        r.badRecord = scan.endRecord;
    return r;
}

} // namespace msgedit
