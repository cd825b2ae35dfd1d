/*
 * Runs a full-screen, menu-driven editor for one mnemonic file. Run derives the file names from
 * the project settings, draws the frame and enters MainLoop, whose items open the dialogs for
 * creating, editing, copying, indexing, importing and exporting. No image is kept between actions:
 * they go back to the disk through mnemonicFile_, so that name is the state they share and must be
 * set before the menus run. The mnemonic and network comment editors write as the user goes along,
 * while the other changes are made on an image in memory and then saved as a whole file.
 */
#include "symbols/symbols.h"

#include <algorithm>
#include <functional>

#include "common/colour_table.h"
#include "common/file_name.h"
#include "common/menu.h"
#include "mnemonic/mnemonic_io.h"
#include "mnemonic/mnemonic_text.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "symbols/dialog.h"

namespace symbols {

using namespace plat::literals;
using mnemonic::Header;
using mnemonic::Image;
using mnemonic::Reference;
using mnemonic::Section;
namespace slot = common::slot;

namespace {

constexpr std::string_view kDefaultTextFile = "laddmp.txt";

// Blanks around the letter are ignored, but the rest must be Q alone: " q " quits, while "Q1" goes
// on to the caller's number check.
bool IsQuit(std::string_view answer) {
    const std::string a = Trim(answer);
    return a == "Q" || a == "q";
}

// An empty string counts as not numeric. Callers rely on that before std::stoi, which throws when
// it finds no digit.
bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A count typed into the Create dialog: 0 up to the largest section.
int CountOf(std::string_view text) {
    // Clamping is done while the value is still a long, so a huge entry is brought into range
    // before it is narrowed to int. An entry of -5 becomes 0, and one above the limit becomes
    // kMaxSectionSize.
    return static_cast<int>(
        std::clamp<long>(common::FieldNumber(text), 0, mnemonic::kMaxSectionSize));
}

// The reference typed into a field: five digits with a type digit 0, 1, 3
// or 4 (the number itself is checked against the section by the caller).
std::optional<Reference> TypedReference(std::string_view text) {
    const std::string t = Trim(text);
    // Both tests come before t[0] and std::stoi are used, so the conversion below sees exactly
    // four digits and cannot throw.
    if (t.size() != 5 || !AllDigits(t)) return std::nullopt;
    const auto section = mnemonic::SectionOfDigit(t[0]);
    if (!section) return std::nullopt;
    // "40012" gives the section of digit 4 and number 12. "40000" passes here with number 0, so
    // callers must still refuse numbers below 1.
    return Reference{*section, std::stoi(t.substr(1))};
}

// A copy reference: a five-digit reference, or "N" and a network number.
std::optional<Reference> CopyReference(std::string_view text) {
    const std::string t = Trim(text);
    // The emptiness test has to come first because t[0] is read right after it.
    if (!t.empty() && (t[0] == 'N' || t[0] == 'n')) {
        const std::string digits = Trim(t.substr(1));
        // The second trim lets "N 12" mean the same as "N12". A lone "N" leaves no digits and is
        // refused, and the limit of four digits keeps std::stoi well inside int.
        if (!AllDigits(digits) || digits.size() > 4) return std::nullopt;
        return Reference{Section::Networks, std::stoi(digits)};
    }
    return TypedReference(t);
}

std::string FileNamePart(std::string_view name) {
    // The colon is a separator too, so both "C:\JOB\A.INX" and "C:A.INX" give "A.INX". A name
    // without a separator is returned whole.
    const auto cut = name.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string Number(long n) {
    return std::to_string(n);
}

} // namespace

void RunSymbols(plat::Platform &platform) {
    Symbols(platform).Run();
}

Symbols::Symbols(plat::Platform &platform)
    : p_(platform), frame_(platform, {.title = "╡ Mnemonic Editor Program ╞"_cp,
                                      .titleColumn = 27,
                                      .banner = "VKT K12/K16 OFFLINE"_cp}) {}

// The whole session runs inside frame_.Run. The settings must be read before the names are built,
// and the names before ShowFileName puts one on the screen. MainLoop has no exit of its own;
// leaving goes through ExitToMainMenu.
void Symbols::Run() {
    frame_.Run([&] {
        frame_.ReadColourTable();
        if (!p_.files.Exists("VKT7.CFG")) frame_.FatalError("File Configuration Missing");
        frame_.ReadProjectSettings();
        const std::string &base = frame_.Settings().ProjectBase();
        mnemonicFile_ = base + ".MNE";
        // A project base of "JOB" gives JOB.MNE and JOB.INX. Create and Adjust may later point
        // mnemonicFile_ at another file, but indexFile_ keeps the value set here.
        indexFile_ = base + ".INX";
        frame_.DrawFrame();
        ShowFileName();
        MainLoop();
    });
}

// Wraps an action for use in a menu. The returned function holds this object's pointer, so it must
// not outlive the Symbols object.
std::function<void()> Symbols::Refusable(std::function<void()> action) {
    // A refused action keeps the file name the program had before it.
    return [this, action = std::move(action)] {
        // The name is copied when the action starts, not when the menu is built, so a refusal goes
        // back to the name in force just before this action.
        const std::string name = mnemonicFile_;
        if (!frame_.RunRefusable(action)) mnemonicFile_ = name;
    };
}

void Symbols::ShowFileName() {
    plat::Screen &s = frame_.Screen();
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    std::string border;
    // The border is redrawn over columns 2 to 79 before the name goes on top. Without this, a
    // shorter name would leave the tail of a longer one on the screen.
    for (int i = 0; i < 78; ++i)
        border += "═"_cp;
    s.Write(25, 2, border);
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    // The 8 characters of the label, at most 66 of the name and 2 blanks make 76, so the text ends
    // by column 78, inside the border. Passing the smaller of 66 and the length to Fit keeps a
    // short name from being widened.
    s.Write(
        25, 3,
        "  File: " + Fit(mnemonicFile_, std::min<int>(66, static_cast<int>(mnemonicFile_.size()))) +
            "  ");
}

void Symbols::MainLoop() {
    auto leave = [this] { frame_.ExitToMainMenu(); };
    // Edit is not wrapped in Refusable because it just opens another menu, whose own actions are
    // wrapped one by one. Return and Esc share the same way out.
    const common::Menu top{
        .items = {{"Create", 0, 600, Refusable([this] { CreateOrAdjust(false); })},
                  {"Edit", 0, 601, [this] { EditMenu(); }},
                  {"Copy", 0, 602, Refusable([this] { CopyRecords(); })},
                  {"Adjust", 0, 603, Refusable([this] { CreateOrAdjust(true); })},
                  {"Index", 0, 604, Refusable([this] { BuildIndex(); })},
                  {"Import", 0, 605, Refusable([this] { ImportText(); })},
                  {"Export", 0, 606, Refusable([this] { ExportText(); })},
                  {"Return", 0, 607, leave}},
        .escape = leave};
    common::MenuBar bar(frame_, top);
    for (;;) {
        bar.Show();
        bar.Highlight(topItem_);
        // The choice is kept in a member so that the bar comes back with the last used item
        // highlighted. Any other ending leaves the remembered item as it was.
        if (bar.Run() == common::MenuEnd::Item) topItem_ = bar.Chosen();
    }
}

void Symbols::EditMenu() {
    // Insert and Delete ask first whether references or networks move.
    auto which = [this](bool insert) {
        // The flag insert is captured by value in both actions because they run long after this
        // call has returned. It also shifts the submenu sideways, to column 17 for Insert and 25
        // for Delete.
        return common::Menu{
            .items = {{"References", 0, 616,
                       Refusable([this, insert] { InsertOrDelete(insert, false); })},
                      {"Networks", 0, 617,
                       Refusable([this, insert] { InsertOrDelete(insert, true); })}},
            .left = insert ? 17 : 25,
            .width = 16};
    };
    // These two need names and must live as long as the edit menu below, which stores their
    // addresses.
    const common::Menu insert = which(true), remove = which(false);
    const common::Menu edit{
        .items = {{"Mnemn", 0, 610, Refusable([this] { EditMnemonics(); })},
                  {"NetCm", 0, 611, Refusable([this] { EditNetworkComments(); })},
                  {"Insrt", 0, 612, {}, &insert},
                  {"Delet", 0, 613, {}, &remove},
                  {.label = "Prev", .topic = 614, .closes = true}}};
    common::MenuBar bar(frame_, edit);
    for (;;) {
        bar.Show();
        bar.Highlight(editItem_);
        if (bar.Run() == common::MenuEnd::Escaped) break;
        editItem_ = bar.Chosen();
    }
    // Unlike the top bar, the Edit bar starts at its first item each time it is opened; the
    // position is remembered just while the loop above runs.
    editItem_ = 1;
}

// ---------------------------------------------------------------------------
// Create and Adjust

void Symbols::WriteWithProgress(const Image &image) {
    // Shared last step of Create and Adjust. The caller must have settled mnemonicFile_ and every
    // question about lost data, since writing starts without asking.
    const BoxArea box{5, 18, 51, 74};
    OpenBox(frame_, box);
    BoxText(frame_, 6, 53, "Creating File");
    BoxText(frame_, 9, 53, "Disk");
    // The largest file (five sections of 9999) takes seven digits.
    BoxText(frame_, 10, 53, "Storage:        bytes");
    BoxText(frame_, 12, 53, "Total");
    BoxText(frame_, 13, 53, "Records:");
    BoxText(frame_, 15, 53, "On");
    BoxText(frame_, 16, 53, "Record:");
    BoxText(frame_, 13, 61, Counter(image.Records()));
    // The save calls back with the running record number, and the byte count is derived from it:
    // record 10 shows 10 * kRecordLength bytes.
    mnemonic::SaveMnemonicFile(p_.files, mnemonicFile_, image, [&](long record) {
        BoxText(frame_, 10, 61, Counter(record * mnemonic::kRecordLength, 7));
        BoxText(frame_, 16, 61, Counter(record));
    });
    BoxText(frame_, 6, 53, "Task Completed    ");
    // The key press holds the final counts on the screen; closing the box at once would wipe them.
    frame_.WaitKey();
    CloseBox(frame_, box);
}

// One dialog serves both actions. Create writes an image made from the counts alone, and Adjust
// carries the existing file over to the new counts. A wrong entry goes back to the form with the
// typed values kept, and a completed write ends the dialog.
void Symbols::CreateOrAdjust(bool adjust) {
    frame_.SetStep(adjust ? step::Adjust : step::Create);
    // This header just fills in the starting counts. They are not read again when another file
    // name is typed, so the form keeps the numbers it shows.
    const Header old = mnemonic::LoadHeader(p_.files, mnemonicFile_);
    const BoxArea box{5, 17, 5, 49};
    OpenBox(frame_, box, adjust ? "Adjust File" : "Create File");
    Form form(frame_);
    const int file = form.AddField(7, 8, "File:      ", 28, mnemonicFile_);
    std::vector<int> counts;
    // The order here sets both the rows on the screen and the pairing used later: counts[i] is the
    // field of rows[i], so the two must stay in step.
    const std::pair<const char *, Section> rows[] = {{"0xxxx's:  ", Section::Coils},
                                                     {"1xxxx's:  ", Section::Inputs},
                                                     {"3xxxx's:  ", Section::InputRegisters},
                                                     {"4xxxx's:  ", Section::HoldingRegisters},
                                                     {"Networks: ", Section::Networks}};
    int row = 8;
    for (const auto &[label, section] : rows)
        counts.push_back(form.AddField(row++, 8, label, 4, Number(old.Size(section))));
    const int go = form.AddButton(14, 7, adjust ? "      Adjust       " : "      Create       ");
    form.AddButton(14, 28, "      Cancel       ");

    // Count fields are rewritten as the number that will be used, so a count over the limit
    // visibly turns into the limit. The file field is left out because converting it would destroy
    // the name.
    auto onEdit = [&](int item) {
        if (item != file) form.Value(item) = Number(CountOf(form.Value(item)));
        form.Draw();
    };
    int start = 0;
    for (;;) {
        if (form.Run(start, onEdit) != go) break;
        // After a first attempt the form reopens on the action button, so a corrected or repeated
        // try needs no walk through all the fields.
        start = go;
        if (const std::string fault = common::FileNameFault(form.Value(file)); !fault.empty()) {
            Report(frame_, fault, Fit(form.Value(file), 24));
            continue;
        }
        // The name typed counts from here on; Cancel and Esc keep the old one.
        if (!form.Value(file).empty() && form.Value(file) != mnemonicFile_) {
            // The name changes before any file is touched, because the length test, the load and
            // the write below all use the member. If one of them is refused, the Refusable wrapper
            // puts the old name back.
            mnemonicFile_ = form.Value(file);
            ShowFileName();
        }
        Header h;
        for (std::size_t i = 0; i < counts.size(); ++i)
            h.Size(rows[i].second) = CountOf(form.Value(counts[i]));

        if (!adjust) {
            // A file that does not exist and a file of length zero are treated alike: there is
            // nothing to overwrite, so no question is asked.
            if (p_.files.Length(mnemonicFile_).value_or(0) > 0) {
                const BoxArea ask{9, 15, 25, 55};
                OpenBox(frame_, ask);
                BoxText(frame_, 10, 31, "File Already Exists");
                BoxText(frame_, 11, 33, "Overwrite File?");
                const int answer =
                    ChooseButton(frame_, 13, {{29, " Yes "}, {36, " No "}, {43, " Cancel"}}, 1);
                CloseBox(frame_, ask);
                if (answer == 1) continue; // No: back to the dialog
                if (answer != 0) break;    // Cancel
            }
            // The image comes from the header alone, so after "Yes" no entry of the overwritten
            // file survives.
            WriteWithProgress(Image(h));
            break;
        }

        const Image current = mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_);
        // The test looks at the counts that were loaded, not at the directory, so Adjust needs a
        // file whose header counts something.
        if (current.Counts().IsEmpty()) {
            Report(frame_, "File does not exist");
            continue;
        }
        // The question is put just when the new counts would drop entries in use. Declining
        // returns to the form, and the disk is still unchanged at that point.
        if (current.ResizeLoses(h) && !frame_.Confirm("Entries In Use Will Be Lost", true))
            continue;
        WriteWithProgress(current.Resized(h));
        break;
    }
    CloseBox(frame_, box);
}

// ---------------------------------------------------------------------------
// Edit: mnemonics and network comments

namespace {

// Both editors draw this same box and share the positions below, so moving a row or column affects
// both.
const BoxArea kEditBox{4, 21, 3, 78};
// With widths of 5, 5 and 48 the three fields take columns 5 to 9, 12 to 16 and 26 to 73, which
// keeps them apart and inside the right edge at 78.
constexpr int kRefRow = 15, kRefCol = 5, kNameCol = 12, kCommentCol = 26;
constexpr int kNetRow = 6, kNetCol = 14, kLineCol = 17;

void DrawEditBox(common::Frame &f, std::string_view hint) {
    OpenBox(f, kEditBox);
    BoxText(f, kNetRow, 5, "NetWork:");
    for (int k = 1; k <= mnemonic::kLinesPerNetwork; ++k)
        BoxText(f, kNetRow + k, 5, "Comment #" + std::to_string(k) + ":");
    BoxText(f, 13, 5, "Ref    Mnemonic      Comment");
    BoxText(f, 19, 5, hint);
}

} // namespace

// The file is loaded once, and each accepted entry is stored in the image and written to disk as a
// single record. The two must be updated together, because the duplicate check reads the image and
// not the disk.
void Symbols::EditMnemonics() {
    frame_.SetStep(step::Edit);
    Image file = mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_);
    DrawEditBox(frame_, "Reference (Q to Quit)");
    for (;;) {
        ValueText(frame_, kRefRow, kNameCol, 5, "");
        ValueText(frame_, kRefRow, kCommentCol, 48, "");
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        const common::FieldResult answer = frame_.FieldEdit(5, kRefRow, kRefCol, "", 1);
        if (answer.escaped() || IsQuit(answer.text)) break;
        std::optional<Reference> ref = TypedReference(answer.text);
        // Networks have their own editor, since their comments span several lines.
        if (!ref || ref->section == Section::Networks) {
            Report(frame_, "Illegal Reference Number");
            continue;
        }
        // The limit is the number of entries present in the image. The range check that follows is
        // what allows Find to be dereferenced without a test in the loop.
        const int size = file.PresentEntries(ref->section);
        if (ref->number < 1 || ref->number > size) {
            Report(frame_, "Illegal Reference Number", "Min= 1 Max= " + Number(size));
            continue;
        }
        // Edit this reference and the following ones; Esc ends the editing.
        bool ended = false;
        // Starting at 40012 in a section of 40 entries, this walks through 40040 and then asks for
        // a new reference.
        for (; ref->number <= size && !ended; ++ref->number) {
            // A copy is edited, so Esc in either field leaves the image and the file as they were.
            mnemonic::Record record = *file.Find(*ref);
            ValueText(frame_, kRefRow, kRefCol, 5, mnemonic::FormatReference(*ref));
            ValueText(frame_, kRefRow, kNameCol, 5, record.Name());
            ValueText(frame_, kRefRow, kCommentCol, 48, record.Comment());
            common::FieldResult name;
            for (;;) {
                frame_.UseColours(slot::ValueFg, slot::WorkBg);
                name = frame_.FieldEdit(5, kRefRow, kNameCol, record.Name(), 1);
                if (name.escaped()) break;
                // The index is rebuilt at each try so that it includes the names accepted a moment
                // ago in this same session.
                const mnemonic::Index names = mnemonic::Index::Build(file);
                const auto owner = names.FindReference(name.text);
                // A name is accepted if it is free, if this entry owns it, or if it equals the
                // entry's present name in index form. The last case matters when a file already
                // holds the same name twice: the user can still pass through the second entry to
                // edit its comment.
                if (!owner || *owner == *ref ||
                    mnemonic::IndexName(name.text) == mnemonic::IndexName(record.Name()))
                    break;
                Report(frame_, "Duplicate Mnemonic",
                       "Used By " + mnemonic::FormatReference(*owner));
            }
            ended = name.escaped();
            if (ended) break;
            ValueText(frame_, kRefRow, kNameCol, 5, name.text);
            frame_.UseColours(slot::ValueFg, slot::WorkBg);
            const common::FieldResult comment =
                frame_.FieldEdit(48, kRefRow, kCommentCol, record.Comment(), 1);
            ended = comment.escaped();
            if (ended) break;
            // Name and comment are stored together after both fields are accepted, so Esc in the
            // comment also drops the new name.
            record.SetName(name.text);
            record.SetComment(comment.text);
            *file.Find(*ref) = record;
            mnemonic::WriteReference(p_.files, mnemonicFile_, *ref, record);
        }
        if (ended) break;
        ValueText(frame_, kRefRow, kRefCol, 5, "");
    }
    CloseBox(frame_, kEditBox);
}

