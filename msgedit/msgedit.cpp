/*
 * Runs the message editor from a menu bar whose items call the Msgedit methods. One message is
 * current at a time, as text_ for the screen, words_ as its translated form and number_; reading
 * fills all three, while editing changes text_ and replaces words_ only when a translation
 * succeeds. Writing and play-back work from words_, so a text must be translated before it can
 * reach the file or a device. Start has to run first, because it loads the colours and settings
 * that give file_ and device_. Delete, Clean, Import and Export work on files and leave the
 * current message alone.
 */
#include "msgedit/msgedit.h"

#include <algorithm>
#include <cerrno>

#include "common/colour_table.h"
#include "common/file_name.h"
#include "msgedit/playback.h"
#include "msgedit/text_transfer.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/list_device.h"
#include "platform/screen.h"

namespace msgedit {

using namespace plat::literals;
using message::FileStatus;
using message::MessageFile;
using message::Place;
namespace slot = common::slot;
namespace keys = plat::keys;

namespace {

// Start spells this name again in its failure text, so the two must change together.
constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kSettingsFile = "VKT7.CFG";
constexpr std::string_view kNotFound = "Message not found";
constexpr std::string_view kBadFileTerm = "BAD FILE TERM";
constexpr std::string_view kNothingTranslated = "No message translated to write";
constexpr std::string_view kFileMissing = "File not found";

// The Import and Export box.
constexpr int kBoxTop = 9, kBoxLeft = 17, kBoxRight = 64, kNameWidth = 32;
// The Delete box.
constexpr int kDeleteTop = 9, kDeleteLeft = 26, kDeleteRight = 55;

// Blanks alone give an empty string; the early return also keeps npos out of the substr
// arithmetic. Only the blank character counts, so tabs stay.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Pads on the left to five characters: 42 becomes three blanks and "42". A longer number is kept
// whole and widens the status line.
std::string Right5(long n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 5 ? 5 - s.size() : 0, ' ') + s;
}

// The text ends after the first comma that three blanks follow.
void CutAtGap(std::string &text) {
    // The comma itself is kept: "ABC,   DEF" has its gap at 3 and is resized to 4, leaving "ABC,".
    const auto gap = text.find(",   ");
    if (gap != std::string::npos) text.resize(gap + 1);
}

// Builds one horizontal edge with the title centred. The Delete box has inner 28 and an
// 8-character title, so before is 10: ten fills, the title, ten fills. The count is in bytes,
// which works because the box characters are single CP437 bytes.
std::string Border(std::string_view left, std::string_view fill, std::string_view right, int inner,
                   std::string_view title = {}) {
    std::string s(left);
    const int before = (inner - static_cast<int>(title.size())) / 2;
    for (int i = 0; i < inner;) {
        if (!title.empty() && i == before) {
            s += title;
            i += static_cast<int>(title.size());
        } else {
            s += fill;
            ++i;
        }
    }
    return s + std::string(right);
}

// A dialog box over rows top..bottom, columns left..right, its title in the
// top line; the screen under it is saved first.
void DrawBox(common::Frame &f, int top, int bottom, int left, int right, std::string_view title) {
    plat::Screen &s = f.Screen();
    const int inner = right - left - 1;
    // The caller must later call RestoreScreen with this same rectangle, on every way out.
    f.SaveScreen(top, bottom, left, right);
    f.UseColours(slot::DialogFg, slot::DialogBg);
    s.Write(top, left, Border("╔"_cp, "═"_cp, "╗"_cp, inner, title));
    for (int r = top + 1; r < bottom; ++r)
        s.Write(r, left, std::string("║"_cp) + std::string(inner, ' ') + std::string("║"_cp));
    s.Write(bottom, left, Border("╚"_cp, "═"_cp, "╝"_cp, inner));
}

} // namespace

void RunMsgedit(plat::Platform &platform) {
    Msgedit(platform).Run();
}

