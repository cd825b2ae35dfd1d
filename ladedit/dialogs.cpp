// The network dialog box with its read, insert/replace, delete and delete
// range forms, the block copy box, and the Work and Lib pull-down lines that
// open them.
#include <cstdio>

#include "ladder/network_edit.h"
#include "ladedit/editor.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;
namespace slot = common::slot;
namespace scan = common::scan;

namespace {

// The network dialog: rows 7-17, columns 30-50 saved, a box of 20 columns.
constexpr int kTop = 7, kBottom = 17, kLeft = 30, kRight = 50, kBoxWidth = 20;
constexpr int kLabelColumn = 32, kValueColumn = 44;
// The block copy box: columns 25-55 saved, a box of 30 columns.
constexpr int kBlockLeft = 25, kBlockRight = 55, kBlockWidth = 30;
// The same rule with 20-character labels: 28 + 20 = 48. A label of another length would separate
// the shown value from its field.
constexpr int kBlockLabelColumn = 28, kBlockValueColumn = 48;

// Draws over rows kTop to kBottom and blanks the inside, so calling it again wipes the form that
// stood there. A box of width 20 at column 30 ends at column 49, within the saved columns 30-50.
void DrawBox(common::Frame &frame, int left, int width, std::string_view title) {
    plat::Screen &s = frame.Screen();
    frame.UseColours(slot::DialogFg, slot::DialogBg);
    const int inner = width - 2;
    s.Write(kTop, left, std::string("╔"_cp) + plat::Repeat("═"_cp, inner) + std::string("╗"_cp));
    for (int row = kTop + 1; row < kBottom; ++row)
        s.Write(row, left, std::string("║"_cp) + std::string(inner, ' ') + std::string("║"_cp));
    s.Write(kBottom, left, std::string("╚"_cp) + plat::Repeat("═"_cp, inner) + std::string("╝"_cp));
    const int h = common::HalfToEven(width - static_cast<int>(title.size()));
    s.Write(kTop + 1, left + h, title);
}

// A label in the box's colours and its value right after it.
void Line(common::Frame &frame, int row, int column, std::string_view label,
          std::string_view value) {
    // Label and value need separate colours, so both are set on each call, and the value colours
    // are still in use when it returns.
    frame.UseColours(slot::DialogFg, slot::DialogBg);
    frame.Screen().Write(row, column, label);
    frame.UseColours(slot::ValueFg, slot::WorkBg);
    frame.Screen().Write(row, column + static_cast<int>(label.size()), value);
}

// Help topics of the dialogs: the topic of the menu line that opens them.
int DialogTopic(NetFile f, int programLine, int libraryLine) {
    // Line numbers count from 1 in the pull-down, and the topics there run on in item order.
    // Insert passes 4 and 3, giving topic::Work + 3 and topic::Lib + 2, the topics BuildMenus
    // gives those items. Reordering a pull-down means changing these numbers too.
    return f == NetFile::Program ? topic::Work + programLine - 1 : topic::Lib + libraryLine - 1;
}

} // namespace

// Runs a four-character field and returns its number, or nullopt when the user escapes. There is
// no range check here: callers turn away values below 1 or pass the number on.
std::optional<int> Editor::DialogField(int row, int column, std::string_view initial,
                                       int position) {
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    const common::FieldResult r = frame_.FieldEdit(4, row, column, initial, position);
    if (r.escaped()) return std::nullopt;
    return static_cast<int>(common::FieldNumber(r.text));
}