// The header is loaded once because nothing in this editor changes the counts. The comment lines
// are read from disk for each network asked for.
void Symbols::EditNetworkComments() {
    frame_.SetStep(step::NetComment);
    const Header h = mnemonic::LoadHeader(p_.files, mnemonicFile_);
    DrawEditBox(frame_, "Network Number (Q to Quit)");
    for (;;) {
        for (int k = 1; k <= mnemonic::kLinesPerNetwork; ++k)
            ValueText(frame_, kNetRow + k, kLineCol, 53, "");
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        const common::FieldResult answer = frame_.FieldEdit(4, kNetRow, kNetCol, "", 1);
        if (answer.escaped() || IsQuit(answer.text)) break;
        const std::string t = Trim(answer.text);
        // This also catches an empty answer, which std::stoi below could not convert.
        if (!AllDigits(t)) {
            Report(frame_, "Network Number in Error");
            continue;
        }
        const int network = std::stoi(t);
        auto lines = mnemonic::ReadNetworkComment(p_.files, mnemonicFile_, network);
        // The test of lines belongs in this condition: the code below dereferences it without
        // looking again.
        if (network < 1 || network > h.networks || !lines) {
            frame_.ShowMessage("Invalid Net Number", "INVALID RANGE CR TO CONT ");
            // Other keys are ignored here, so the message stays until Enter is pressed.
            while (frame_.WaitKey().ch != common::kEnter) {
            }
            frame_.ClearMessage();
            continue;
        }
        for (int k = 1; k <= mnemonic::kLinesPerNetwork; ++k)
            ValueText(frame_, kNetRow + k, kLineCol, 53,
                      (*lines)[static_cast<std::size_t>(k - 1)].Line());
        for (int k = 1; k <= mnemonic::kLinesPerNetwork; ++k) {
            // Lines are numbered from 1 on the screen but from 0 in the array.
            auto &line = (*lines)[static_cast<std::size_t>(k - 1)];
            frame_.UseColours(slot::ValueFg, slot::WorkBg);
            const common::FieldResult edited =
                frame_.FieldEdit(53, kNetRow + k, kLineCol, line.Line(), 1);
            if (edited.escaped()) break;
            line.SetLine(edited.text);
            mnemonic::WriteNetworkComment(p_.files, mnemonicFile_, network, *lines);
        }
        ValueText(frame_, kNetRow, kNetCol, 4, "");
    }
    CloseBox(frame_, kEditBox);
}