// The menu items capture this and point at pback_ and spec_ inside the object, so a Msgedit must
// stay where it was built. Some actions name bar_ although it is initialised last; that works
// because they run only once the bar is in use. Actions that change files go through Refusable.
Msgedit::Msgedit(plat::Platform &platform)
    : p_(platform),
      frame_(platform, {.title = "╡ Ascii Editor ╞"_cp, .banner = "VKT K12/K16 OFFLINE"_cp}),
      spec_{.items = {{"Import", 0, topic::Import, [this] { Refusable(&Msgedit::Import); }},
                      {"Export", 0, topic::Export, [this] { Refusable(&Msgedit::Export); }}},
            .left = 17,
            .width = 20},
      pback_{.items = {{"Screen", 0, topic::Screen, [this] { PlayOnScreen(); }},
                       {"Device", 0, topic::Device, [this] { PlayOnDevice(); }}},
             .left = 33,
             .width = 20},
      messages_{.items = {{"Read", 0, topic::Read, [this] { Read(); }},
                          {"Write", 0, topic::Write, [this] { Refusable(&Msgedit::Write); }},
                          {"Create", 0, topic::Create, [this] { Create(); }},
                          {"Edit", 0, topic::EditText, [this] { Edit(); }},
                          {"Pback", 0, topic::Pback, {}, &pback_},
                          {"Delete", 0, topic::Delete, [this] { Refusable(&Msgedit::Delete); }},
                          {"Prev", 0, topic::Prev, {}, nullptr, 0, true}},
                .escape = [this] { bar_.Show(main_); }},
      main_{.items = {{"Edit", 0, topic::Edit, [this] { bar_.Show(messages_); }},
                      {"Clean", 0, topic::Clean, [this] { Refusable(&Msgedit::Clean); }},
                      {"Spec", 0, topic::Spec, {}, &spec_},
                      {"Return", 0, topic::Return, [this] { Exit(); }}},
            .escape = [this] { Exit(); }},
      bar_(frame_, main_) {}

void Msgedit::Run() {
    frame_.Run([&] {
        Start();
        bar_.Show();
        // The loop has no end of its own; the program leaves it from within a menu action, when
        // Exit calls ExitToMainMenu.
        for (;;)
            bar_.Run();
    });
}

// The order matters: each file is checked before it is read, the colours are loaded before the
// border and frame are drawn, and file_ is set before DrawStatus shows it.
void Msgedit::Start() {
    frame_.SetStep(step::Start);
    if (!p_.files.Exists(kColourFile)) {
        frame_.ShowFailure("Color Configuration File Missing: VKT7.INI");
        frame_.ExitToMainMenu();
    }
    frame_.ReadColourTable();
    if (!p_.files.Exists(kSettingsFile)) frame_.FatalError("File Configuration Missing");
    frame_.ReadProjectSettings();
    file_ = frame_.Settings().MessageFile();
    device_ = frame_.Settings().ListDevice();
    // Play-back on a device needs a name to open, so an empty setting falls back to the first
    // printer port.
    if (device_.empty()) device_ = "LPT1:";
    p_.screen.SetBorder(frame_.Colours()[slot::Border]);
    frame_.DrawFrame();
    DrawStatus();
}

void Msgedit::Exit() {
    frame_.ExitToMainMenu();
}

// ---------------------------------------------------------------- screen

void Msgedit::DrawText() {
    plat::Screen &s = p_.screen;
    frame_.UseColours(slot::WorkFg, slot::WorkBg);
    // Draws every row of the area, also those past the end of the text, so that a shorter text
    // wipes out a longer one. With 1199 characters at 78 a row that is 16 rows, 5 to 20.
    for (int i = 0; i * kTextWidth < kMaxTextLength; ++i) {
        std::string row = i * kTextWidth < static_cast<int>(text_.size())
                              ? text_.substr(static_cast<std::size_t>(i) * kTextWidth, kTextWidth)
                              : std::string();
        row.resize(kTextWidth, ' ');
        s.Write(kTextRow + i, kTextColumn, row);
    }
}

void Msgedit::DrawStatus() {
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    std::string left = "  File: " + file_.substr(0, 14);
    // Eight characters of label and at most 14 of the name fit in 23, which ends the field just
    // before column 25, where the next write begins.
    left.resize(23, ' ');
    p_.screen.Write(25, 2, left);
    p_.screen.Write(25, 25,
                    "Message: " + Right5(number_) +
                        "  Length:  " + Right5(message::LengthOf(words_)) +
                        "  Data Words Req: " + Right5(message::DataWordsOf(words_)));
}

void Msgedit::Redraw() {
    frame_.DrawFrame();
    bar_.Draw();
    DrawText();
    DrawStatus();
}

void Msgedit::Report(std::string_view text) {
    frame_.ClearMessageRow();
    frame_.ShowMessage(text, "");
    frame_.WaitKey();
    frame_.ClearMessageRow();
}