// Draws one of three forms, waits for a key that the form accepts, then puts back the screen, the
// help topic and the cell cursor before returning. Nothing is read or written here; the caller
// acts on the returned choice, which keeps its default value when the user escapes.
DialogChoice Editor::RunNetworkDialog(std::string_view title, DialogForm form, int current,
                                      int topic) {
    // The cell cursor is taken off before the screen is saved, so the saved area holds the ladder
    // picture alone. It comes back only after the restore, so underCursor_ is never filled from
    // the box.
    const int row = row_, column = column_;
    HideCellCursor();
    frame_.SaveScreen(kTop, kBottom, kLeft, kRight);
    const int outerTopic = frame_.HelpTopic();
    frame_.SetHelpTopic(topic);

    DrawBox(frame_, kLeft, kBoxWidth, title);
    // At network 5 these are 6 and 4. At network 0, before anything is read, both are 1.
    const int next = current + 1, previous = std::max(1, current - 1);
    switch (form) {
    case DialogForm::Read:
        Line(frame_, 10, kLabelColumn, "[PgUp] -    ", plat::RightAligned(next, 4));
        Line(frame_, 11, kLabelColumn, "[PgDn] -    ", plat::RightAligned(previous, 4));
        Line(frame_, 13, kLabelColumn, "Number -    ", "????");
        Line(frame_, 15, kLabelColumn, "[Esc]  -    ", "Exit");
        break;
    case DialogForm::InsertReplace:
        Line(frame_, 10, kLabelColumn, "[Ins]  -    ", plat::RightAligned(next, 4));
        Line(frame_, 13, kLabelColumn, "Number -    ", "????");
        Line(frame_, 15, kLabelColumn, "[Esc]  -    ", "Exit");
        break;
    case DialogForm::Delete:
        Line(frame_, 11, kLabelColumn, "[R]ange    [A]ll", "");
        Line(frame_, 13, kLabelColumn, "Number  -   ", "????");
        Line(frame_, 15, kLabelColumn, "[Esc]   -   ", "Exit");
        break;
    }

    DialogChoice choice;
    // An escaped field leaves the choice untouched, so Esc inside the field ends the dialog just
    // as Esc outside it does. A single number carries a count of 1, which DeleteDialog passes on.
    auto number = [&](std::optional<int> n) {
        if (n) choice = {DialogChoice::Kind::Number, *n, 1};
    };
    // Every branch but the last ends the loop; a key that the current form doesn't use sets done
    // back to false.
    for (bool done = false; !done;) {
        const plat::KeyCode key = common::FoldUpper(frame_.GetKey());
        done = true;
        if (key.ch == common::kEsc) {
        } else if (key.ch >= '0' && key.ch <= '9') {
            // The digit that opened the field becomes its first character, and editing goes on at
            // position 2, so typing 12 straight away gives 12.
            number(DialogField(13, kValueColumn, std::string(1, static_cast<char>(key.ch)), 2));
        } else if (form == DialogForm::Read && common::IsExtended(key, scan::PgUp)) {
            number(next);
        } else if (form == DialogForm::Read && common::IsExtended(key, scan::PgDn)) {
            number(previous);
        } else if (form == DialogForm::InsertReplace && common::IsExtended(key, scan::Ins)) {
            number(next);
        } else if (form == DialogForm::Delete && key.ch == 'A') {
            choice.kind = DialogChoice::Kind::All;
        } else if (form == DialogForm::Delete && key.ch == 'R') {
            // Drawing the box again clears the delete form before the two range lines go in.
            DrawBox(frame_, kLeft, kBoxWidth, title);
            Line(frame_, 10, kLabelColumn, "Delete Range", "");
            Line(frame_, 13, kLabelColumn, "From Net #: ", "????");
            Line(frame_, 14, kLabelColumn, "# of Nets:  ", "????");
            const std::optional<int> from = DialogField(13, kValueColumn, "", 1);
            // The count is asked for only after a first number was given, and a range is returned
            // only when both are. Esc in either field cancels the whole request.
            const std::optional<int> count =
                from ? DialogField(14, kValueColumn, "", 1) : std::nullopt;
            if (count) choice = {DialogChoice::Kind::Range, *from, *count};
        } else {
            done = false; // other keys are ignored
        }
    }

    frame_.SetHelpTopic(outerTopic);
    frame_.RestoreScreen(kTop, kBottom, kLeft, kRight);
    MoveCursor(row, column);
    return choice;
}

// The library is read only if its environment matches; for the program there is no such check.
// Escape and numbers below 1 end without a change.
void Editor::ReadDialog(NetFile f) {
    if (f == NetFile::Library && !LibraryEnvironmentMatches()) return;
    const DialogChoice choice =
        RunNetworkDialog(f == NetFile::Program ? "Read Network" : "Read Net Library",
                         DialogForm::Read, Position(f).number, DialogTopic(f, 1, 1));
    if (choice.kind != DialogChoice::Kind::Number || choice.number < 1) return;
    // A requested_ above 0 is also what lets the Func item of the main bar open the element bars.
    if (f == NetFile::Program) requested_ = choice.number;
    ReadNetworkOf(f, choice.number);
}

