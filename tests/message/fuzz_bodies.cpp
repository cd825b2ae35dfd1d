/*
 * Runs arbitrary bytes through the message code and names the first broken rule. One check treats
 * the bytes as a message file: it looks up a number, writes there, deletes it again and copies the
 * file, rescanning the bytes to count messages between the steps. The other treats them as text
 * and goes to words, back to text and to words again. The order in the first check matters,
 * because each expected count builds on the one before.
 */
#include "fuzz_bodies.h"

#include <string_view>

#include "message/message_file.h"
#include "message/words.h"

namespace message::fuzz {

namespace {

// How many messages the scan reads; -1 when it does not end cleanly.
int ReadableMessages(const Bytes &bytes) {
    const MessageScan s = ScanMessages(bytes);
    if (s.end == ScanEnd::NotAMessage || s.end == ScanEnd::BadBlock) return -1;
    return static_cast<int>(s.blocks.size());
}

} // namespace

std::string CheckMessageFile(std::span<const uint8_t> bytes) {
    const Words words = FromBytes(bytes);
    // The results are dropped, so this step can fail only by a crash or a sanitizer report.
    for (Checks c : {Checks::File, Checks::Online})
        (void)Decode(words, c);
    const Bytes before(bytes.begin(), bytes.end());
    const int readable = ReadableMessages(before);
    // The first byte picks the number to write and delete.
    const int number = bytes.empty() ? 1 : bytes[0] % 12 + 1;
    const Words message = Translate("'AB',2I4,", Checks::File).words;

    MemoryRecords records(before);
    MessageFile file(records);
    const Place at = file.Find(number);
    if (at.kind == Place::Found) (void)file.ReadMessage(at);
    const FileStatus written = file.Write(at, static_cast<uint16_t>(number), message);
    // A refusal has to come before the first changed byte, hence the comparison of the whole file.
    if (written != FileStatus::Ok && records.bytes() != before)
        return "a refused write changed the file";
    if (written == FileStatus::Ok) {
        // Only a replacement of the same length needs nothing after it.
        const bool inPlace = at.kind == Place::Found && at.length == LengthOf(message);
        if (readable < 0 && !inPlace) return "a write into an unreadable file went ahead";
        const Place again = file.Find(number);
        // Word 3 is the first element, after header, number and data words. The number is not
        // compared because the translated message does not carry the one written.
        if (again.kind != Place::Found || file.ReadMessage(again)[3] != message[3])
            return "the written message is not found";
        // The file was unreadable before the write, so there is no count to compare with.
        if (readable < 0) return {};
        const int after = ReadableMessages(records.bytes());
        // A replacement keeps the count and an insertion adds one: three messages stay three or
        // become four.
        if (after != readable + (at.kind == Place::Found ? 0 : 1))
            return "a write lost or added a message";
        if (file.Delete(number, number) != FileStatus::Ok)
            return "the written message is not deleted";
        if (ReadableMessages(records.bytes()) != after - 1) return "a delete lost a message";
    }
    MemoryRecords copy;
    // A refused copy is accepted here; only a copy reported as good must hold as many messages.
    if (file.CopyTo(copy, nullptr) == FileStatus::Ok &&
        ReadableMessages(copy.bytes()) != ReadableMessages(records.bytes()))
        return "the copy lost a message";
    return {};
}

std::string CheckTranslation(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    (void)Translate(text, Checks::Online);
    const Translation t = Translate(text, Checks::File);
    if (!t.ok()) return {};
    if (t.words.size() > 250 || LengthOf(t.words) != static_cast<int>(t.words.size()))
        return "a message of a wrong length";
    const Decoding d = Decode(t.words, Checks::File);
    if (d.illegalFormat) return "a translation decodes as an illegal format";
    const Translation back = Translate(d.text, Checks::File);
    // Words are compared instead of texts because the input may be spelled differently: "X," with
    // trailing blanks decodes without them.
    if (!back.ok() || back.words != t.words) return "the decoded text translates differently";
    if (Decode(back.words, Checks::File).text != d.text) return "decoding is not stable";
    return {};
}

} // namespace message::fuzz