void Msgedit::Refusable(void (Msgedit::*action)()) {
    frame_.RunRefusable([&] { (this->*action)(); });
}

// Takes every status, so callers need not test for Ok, which shows nothing. A missing message is
// dismissed by any key, but a bad file end has to be acknowledged with Enter.
void Msgedit::ReportStatus(FileStatus status) {
    if (status == FileStatus::NotFound) Report(kNotFound);
    if (status != FileStatus::BadFileTerm) return;
    frame_.ClearMessage();
    frame_.ShowMessage(kBadFileTerm, "");
    while (frame_.WaitKey() != keys::Enter) {
    }
    frame_.ClearMessage();
}

std::optional<long> Msgedit::AskNumber(std::string_view prompt) {
    frame_.ClearMessage();
    frame_.ShowMessage(prompt, "");
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    // The field starts one blank after the prompt, which begins at column 5: "Read Message #" has
    // 14 characters, so the field is at column 20.
    const common::FieldResult r =
        frame_.FieldEdit(6, 2, 5 + static_cast<int>(prompt.size()) + 1, "", 1);
    frame_.ClearMessage();
    if (r.escaped()) return std::nullopt;
    return common::FieldNumber(r.text);
}

// ---------------------------------------------------------------- messages

void Msgedit::Read() {
    const auto m = AskNumber("Read Message #");
    if (!m || *m < 1) return;
    frame_.SetStep(step::Read);
    // The words are copied out so that the file objects are gone before Report waits for a key,
    // and the current message stays untouched when nothing is found.
    std::optional<message::Words> found;
    if (auto f = message::OpenMessageFile(p_.files, file_, false)) {
        message::FileRecords records(*f);
        MessageFile file(records);
        // Six digits can be typed, but message numbers have 16 bits. The cap turns 70000 into
        // 65536, one past the highest number Write accepts.
        const Place at = file.Find(static_cast<int>(std::min(*m, 65536L)));
        if (at.kind == Place::Found) found = file.ReadMessage(at);
    }
    if (!found) return Report(kNotFound);
    words_ = *found;
    number_ = static_cast<int>(*m);
    const message::Decoding d = message::Decode(words_, message::Checks::File);
    // Only the text is cut to the editor's limit; words_ keeps the whole message for Write and
    // play-back.
    text_ = d.text.substr(0, kMaxTextLength);
    DrawText();
    DrawStatus();
    if (d.illegalFormat) Report("ERROR AT ILLEGAL FORMAT       ");
}

void Msgedit::Write() {
    if (words_.empty()) return Report(kNothingTranslated);
    const auto m = AskNumber("Write Message #");
    // The number is stored as 16 bits, so a larger one would wrap: 65537 would become 1.
    if (!m || *m < 1 || *m > 65535) return;
    frame_.SetStep(step::Write);
    auto f = message::OpenMessageFile(p_.files, file_, true);
    message::FileRecords records(*f);
    MessageFile file(records);
    const Place at = file.Find(static_cast<int>(*m));
    // Asked before anything is written; a refusal leaves both the file and the current message as
    // they were.
    if (at.kind == Place::Found && !frame_.Confirm("Message Already Exists, Replace", true)) return;
    const FileStatus status = file.Write(at, static_cast<uint16_t>(*m), words_);
    f->Close();
    if (status != FileStatus::Ok) return ReportStatus(status);
    // The current message takes its new number only after the file has accepted it. Word 1 of a
    // message holds that number, so it has to follow number_.
    number_ = static_cast<int>(*m);
    words_[1] = static_cast<uint16_t>(*m);
    DrawStatus();
}

void Msgedit::Create() {
    text_.clear();
    // With no words, leaving the editor by Esc leaves nothing for Write, which then reports that
    // no message is translated.
    words_.clear();
    number_ = 0;
    DrawText();
    DrawStatus();
    Edit();
}

// Returns the position of the first error, counted from 1, or nothing on success. A failed
// translation changes neither words_ nor text_, so the typing can be corrected.
std::optional<int> Msgedit::Translate() {
    const message::Translation t = message::Translate(text_, message::Checks::File);
    if (!t.ok()) {
        frame_.ClearMessage();
        frame_.ShowMessage(ErrorText(t.errors[0]), "");
        return t.errors[0].position;
    }
    words_ = t.words;
    // The number is not part of the text, so it is put in here; after Create it is 0 until Write
    // assigns one.
    words_[1] = static_cast<uint16_t>(number_);
    text_ = message::Decode(words_, message::Checks::File).text;
    return std::nullopt;
}