// One form serves both operations and both files; title, help topic and the final call are picked
// from the two flags.
void Editor::InsertReplaceDialog(NetFile f, bool insert) {
    if (f == NetFile::Library && !LibraryEnvironmentMatches()) return;
    const bool program = f == NetFile::Program;
    const std::string_view title = insert ? (program ? "Insert Network" : "Insert Lib Net")
                                          : (program ? "Replace Network" : "Replace Lib Net");
    const DialogChoice choice =
        RunNetworkDialog(title, DialogForm::InsertReplace, Position(f).number,
                         insert ? DialogTopic(f, 4, 3) : DialogTopic(f, 5, 4));
    if (choice.kind != DialogChoice::Kind::Number || choice.number < 1) return;
    // The cast makes both arms of the conditional void, which the operator needs when one of them
    // is.
    insert ? InsertNetworkOf(f, choice.number) : (void)ReplaceNetworkOf(f, choice.number);
    ShowStatusOf(f);
}

// Number and range share one path because a single number has count 1: network 12 alone passes 12
// and 1, a range of three from there 12 and 3.
void Editor::DeleteDialog(NetFile f) {
    const DialogChoice choice =
        RunNetworkDialog(f == NetFile::Program ? "Delete Network" : "Delete Lib Nets",
                         DialogForm::Delete, Position(f).number, DialogTopic(f, 3, 2));
    switch (choice.kind) {
    case DialogChoice::Kind::Cancel:
        return;
    case DialogChoice::Kind::All:
        DeleteAllOf(f);
        break;
    case DialogChoice::Kind::Number:
    case DialogChoice::Kind::Range:
        // A zero in either field ends here, before any deletion and without redrawing the status
        // line.
        if (choice.number < 1 || choice.count < 1) return;
        DeleteNetworksOf(f, choice.number, choice.count);
        break;
    }
    ShowStatusOf(f);
}

// Asks for source, amount and destination, closes the box, and only then touches the program file.
// Once the copy succeeds, the editor's position moves to the copied networks and the first of them
// is read in.
void Editor::BlockCopyDialog() {
    const int row = row_, column = column_;
    HideCellCursor();
    frame_.SaveScreen(kTop, kBottom, kBlockLeft, kBlockRight);
    const int outerTopic = frame_.HelpTopic();
    frame_.SetHelpTopic(topic::Spec + 4);
    DrawBox(frame_, kBlockLeft, kBlockWidth, "Block Move");
    Line(frame_, 10, kBlockLabelColumn, "From           -    ", "????");
    Line(frame_, 11, kBlockLabelColumn, "Amount of Nets -    ", "????");
    Line(frame_, 13, kBlockLabelColumn, "Destination    -    ", "????");
    Line(frame_, 15, kBlockLabelColumn, "[Esc]  -            ", "Exit");
    // Filled in the order of the fields: source, amount, destination. The first Esc stops the loop
    // and clears given, so a half-filled set is never used.
    int values[3] = {};
    bool given = true;
    const int rows[3] = {10, 11, 13};
    for (int i = 0; i < 3 && given; ++i) {
        const std::optional<int> n = DialogField(rows[i], kBlockValueColumn, "", 1);
        given = n.has_value();
        if (!given) break;
        values[i] = *n;
        // Shows the accepted number in place of the typed text, 7 as 0007.
        frame_.Screen().Write(rows[i], kBlockValueColumn, plat::ZeroPadded(*n, 4));
    }
    frame_.SetHelpTopic(outerTopic);
    frame_.RestoreScreen(kTop, kBottom, kBlockLeft, kBlockRight);
    MoveCursor(row, column);
    if (!given) return;

    frame_.SetStep(step::CopyBlock);
    ProgramImage image(platform_.files, ProgramName());
    // The numbers go in as typed, zero included; the outcome tells whether anything was copied.
    const BlockCopyResult result = CopyBlock(image.Records(), values[0], values[1], values[2]);
    image.Commit();
    if (result.outcome != BlockCopyOutcome::Copied) {
        ShowProgramStatus();
        return;
    }
    // The position is set before the read, and the cursor then goes back to the cell it stood on
    // when the dialog opened.
    SetPosition(NetFile::Program, result.copy);
    requested_ = result.copy.number;
    ReadNetworkOf(NetFile::Program, result.copy.number);
    MoveCursor(row, column);
}

} // namespace ladedit