// Serves all four Insert and Delete items. The answers are gathered first, then the image is
// changed in memory, and the disk is touched at the end, so every early return leaves the file as
// it was.
void Symbols::InsertOrDelete(bool insert, bool networks) {
    frame_.SetStep(step::InsertDelete);

    const BoxArea box{8, 15, 25, 55};
    OpenBox(frame_, box,
            std::string(insert ? "Insert " : "Delete ") + (networks ? "Network" : "Reference"));
    BoxText(frame_, 10, 28, "Start - ");
    BoxText(frame_, 12, 28, "Quantity - ");
    ValueText(frame_, 10, 40, 5, "");
    ValueText(frame_, 12, 40, 5, "");
    // Every way out after this point goes through done, otherwise the box would stay on the
    // screen.
    auto done = [&] { CloseBox(frame_, box); };

    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    const common::FieldResult start = frame_.FieldEdit(networks ? 4 : 5, 10, 40, "", 1);
    if (start.escaped() || IsQuit(start.text)) return done();
    std::optional<Reference> first;
    if (networks) {
        const std::string t = Trim(start.text);
        if (AllDigits(t)) first = Reference{Section::Networks, std::stoi(t)};
    } else {
        first = TypedReference(start.text);
    }
    if (!first) {
        Report(frame_, networks ? "Network Number in Error" : "Illegal Reference Number");
        return done();
    }
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    const common::FieldResult quantity = frame_.FieldEdit(5, 12, 40, "", 1);
    if (quantity.escaped()) return done();
    const long q = common::FieldNumber(quantity.text);

    Image file = mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_);
    // The bounds lie one step outside the legal range on purpose. An entry of 12000 becomes 10000
    // and not 9999, and -50 becomes -1, so a bad quantity still looks bad to Insert and Delete
    // instead of being quietly trimmed to a valid one.
    const int count = static_cast<int>(std::clamp<long>(q, -1, mnemonic::kMaxSectionSize + 1));
    const bool ok = insert ? file.Insert(first->section, first->number, count)
                           : file.Delete(first->section, first->number, count);
    if (!ok) {
        if (networks) {
            frame_.ShowMessage("INVALID RANGE CR TO CONT ", "");
            while (frame_.WaitKey().ch != common::kEnter) {
            }
            frame_.ClearMessage();
        } else {
            Report(frame_, "Invalid Range ");
        }
        return done();
    }
    // The whole file is rewritten, as opposed to one record in EditMnemonics, because an insertion
    // or deletion moves the entries behind it.
    mnemonic::SaveMnemonicFile(p_.files, mnemonicFile_, file);
    BoxText(frame_, 14, 33, "Task Completed");
    frame_.WaitKey();
    done();
}