void Msgedit::Edit() {
    int position = 0;
    frame_.SetHelpTopic(topic::EditorKeys);
    // Enter translates, and an error reopens the editor with the cursor on the faulty character.
    // Esc ends the loop without translating: text_ keeps the typing while words_ still holds the
    // message read or translated before.
    while (EditText(position)) {
        const auto error = Translate();
        if (!error) break;
        // Turns the position counted from 1 into an index, limited to the text's end because an
        // error may lie beyond it.
        position = std::min(*error - 1, static_cast<int>(text_.size()));
    }
    DrawText();
    DrawStatus();
    bar_.Draw();
}

bool Msgedit::EditText(int &p) {
    plat::Screen &s = p_.screen;
    bool insert = false;
    DrawText();
    s.ShowCursor(true);
    for (;;) {
        // The cursor may stand one past the text to append, but never beyond index 1198, the last
        // cell. This also corrects the start position from Edit and the step after typing in that
        // last cell.
        p = std::clamp(p, 0, std::min(static_cast<int>(text_.size()), kMaxTextLength - 1));
        // Index 80, for example, is row 6, column 4: one full row of 78 and two more.
        s.Locate(kTextRow + p / kTextWidth, kTextColumn + p % kTextWidth);
        const plat::KeyCode k = frame_.GetKey();
        const int last = std::min(static_cast<int>(text_.size()), kMaxTextLength - 1);
        // Tested before the typing branches, since both keys end the editor. The gap cut applies
        // to Esc as well as Enter.
        if (k == keys::Enter || k == keys::Esc) {
            s.ShowCursor(false);
            CutAtGap(text_);
            DrawText();
            return k == keys::Enter;
        }
        if (k.extended()) {
            if (k == keys::Ins) {
                insert = !insert;
                continue;
            }
            if (k == keys::Left) p = std::max(p - 1, 0);
            if (k == keys::Right) p = std::min(p + 1, last);
            if (k == keys::Up && p >= kTextWidth) p -= kTextWidth;
            if (k == keys::Down) p = std::min(p + kTextWidth, last);
            // Moving the cursor returns to overwriting, so Ins has to be pressed again at the new
            // place.
            if (k == keys::Left || k == keys::Right || k == keys::Up || k == keys::Down)
                insert = false;
            if (k == keys::Del && p < static_cast<int>(text_.size())) text_.erase(p, 1);
            // End erases the whole text; it does not move the cursor to the end.
            if (k == keys::End) {
                text_.clear();
                p = 0;
            }
        } else if (k == keys::Backspace) {
            // The index is lowered before the erase, so the character to the left goes and the
            // cursor lands in its place.
            if (p > 0) text_.erase(static_cast<std::size_t>(--p), 1);
        } else if (k.ch >= 32) {
            const auto at = static_cast<std::size_t>(p);
            // At the end of the text there is nothing to overwrite, so a character is appended in
            // either mode. At 1199 characters an insertion is ignored, while overwriting still
            // works.
            if (insert || at >= text_.size()) {
                if (text_.size() >= static_cast<std::size_t>(kMaxTextLength)) continue;
                text_.insert(at, 1, static_cast<char>(k.ch));
            } else {
                text_[at] = static_cast<char>(k.ch);
            }
            ++p;
        }
        DrawText();
    }
}

// ---------------------------------------------------------------- play-back

void Msgedit::PlayOnScreen() {
    frame_.SetStep(step::PlayBack);
    plat::Screen &s = p_.screen;
    frame_.UseColours(slot::WorkFg, slot::WorkBg);
    s.Clear();
    s.Print(PlayBack(words_));
    frame_.WaitKey();
    // The play-back cleared the whole screen, so frame, menu bar, text and status are all drawn
    // again.
    Redraw();
}

void Msgedit::PlayOnDevice() {
    frame_.SetStep(step::PlayBack);
    // Opened for appending, so successive play-backs follow one another on the device.
    auto device = p_.lists.Open(device_, plat::ListMode::Append);
    device->SetWidth(80);
    device->Write(PlayBack(words_));
    device->NewLine();
    device->Close();
}

// ---------------------------------------------------------------- delete

