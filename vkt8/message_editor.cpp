/*
 * Reads, edits, writes and deletes the controller's ASCII messages from one menu. The current
 * message is held twice, as words_ for the controller and as text_ for the screen; reading and
 * editing replace both together, and writing sends a copy of words_. The operations that talk to
 * the controller ask for a number first and end in ReportFailure when an exchange fails. Reading
 * fills local variables before touching the members, so a failed read leaves the shown message as
 * it was.
 */
#include "vkt8/message_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/frame.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "vkt8/line_editor.h"
#include "vkt8/menu.h"
#include "vkt8/texts.h"

namespace vkt8 {

using namespace plat::literals;
namespace slot = common::slot;

namespace {

constexpr uint8_t kWriteMessageFrame = 55, kDeleteMessage = 56;
constexpr int kTextRow = 7;
constexpr int kWordsPerRead = 8;
constexpr uint16_t kEmptyPointer = 0xFFFF;

} // namespace

std::vector<MessageFrame> MessageFrames(const message::Words &words) {
    std::vector<MessageFrame> frames;
    const size_t n = words.size();
    for (size_t at = 0; at < n; at += kWordsPerFrame) {
        size_t end = std::min(n, at + kWordsPerFrame);
        // The short-message test comes first, since a lone frame is both first and last. 40 words
        // give frames of 17, 17 and 6 with flags 0, 2 and 255; 18 words give 17 and 1 with flags 0
        // and 255. No words give no frames.
        uint8_t flag = n < 18 ? 1 : at == 0 ? 0 : end == n ? 255 : 2;
        frames.push_back(
            {flag,
             {words.begin() + static_cast<long>(at), words.begin() + static_cast<long>(end)}});
    }
    return frames;
}

MessageEditor::MessageEditor(Screens &screens, OnlineLink &link,
                             const ControllerDescription &controller)
    : screens_(screens), link_(link), controller_(controller) {}

void MessageEditor::Draw() {
    plat::Screen &s = screens_.Screen();
    screens_.Frame().UseColours(slot::WorkFg, slot::WorkBg);
    for (int row = 2; row <= 25; ++row)
        s.Write(row, 1, std::string(80, ' '));
    s.Write(4, 30, "ASCII MESSAGE EDITOR");
    s.Write(6, 1, plat::Repeat("═"_cp, 80));
    s.Write(6, 30, "  MESSAGE IS  ");
    // 1120 characters fill 14 rows of 80, rows 7 to 20, which ends just above the rule on row 21.
    for (int i = 0; i < static_cast<int>(text_.size()) && i < kMessageTextLength; i += 80)
        s.Write(kTextRow + i / 80, 1, text_.substr(static_cast<size_t>(i), 80));
    s.Write(21, 1, plat::Repeat("═"_cp, 80));
    s.Write(25, 10,
            FormatUsing("  MESSAGE ####   LENGTH  ###   DATA WORDS REQ.   #####  ",
                        {long{number_}, long{message::LengthOf(words_)}, long{dataWords_}}));
}

std::optional<int> MessageEditor::AskNumber(bool emptyIsCurrent) {
    const std::string answer = plat::Trim(screens_.Prompt(msg::EnterMessageNumber));
    if (answer.empty() && !emptyIsCurrent) return std::nullopt;
    // An answer that is no number becomes -1 and fails the range check below. So does an empty
    // answer while number_ is still 0, that is, before a message has been read or written.
    const long n = answer.empty() ? number_ : TypedNumber(answer).value_or(-1);
    if (n < 1 || n > controller_.messagePointerCount) {
        screens_.Message(msg::BadTypeOrNumber);
        return std::nullopt;
    }
    return static_cast<int>(n);
}

void MessageEditor::ReportFailure() {
    // The choice rests on the status left by the failed exchange, so this must run before another
    // exchange can change it.
    if (link_.Status() == kLinkNak)
        link_.ReportControllerError();
    else
        screens_.Message(msg::CommunicationError);
}

void MessageEditor::ReadMessage() {
    std::optional<int> m = AskNumber(false);
    if (!m) return;
    // The table holds one pointer word per message and numbers start at 1, so message 1 is at the
    // table's own address.
    auto pointer =
        link_.ReadWords(controller_.messagePointerTable + static_cast<uint32_t>(*m) - 1, 1);
    if (!pointer) return ReportFailure();
    if ((*pointer)[0] == kEmptyPointer) {
        screens_.Message(msg::MessageEmpty);
        return;
    }
    // The top bit is masked off and the rest is an offset into the message area: 0x8010 with an
    // area start of 1000 gives 1016. The empty pointer has to be tested before this, as masking
    // would turn it into an ordinary offset.
    const uint32_t address = ((*pointer)[0] & 0x7FFF) + uint32_t{controller_.messageAreaStart};
    auto head = link_.ReadWords(address, 3);
    if (!head) return ReportFailure();
    // The low byte of the first word is the message length in words. The loop below starts again
    // at the first word, so the head is read twice; a length of 20 is fetched as 8, 8 and 4.
    const int length = (*head)[0] & 0xFF;
    if (length > kMessageWordsMax) {
        screens_.Message(msg::MessageTooLong);
        return;
    }
    message::Words words;
    for (int done = 0; done < length;) {
        int n = std::min(kWordsPerRead, length - done);
        auto part = link_.ReadWords(address + static_cast<uint32_t>(done), n);
        if (!part) return ReportFailure();
        words.insert(words.end(), part->begin(), part->end());
        done += n;
    }
    words_ = words;
    number_ = *m;
    dataWords_ = message::DataWordsOf(words_);
    text_ = message::Decode(words_, message::Checks::Online).text.substr(0, kMessageTextLength);
    Draw();
}

bool MessageEditor::Delete(int number) {
    const uint8_t p[] = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
    plclink::LinkRequest r = link_.Programming().Programming(kDeleteMessage, p);
    // Marked as not repeatable; a second try is made by the callers, which start the whole step
    // again.
    r.repeatable = false;
    return link_.Send(r);
}

bool MessageEditor::SendMessage(int number, const message::Words &words) {
    // The old message is deleted before the first frame goes out, so a failure further on leaves
    // the controller without it.
    if (!Delete(number)) return false;
    for (const MessageFrame &f : MessageFrames(words)) {
        std::vector<uint8_t> p = {static_cast<uint8_t>(number >> 8),
                                  static_cast<uint8_t>(number & 0xFF), f.flag,
                                  static_cast<uint8_t>(f.words.size())};
        std::vector<uint8_t> bytes = message::ToBytes(f.words);
        p.insert(p.end(), bytes.begin(), bytes.end());
        plclink::LinkRequest frame = link_.Programming().Programming(kWriteMessageFrame, p);
        frame.repeatable = false;
        if (!link_.Send(frame)) return false;
    }
    return true;
}

void MessageEditor::WriteMessage() {
    std::optional<int> m = AskNumber(true);
    if (!m) return;
    // Blank text counts as no message, and the size test also guards the writes to words[0] and
    // words[1] below.
    if (text_.find_first_not_of(' ') == std::string::npos || words_.size() < 3) {
        screens_.Message(msg::NoMessageFound);
        return;
    }
    message::Words words = words_;
    // The copy's first word is rebuilt from its code with 0 as the other part, and its second word
    // takes the target number. words_ keeps what it had.
    words[0] = message::MakeWord(message::CodeOf(words[0]), 0);
    words[1] = static_cast<uint16_t>(*m);
    // The controller takes a message at its last frame; one that failed on
    // the way (its old message deleted, or frames lost) is written whole once
    // more, which leaves it as typed, before the failure is said.
    if (!SendMessage(*m, words) && !SendMessage(*m, words)) return ReportFailure();
    number_ = *m;
    Draw();
}

void MessageEditor::EditMessage() {
    std::string text = text_;
    for (;;) {
        text = EditLine(screens_, text, kMessageTextLength, kTextRow, 1);
        // For text that is all blanks the search returns npos, which plus 1 is 0, so the whole
        // text is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        message::Translation t = message::Translate(text, message::Checks::Online);
        for (const message::TranslationError &e : t.errors)
            if (!e.message.empty()) screens_.Message(e.message);
        // The loop ends only on a translation without errors; until then the rejected text goes
        // back to the line editor. The shown text is decoded from the new words, so it matches
        // what a write would send.
        if (t.ok()) {
            words_ = t.words;
            dataWords_ = message::DataWordsOf(words_);
            text_ =
                message::Decode(words_, message::Checks::Online).text.substr(0, kMessageTextLength);
            Draw();
            return;
        }
    }
}

void MessageEditor::Clear() {
    // Empties the editor's own copy; nothing is sent to the controller.
    text_.clear();
    words_.clear();
    number_ = 0;
    dataWords_ = 0;
    Draw();
}

void MessageEditor::DeleteMessage() {
    std::optional<int> m = AskNumber(false);
    // The second Delete runs only if the first failed, and the failure is reported only after
    // both.
    if (m && !Delete(*m) && !Delete(*m)) ReportFailure();
}

void MessageEditor::Run() {
    Draw();
    // Wraps a method as a menu action that returns false, which keeps the menu open; Prev alone
    // returns true.
    auto item = [this](void (MessageEditor::*action)()) {
        return [this, action] {
            (this->*action)();
            return false;
        };
    };
    Menu m("Rdmsg  Wrmsg  Edmsg  Clear  Delmsg  Prev",
           {{"Rdmsg", item(&MessageEditor::ReadMessage)},
            {"Wrmsg", item(&MessageEditor::WriteMessage)},
            {"Edmsg", item(&MessageEditor::EditMessage)},
            {"Clear", item(&MessageEditor::Clear)},
            {"Delmsg", item(&MessageEditor::DeleteMessage)},
            {"Prev", [] { return true; }}});
    m.arrowsMoveHighlight = true;
    RunMenu(screens_, m);
}

} // namespace vkt8