// ---------------------------------------------------------------------------
// Copy

void Symbols::CopyRecords() {
    frame_.SetStep(step::Copy);
    const BoxArea box{5, 18, 10, 70};
    OpenBox(frame_, box, "Copy Function");
    BoxText(frame_, 7, 13, "Destination File:");
    // The destination is shown but cannot be edited: copies go into the current mnemonic file. The
    // source field starts with the same name, which makes a copy within one file the default.
    ValueText(frame_, 7, 32, 30, mnemonicFile_);
    Form form(frame_);
    const int source = form.AddField(9, 13, "Source File:       ", 30, mnemonicFile_);
    const int from = form.AddField(10, 13, "Source Reference:  ", 5, "");
    const int to = form.AddField(11, 13, "Destination Ref:   ", 5, "");
    const int quantity = form.AddField(12, 13, "Quantity:          ", 4, "");
    const int prepend = form.AddField(13, 13, "Prepend String:    ", 30, "");
    const int append = form.AddButton(16, 13, "      Append     ");
    const int proceed = form.AddButton(16, 31, "      Proceed    ");
    form.AddButton(16, 49, "      Cancel     ");

    int start = 0;
    for (;;) {
        const int button = form.Run(start);
        if (button != append && button != proceed) break;
        start = button;
        const auto src = CopyReference(form.Value(from));
        const auto dst = CopyReference(form.Value(to));
        // The upper bound is one more than a section can hold, so an oversized quantity stays too
        // large for the range check and still fits an int.
        const long q = std::clamp<long>(common::FieldNumber(form.Value(quantity)), 0,
                                        mnemonic::kMaxSectionSize + 1);
        const Image sourceFile = mnemonic::LoadMnemonicFile(p_.files, form.Value(source));
        // The platform is asked whether both names mean the same file; comparing the strings would
        // miss two spellings of one path.
        const bool same = p_.files.SameFile(form.Value(source), mnemonicFile_);
        // Even for one file there are two separate images. Copy reads from the unchanged source
        // while it writes the destination, so overlapping ranges, such as 40001 to 40010 copied to
        // 40005, do not pick up entries already overwritten.
        Image destination = same ? sourceFile : mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_);
        // This starting value stands when the destination reference could not be parsed. The
        // source is tested first, so if both are wrong the source is reported.
        mnemonic::CopyOutcome outcome = mnemonic::CopyOutcome::BadDestination;
        if (!src || !mnemonic::RangeInside(sourceFile, *src, static_cast<int>(q))) {
            outcome = mnemonic::CopyOutcome::BadSource;
        } else if (dst) {
            mnemonic::CopyRequest request;
            request.source = *src;
            request.destination = *dst;
            request.quantity = static_cast<int>(q);
            request.append = button == append;
            request.prepend = form.Value(prepend);
            outcome = mnemonic::Copy(sourceFile, destination, request);
        }
        if (outcome == mnemonic::CopyOutcome::BadSource) {
            Report(frame_, "Bad Range On Source File");
            continue;
        }
        if (outcome == mnemonic::CopyOutcome::BadDestination) {
            Report(frame_, "Bad Range On Destination File");
            continue;
        }
        // Reached after both range complaints have been ruled out; until here the changes exist in
        // memory alone.
        mnemonic::SaveMnemonicFile(p_.files, mnemonicFile_, destination);
        BoxText(frame_, 15, 33, button == append ? "Task Completed" : "Operation Done");
        frame_.WaitKey();
        break;
    }
    CloseBox(frame_, box);
}