void Msgedit::Delete() {
    plat::Screen &s = p_.screen;
    DrawBox(frame_, kDeleteTop, kDeleteTop + 6, kDeleteLeft, kDeleteRight, " Delete ");
    s.Write(kDeleteTop + 2, kDeleteLeft + 6, "[R]ange    [A]ll");
    s.Write(kDeleteTop + 3, kDeleteLeft + 6, "Number  -   ");
    s.Write(kDeleteTop + 4, kDeleteLeft + 6, "[Esc]   -   ");
    s.Write(kDeleteTop + 4, kDeleteLeft + 18, "Exit");
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    s.Write(kDeleteTop + 3, kDeleteLeft + 18, "????");
    // A letter chooses at once; a digit starts the number's field.
    const plat::KeyCode k = frame_.GetKey();
    std::optional<long> number;
    if (k.ch >= '0' && k.ch <= '9') {
        const common::FieldResult r = frame_.FieldEdit(4, kDeleteTop + 3, kDeleteLeft + 18,
                                                       std::string(1, static_cast<char>(k.ch)), 2);
        if (!r.escaped()) number = common::FieldNumber(r.text);
    }
    // The box is taken away before any action, because DeleteRange saves and draws over the same
    // area and the others ask or report.
    frame_.RestoreScreen(kDeleteTop, kDeleteTop + 6, kDeleteLeft, kDeleteRight);
    const uint8_t letter = common::FoldUpper(k).ch;
    if (letter == 'A') return DeleteAll();
    if (letter == 'R') return DeleteRange();
    // Anything else, such as Esc or a number out of range, ends here without a message.
    if (number && *number >= 1 && *number <= 65535)
        DeleteOne(static_cast<int>(*number), static_cast<int>(*number));
}

void Msgedit::DeleteAll() {
    if (!frame_.Confirm("are you sure ", false)) return;
    frame_.SetStep(step::Delete);
    // A file the user may not change is not deleted either (the directory
    // alone would allow it).
    if (p_.files.Exists(file_)) p_.files.ReplacedPath(file_);
    p_.files.DeleteIfExists(file_);
}

void Msgedit::DeleteRange() {
    plat::Screen &s = p_.screen;
    DrawBox(frame_, kDeleteTop, kDeleteTop + 5, kDeleteLeft, kDeleteRight, " Delete Range ");
    s.Write(kDeleteTop + 2, kDeleteLeft + 6, "From Mes #: ");
    s.Write(kDeleteTop + 3, kDeleteLeft + 6, "To   Mes #: ");
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    const common::FieldResult from = frame_.FieldEdit(5, kDeleteTop + 2, kDeleteLeft + 18, "", 1);
    common::FieldResult to;
    // The second field is skipped after Esc in the first; the test below checks from before to, so
    // the unset result does not matter.
    if (!from.escaped()) to = frame_.FieldEdit(5, kDeleteTop + 3, kDeleteLeft + 18, "", 1);
    frame_.RestoreScreen(kDeleteTop, kDeleteTop + 5, kDeleteLeft, kDeleteRight);
    if (from.escaped() || to.escaped()) return;
    const long a = common::FieldNumber(from.text), b = common::FieldNumber(to.text);
    // Both ends are checked before they are narrowed to int. Their order is not checked here; they
    // go to DeleteOne as typed.
    if (a < 1 || b < 1 || a > 65535 || b > 65535) return Report(kNotFound);
    DeleteOne(static_cast<int>(a), static_cast<int>(b));
}

// Deletes a range; a single message is passed with the same number at both ends.
void Msgedit::DeleteOne(int from, int to) {
    frame_.SetStep(step::Delete);
    auto f = message::OpenMessageFile(p_.files, file_, false);
    if (!f) return Report(kNotFound);
    message::FileRecords records(*f);
    const FileStatus status = MessageFile(records).Delete(from, to);
    // Closed before the status is shown, so the file is not held open while a key is awaited.
    f->Close();
    ReportStatus(status);
}

// ---------------------------------------------------------------- clean