// ---------------------------------------------------------------------------
// Index

void Symbols::BuildIndex() {
    frame_.SetStep(step::Index);
    const BoxArea box{6, 17, 22, 58};
    OpenBox(frame_, box);
    BoxText(frame_, 8, 33, "Creating Index");
    BoxText(frame_, 10, 32, "File:");
    // Twelve columns hold a name of eight characters, a dot and a three-letter extension; the
    // directory is cut off first so that it does not use up that space.
    BoxText(frame_, 10, 38, Fit(FileNamePart(indexFile_), 12));
    BoxText(frame_, 12, 32, "Disk");
    BoxText(frame_, 13, 32, "Storage:");
    const int answer = ChooseButton(frame_, 15, {{29, " Proceed "}, {43, " Cancel "}});
    if (answer == 0) {
        const auto outcome =
            mnemonic::BuildIndexFile(p_.files, mnemonicFile_, indexFile_,
                                     [&](long bytes) { BoxText(frame_, 13, 40, Counter(bytes)); });
        // Blanks columns 24 to 56, which covers both buttons (29 to 37 and 43 to 50) before the
        // result is written on the same row.
        BoxText(frame_, 15, 24, std::string(33, ' '));
        BoxText(frame_, 15, 33,
                outcome == mnemonic::IndexOutcome::Built ? "Task Completed" : "Null Source File");
        frame_.WaitKey();
    }
    CloseBox(frame_, box);
}

// ---------------------------------------------------------------------------
// Export and Import

std::string Symbols::AskTextFile(bool import) {
    const BoxArea box{8, 14, 18, 62};
    OpenBox(frame_, box, import ? "Import" : "Export");
    Form form(frame_);
    const int name = form.AddField(10, 21, "Text File= ", 24, std::string(kDefaultTextFile));
    const int proceed = form.AddButton(12, 26, " Proceed ");
    form.AddButton(12, 42, " Cancel ");
    int start = 0;
    std::string chosen;
    for (;;) {
        if (form.Run(start) != proceed) break;
        start = proceed;
        // An empty name simply asks again, so an empty return value can mean just one thing to the
        // callers: the user gave up.
        if (form.Value(name).empty()) continue;
        if (const std::string fault = common::FileNameFault(form.Value(name)); !fault.empty()) {
            Report(frame_, fault, Fit(form.Value(name), 24));
            continue;
        }
        chosen = form.Value(name);
        break;
    }
    CloseBox(frame_, box);
    return chosen;
}

void Symbols::ExportText() {
    frame_.SetStep(step::Export);
    const std::string name = AskTextFile(false);
    if (name.empty()) return;
    // All lines are built before the text file is opened for writing, so a failure while loading
    // the mnemonic file leaves an existing text file alone.
    const std::vector<std::string> lines =
        mnemonic::ExportLines(mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_));
    p_.files.WriteLines(name, lines);
    Report(frame_, "Task Completed", "Lines Written: " + Number(static_cast<long>(lines.size())));
}