void Msgedit::Clean() {
    if (!frame_.Confirm(" Clean File", false)) return;
    frame_.SetStep(step::Clean);
    auto f = message::OpenMessageFile(p_.files, file_, false);
    if (!f) return;
    // Created outside the try block: if this fails there is no work file to remove.
    const std::string work = p_.files.CreateTemp(file_);
    FileStatus status = FileStatus::Ok;
    try {
        auto w = p_.files.OpenRecords(work, message::kRecordBytes, plat::Create::Never);
        message::FileRecords in(*f), out(*w);
        frame_.ClearMessage();
        // CopyTo calls back with a message number, which is shown as progress on row 2.
        status = MessageFile(in).CopyTo(out, [&](int n) {
            frame_.UseColours(slot::MessageFg, slot::MessageBg);
            p_.screen.Write(2, 5, "NOW DOING MESSAGE  " + std::to_string(n));
        });
        // Both files are closed before the replacement, since an open file may refuse to be
        // replaced.
        w->Close();
        f->Close();
        if (status == FileStatus::Ok) p_.files.ReplaceFile(work, file_);
    } catch (...) {
        // The record objects were destroyed on leaving the try block, so the work file can be
        // removed. The error is then passed on to Refusable, which runs this action.
        p_.files.DeleteIfExists(work);
        throw;
    }
    if (status != FileStatus::Ok) p_.files.DeleteIfExists(work);
    ReportStatus(status);
}

// ---------------------------------------------------------------- import, export

std::optional<std::pair<std::string, std::string>> Msgedit::AskNames(std::string input,
                                                                     std::string output) {
    plat::Screen &s = p_.screen;
    const int bottom = kBoxTop + 5;
    DrawBox(frame_, kBoxTop, bottom, kBoxLeft, kBoxRight, " Import Operation ");
    s.Write(kBoxTop + 2, kBoxLeft + 2, " INPUT    ");
    s.Write(kBoxTop + 3, kBoxLeft + 2, " OUTPUT    ");
    // Points at the by-value parameters, so one loop can edit both names while the caller's
    // strings stay unchanged.
    std::string *names[] = {&input, &output};
    const int column = kBoxLeft + 14;
    // Both names are painted first, so the second preset is visible while the first is edited.
    for (int i = 0; i < 2; ++i) {
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        s.Write(kBoxTop + 2 + i, column,
                (*names[i] + std::string(kNameWidth, ' ')).substr(0, kNameWidth));
    }
    for (int i = 0; i < 2;) {
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        const common::FieldResult r =
            frame_.FieldEdit(kNameWidth, kBoxTop + 2 + i, column, *names[i], 1);
        if (r.escaped()) {
            frame_.RestoreScreen(kBoxTop, bottom, kBoxLeft, kBoxRight);
            return std::nullopt;
        }
        *names[i] = Trim(r.text);
        // A faulty name is reported and the same field opens again with the trimmed entry still in
        // it; i moves on only after a valid name. Esc in either field gives up both.
        if (const std::string fault = common::FileNameFault(*names[i]); !fault.empty()) {
            Report(fault);
            continue;
        }
        ++i;
    }
    frame_.RestoreScreen(kBoxTop, bottom, kBoxLeft, kBoxRight);
    return std::make_pair(input, output);
}

void Msgedit::Import() {
    const auto names = AskNames("", file_);
    if (!names) return;
    frame_.SetStep(step::Import);
    if (!p_.files.Exists(names->first)) return Report(kFileMissing);
    const ImportResult r = ImportMessages(p_.files.ReadLines(names->first));
    // Each rejected pair waits for a key, and the remaining messages are still written afterwards.
    for (const ImportProblem &problem : r.problems)
        Report("LINE " + std::to_string(problem.line) + ": " + problem.reason);
    // The output is built from the text file alone; messages already in the message file are not
    // merged in.
    p_.files.WriteAll(names->second, r.file);
    Report("Import operation completed.  ");
}

void Msgedit::Export() {
    const auto names = AskNames(file_, "");
    if (!names) return;
    frame_.SetStep(step::Export);
    if (!p_.files.Exists(names->first)) return Report(kFileMissing);
    // The input is read completely before the output is opened, so the output cannot disturb what
    // is being exported.
    const ExportResult r = ExportMessages(p_.files.ReadAll(names->first));
    auto out = p_.files.OpenReplace(names->second);
    for (const std::string &line : r.lines)
        out->WriteLine(line);
    out->Close();
    // Record 0 means the file ended cleanly. Otherwise the messages found before the bad record
    // have already been written, and the completion report still follows.
    if (r.badRecord != 0)
        Report("Export stopped at record " + std::to_string(r.badRecord) + ": no message");
    Report("Export operation completed");
}

} // namespace msgedit