void Symbols::ImportText() {
    frame_.SetStep(step::Import);
    const std::string name = AskTextFile(true);
    if (name.empty()) return;
    if (!p_.files.Exists(name)) {
        Report(frame_, "Text File Not Found", Fit(name, 24));
        return;
    }
    Image file = mnemonic::LoadMnemonicFile(p_.files, mnemonicFile_);
    // Lines are applied to the image in memory, and the result counts those applied and lists
    // those skipped with a reason.
    const mnemonic::ImportResult result = mnemonic::ImportLines(file, p_.files.ReadLines(name));
    // If every line was skipped, the mnemonic file is not rewritten. The report is shown in either
    // case.
    if (result.applied > 0) mnemonic::SaveMnemonicFile(p_.files, mnemonicFile_, file);
    ShowImportReport(result);
}

void Symbols::ShowImportReport(const mnemonic::ImportResult &result) {
    const BoxArea box{5, 20, 15, 65};
    OpenBox(frame_, box, "Import");
    BoxText(frame_, 7, 19, "Lines Imported: " + Number(result.applied));
    BoxText(frame_, 8, 19, "Lines Skipped:  " + Number(static_cast<long>(result.skipped.size())));
    // Nine rows from row 10 end at row 18, leaving row 19 for the key hint above the box's bottom
    // edge at 20. Changing one of these means checking the others.
    constexpr int kShown = 9, kFirstRow = 10;
    const int count = static_cast<int>(result.skipped.size());
    int offset = 0;
    for (;;) {
        // All nine rows are written on each pass, including those past the end of the list, so
        // text from the previous position is replaced.
        for (int i = 0; i < kShown; ++i) {
            const int n = offset + i;
            std::string text;
            if (n < count) {
                const auto &problem = result.skipped[static_cast<std::size_t>(n)];
                text = "Line " + Fit(Number(problem.line), 6) + problem.reason;
            }
            BoxText(frame_, kFirstRow + i, 19, Fit(text, 44));
        }
        BoxText(frame_, 19, 19, count > kShown ? "Up/Down Scroll, Esc Ends" : "Esc Ends");
        const plat::KeyCode k = frame_.WaitKey();
        if (k.ch == common::kEsc || k.ch == common::kEnter) break;
        if (common::IsExtended(k, common::scan::Up) && offset > 0) --offset;
        // Scrolling stops when the last line is in the bottom row: with 12 skipped lines the
        // offset runs from 0 to 3, and the final view shows entries 4 to 12.
        if (common::IsExtended(k, common::scan::Down) && offset + kShown < count) ++offset;
    }
    CloseBox(frame_, box);
}

} // namespace symbols
