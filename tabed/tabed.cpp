/*
 * Runs the full-screen editor for the values of a project's state table, with a main menu leading
 * to an edit screen, a box that creates a new state file and a box that moves values to and from a
 * text file. On the edit screen keys change only the field texts; Enter commits the field to the
 * table in memory, and a committed value goes to the file at once, so there is no separate save.
 * File access goes through a ValueFiles object built from the current names and from space_, which
 * the three functions share. Each function reads the sizes from the state file again before it
 * relies on them.
 */
#include "tabed/tabed.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "common/colour_table.h"
#include "common/file_name.h"
#include "common/frame.h"
#include "common/menu.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "state/state_file.h"
#include "tabed/state_table.h"
#include "tabed/text_transfer.h"
#include "tabed/value_files.h"

namespace tabed {

using namespace plat::literals;
using common::kEnter;
using common::kEsc;
namespace scan = common::scan;
namespace slot = common::slot;

namespace {

// Names before VKT7.CFG is read.
constexpr std::string_view kDefaultState = "LADDMP.STA", kDefaultMnemonic = "LADDMP.MNE",
                           kDefaultList = "LPT1:", kDefaultExtension = "LADDMP.EXT";

constexpr std::string_view kLegend =
    "Decimal Octal Hex Ascii Binary State 0-Off 1-On Enable Disable {ESC}-RETURN";
constexpr std::string_view kIllegal = "illegal value ", kIllegalValue = "ILLEGAL VALUE";

// Where the edit screen's fields and messages stand.
constexpr int kFieldRow = 21, kReferenceCol = 26, kValueCol = 44, kValueWidth = 20;
constexpr int kModeRow = 22, kModeCol = 22, kQuantityRow = 23, kQuantityCol = 24;
constexpr int kMessageRow = 20, kIllegalCol = 16, kIllegalValueCol = 45;
constexpr int kInfoRow = 24, kInfoCol = 3, kCellCol = 11;
// The pop-up boxes of Create File and Import / Export.
constexpr int kBoxTop = 5, kBoxBottom = 13, kBoxLeft = 20, kBoxRight = 60;
constexpr int kSizeCol = 31, kSizeValueCol = 40, kIoCol = 23, kBoxMessageRow = 12;
constexpr int kTextNameWidth = 19;

// Shifts a typed character in from the right of a text of fixed width.
void ShiftIn(std::string &text, char c) {
    // Keeps the length: "00001" and a typed 2 give "00012". The fields rely on this for their
    // fixed widths.
    if (!text.empty()) text = text.substr(1) + c;
}

// False for an empty text, so std::stoi always finds a digit after this test; the callers limit
// the length themselves.
bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The order matters: DrawFields uses the value as an index into its help topics.
enum class Field { Reference, Mode, Quantity, Value };

// The menu actions capture this, so the object has to stay where it was built while the menus are
// in use.
class Tabed {
public:
    // The numbers 0 to 3 passed to AskSize are positions for Size, not type digits: 2 means the
    // 3xxxx references and 3 the 4xxxx ones. Previous and Escape only clear boxOpen_, which ends
    // the loop in CreateFile once the menu returns.
    explicit Tabed(plat::Platform &p)
        : p_(p), frame_(p, {.title = "╡ Reference Editor ╞"_cp, .titleColumn = 28, .banner = {}}),
          mainMenu_{.items = {{"Edit Reference", 0, kMainMenuTopics, [&] { EditReference(); }},
                              {"Create File", 0, kMainMenuTopics + 1, [&] { CreateFile(); }},
                              {"Import / Export", 0, kMainMenuTopics + 2, [&] { ImportExport(); }},
                              {"Return", 0, kMainMenuTopics + 3, [&] { Leave(); }}},
                    .form = common::MenuForm::Line,
                    .row = 1,
                    .cell = 17,
                    .escape = [&] { Leave(); }},
          createMenu_{.items = {{"0xxxx", 0, kCreateMenuTopics, [&] { AskSize(0); }},
                                {"1xxxx", 0, kCreateMenuTopics + 1, [&] { AskSize(1); }},
                                {"3xxxx", 0, kCreateMenuTopics + 2, [&] { AskSize(2); }},
                                {"4xxxx", 0, kCreateMenuTopics + 3, [&] { AskSize(3); }},
                                {"Create", 0, kCreateMenuTopics + 4, [&] { WriteNewFile(); }},
                                {"Previous", 0, kCreateMenuTopics + 5, [&] { boxOpen_ = false; }}},
                      .form = common::MenuForm::Line,
                      .row = 2,
                      .cell = 8,
                      .escape = [&] { boxOpen_ = false; }} {}

    // The menu loop has no exit of its own; the program ends through Leave. The configuration is
    // tested first because TakeNames depends on the settings read from it, and the menu actions
    // depend on those names.
    void Run() {
        frame_.Run([&] {
            frame_.ReadColourTable();
            if (!p_.files.Exists("VKT7.CFG")) frame_.FatalError("File Configuration Missing");
            frame_.ReadProjectSettings();
            TakeNames();
            DrawFrame();
            common::MenuBar bar(frame_, mainMenu_);
            bar.Show();
            for (;;)
                bar.Run(); // the item chosen last stays selected
        });
    }

private:
    // ------------------------------------------------------------ frame

    void TakeNames() {
        // Replaces the built-in names with those of the project. The text file name is only a
        // proposal, built from the project base, which the user can retype in the transfer box.
        const auto &s = frame_.Settings();
        stateName_ = s.StateTableFile();
        mnemonicName_ = s.MnemonicFile();
        listDevice_ = s.ListDevice();
        extensionName_ = s.ExtensionFile();
        textName_ = s.ProjectBase() + ".RTX";
    }

    void UseFrameColours() { frame_.UseColours(slot::FrameFg, slot::FrameBg); }
    void UseHighlight() { frame_.UseColours(slot::PullSelFg, slot::PullSelBg); }
    plat::Screen &S() { return p_.screen; }

    void DrawFrame() {
        frame_.DrawFrame();
        DrawBanner();
    }

    // Column 80 of rows 4-24, in the frame's colours.
    void DrawBanner() {
        // Code page 437 has one byte per character, so substr can cut one character for each row:
        // row 4 takes the first and row 24 the twenty-first.
        static constexpr std::string_view kBanner = "║║║ VKT K12/K16 ║║║║║║║║"_cp;
        UseFrameColours();
        for (int row = 4; row <= 24; ++row)
            S().Write(row, 80, kBanner.substr(static_cast<std::size_t>(row - 4), 1));
    }

    // Rows 2 and 4-25 as the frame has them.
    void ClearWorkArea() {
        // The blank rows reach only to column 79; the banner then fills column 80, and row 25 gets
        // its bottom border back in place of the key legend.
        UseFrameColours();
        for (int row = 4; row <= 24; ++row)
            S().Write(row, 1, std::string("║"_cp) + std::string(78, ' '));
        DrawBanner();
        S().Write(25, 1, std::string("╚"_cp) + plat::Repeat("═"_cp, 78) + std::string("╝"_cp));
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        S().Write(2, 1, std::string(80, ' '));
    }

    [[noreturn]] void Leave() { frame_.ExitToMainMenu(); }

    // Shows a message until Enter is pressed.
    void Refuse(int row, int col, std::string_view text) {
        // Keys other than Enter are dropped while the message stands. Afterwards as many blanks as
        // the text had characters remove it, so the place must hold nothing else worth keeping.
        UseFrameColours();
        S().Write(row, col, text);
        while (frame_.WaitKey().ch != kEnter) {
        }
        S().Write(row, col, std::string(text.size(), ' '));
    }

    // Built anew for each use, so a change of the sizes or of the extension file counts from the
    // next access on.
    ValueFiles Files() { return ValueFiles(p_.files, stateName_, extensionName_, space_); }

    // ------------------------------------------------------------ edit reference

    void EditReference() {
        frame_.SetStep(step::Edit);
        table_.Clear();
        line_ = 1;
        col_ = 0;
        field_ = Field::Reference;
        DrawEditScreen();
        const auto sizes = ValueFiles::ReadSizes(p_.files, stateName_);
        if (!sizes) {
            UseFrameColours();
            S().Write(4, 3, "NO STATE FILE");
            frame_.WaitKey();
            ClearWorkArea();
            return;
        }
        // CommitReference and CommitQuantity check against space_, so the sizes must be in place
        // before the first key is handled.
        space_.sizes = *sizes;
        LoadFields();
        // Table and fields are drawn again before each key, so the handlers only change state and
        // need not repaint. Escape drops what is typed but not yet committed.
        for (;;) {
            DrawTable();
            DrawFields();
            const plat::KeyCode k = frame_.GetKey();
            if (k.ch == kEsc) break;
            HandleEditKey(k);
        }
        frame_.SetHelpTopic(0);
        ClearWorkArea();
    }

    void DrawEditScreen() {
        ClearWorkArea();
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        // Digit k stands above the cell k places after the line's start in the formats with seven
        // columns a cell: digit 1 is at column 19, over cell 2, which begins at column 18.
        for (int k = 1; k <= 9; ++k)
            S().Write(2, 7 * k + 12, std::to_string(k));
        UseFrameColours();
        S().Write(19, 1, std::string("╠"_cp) + plat::Repeat("═"_cp, 78) + std::string("╣"_cp));
        DrawExtensionFile();
        S().Write(kFieldRow, 16, "REFERENCE");
        S().Write(kFieldRow, 36, "VALUE");
        S().Write(kModeRow, 2, " FILE ");
        S().Write(kModeRow, 16, "MODE");
        S().Write(kQuantityRow, 16, "QUANTITY");
        S().Write(25, 3, kLegend);
    }

    void DrawExtensionFile() {
        UseFrameColours();
        // The fixed width of 10 also covers what AskExtensionFile leaves behind in columns 9 to
        // 11.
        S().Write(kFieldRow, 2, plat::Fit(" 6XXXX= " + std::to_string(space_.extensionFile), 10));
    }

    void DrawTable() {
        for (int k = 1; k <= kLines; ++k)
            DrawLine(k);
    }

    void DrawLine(int k) {
        const TableLine &l = table_.Line(k);
        const int row = k + 3;
        UseFrameColours();
        S().Write(row, 2, std::string(78, ' '));
        const bool here = k == line_;
        if (l.Empty()) {
            // An empty line has no text to highlight, so five highlighted blanks show where the
            // cursor is.
            if (here && col_ == 0) {
                UseHighlight();
                S().Write(row, 3, "     ");
            }
            return;
        }
        if (here && col_ == 0) UseHighlight();
        S().Write(row, 3, plat::ZeroPadded(l.Reference(0), 5));
        UseFrameColours();
        S().Write(row, 8, ":");
        const int width = Info(l.format).cellWidth;
        // The second limit keeps the index inside the values array whatever the quantity says.
        // Cells step by the format's width: the second BINARY cell starts at column 11 + 35 = 46.
        for (int c = 1; c <= l.quantity && c <= kMaxValues; ++c) {
            if (here && c == col_)
                UseHighlight();
            else
                UseFrameColours();
            S().Write(row, kCellCol + width * (c - 1), CellText(l.format, l.values[c - 1]));
        }
    }

    void UseFieldColours(Field f) {
        if (f == field_)
            UseHighlight();
        else
            UseFrameColours();
    }

    void DrawFields() {
        UseFieldColours(Field::Reference);
        S().Write(kFieldRow, kReferenceCol, refText_);
        UseFieldColours(Field::Value);
        // Fit to the full width, so a shorter text, or none on the reference cell, wipes the
        // previous value.
        S().Write(kFieldRow, kValueCol, plat::Fit(entry_ ? entry_->Text() : "", kValueWidth));
        UseFieldColours(Field::Mode);
        S().Write(kModeRow, kModeCol, Info(mode_).name);
        UseFieldColours(Field::Quantity);
        S().Write(kQuantityRow, kQuantityCol, qtyText_);
        // One entry for each Field in the order of the enum; the value field has topic 0, the same
        // as outside the edit screen.
        static constexpr int kTopic[] = {kFieldTopics, kFieldTopics + 1, kFieldTopics + 2, 0};
        frame_.SetHelpTopic(kTopic[static_cast<int>(field_)]);
    }

    // The fields show the selected line and cell.
    void LoadFields() {
        // Fills the fields from the table, dropping what was typed. Afterwards field_ is Value
        // exactly when col_ is above 0, the only case with an entry_. A caller that wants the mode
        // or quantity field must therefore set field_ after this call.
        const TableLine &l = table_.Line(line_);
        col_ = std::clamp(col_, 0, l.quantity);
        refText_ = l.Empty() ? "00000" : plat::ZeroPadded(l.Reference(col_), 5);
        mode_ = l.format;
        qtyText_ = plat::ZeroPadded(l.quantity, 3);
        if (col_ > 0)
            entry_.emplace(l.format, l.values[col_ - 1]);
        else
            entry_.reset();
        if (col_ > 0)
            field_ = Field::Value;
        else if (field_ == Field::Value)
            field_ = Field::Reference;
    }

    void MoveTo(int line, int col) {
        line_ = line;
        col_ = col;
        // Set before LoadFields, so that arriving on a reference does not leave the mode or
        // quantity field active from the line before.
        field_ = Field::Reference;
        LoadFields();
    }

    // After the last cell it goes to the next line's first value and passes over its reference;
    // min(1, quantity) gives 0 for a line without values, where only the reference can be
    // selected.
    void NextCell() {
        const TableLine &l = table_.Line(line_);
        if (col_ < l.quantity)
            MoveTo(line_, col_ + 1);
        else
            MoveTo(StateTable::Next(line_),
                   std::min(1, table_.Line(StateTable::Next(line_)).quantity));
    }

    void PreviousCell() {
        if (col_ > 0) {
            MoveTo(line_, col_ - 1);
            return;
        }
        const int prev = StateTable::Previous(line_);
        MoveTo(prev, table_.Line(prev).quantity);
    }

    // A character code of 0 marks a special key, told apart by its scan code. The other keys go to
    // the active field, and the table stays as it is until Enter.
    void HandleEditKey(plat::KeyCode k) {
        if (k.ch == 0) {
            switch (k.scan) {
            case scan::Up:
                MoveTo(StateTable::Previous(line_), col_);
                return;
            case scan::Down:
                MoveTo(StateTable::Next(line_), col_);
                return;
            case scan::Right:
                NextCell();
                return;
            case scan::Left:
                PreviousCell();
                return;
            case scan::Del:
                // Clears the line in the table only; the values in the file stay. MoveTo then
                // reloads the fields, which still show the old line.
                table_.Line(line_) = {};
                MoveTo(line_, 0);
                return;
            case scan::Ins:
                table_.InsertAt(line_);
                MoveTo(line_, 0);
                return;
            case scan::F7:
                AskExtensionFile();
                return;
            case scan::F8:
                ShowMnemonic();
                return;
            case scan::F9:
                EditText();
                return;
            default:
                return;
            }
        }
        if (k.ch == kEnter) {
            Commit();
            return;
        }
        // Enter is handled above; the remaining control codes are dropped here. A wrong digit is
        // corrected by typing on until it is shifted out.
        if (k.ch < 32) return;
        const char c = static_cast<char>(k.ch);
        switch (field_) {
        case Field::Reference:
            if (c >= '0' && c <= '9') ShiftIn(refText_, c);
            break;
        case Field::Mode:
            // An unknown letter leaves the mode as it was.
            if (auto f = FormatOfLetter(c)) mode_ = *f;
            break;
        case Field::Quantity:
            if (c >= '0' && c <= '9') ShiftIn(qtyText_, c);
            break;
        case Field::Value:
            if (entry_) entry_->Type(c);
            break;
        }
    }

    // Enter leads round a line's fields from reference to mode to quantity and back to reference.
    // In the value field it writes the value and, unless the format is STATE, goes on to the next
    // cell.
    void Commit() {
        switch (field_) {
        case Field::Reference:
            CommitReference();
            break;
        case Field::Mode:
            CommitMode();
            break;
        case Field::Quantity:
            CommitQuantity();
            break;
        case Field::Value:
            CommitValue();
            break;
        }
    }

    // Fetches the cells from the files one by one. It must follow each change of a line's kind,
    // start or growth in quantity, since the table would otherwise show values of other
    // references.
    void ReadValues(int k) {
        frame_.SetStep(step::ReadLine);
        TableLine &l = table_.Line(k);
        if (l.Empty()) return;
        ValueFiles files = Files();
        for (int c = 1; c <= l.quantity && c <= kMaxValues; ++c)
            l.values[c - 1] = files.Read(l.kind, l.Number(c));
    }

    void RefuseField() {
        // The refused text stays in view until Enter is pressed; LoadFields then brings back what
        // the table holds. The active field is kept, so the user can type again at once.
        DrawFields();
        Refuse(kMessageRow, kIllegalCol, kIllegal);
        const Field keep = field_;
        LoadFields();
        field_ = keep;
    }

    void CommitReference() {
        // The first digit is the kind and the other four the number: "40012" gives kind 4 and
        // number 12. The field holds only digits, so std::stoi has something to read.
        const int kind = refText_[0] - '0';
        const int n = std::stoi(refText_.substr(1));
        // Tested before the line is touched, so a refused reference leaves the line as it was.
        if (!space_.Holds(kind, n)) return RefuseField();
        TableLine &l = table_.Line(line_);
        l.kind = kind;
        l.start = n;
        l.quantity = 1;
        // Discretes can only be shown as STATE and registers never are. A register line keeps the
        // number format it had, so retyping the reference of a HEX line leaves it in HEX.
        if (IsDiscrete(kind))
            l.format = Format::State;
        else if (l.format == Format::None || l.format == Format::State)
            l.format = Format::Decimal;
        ReadValues(line_);
        LoadFields();
        field_ = Field::Mode;
    }

    // A mode that does not suit the kind is ignored without a message: LoadFields puts the line's
    // own format back into the field. The values need no new reading, since the table holds plain
    // 16-bit words whatever the format. Going from DECIMAL to BINARY cuts a quantity of 10 to 2.
    void CommitMode() {
        TableLine &l = table_.Line(line_);
        if (l.Empty()) {
            l.format = mode_;
        } else if (!IsDiscrete(l.kind) && mode_ != Format::State) {
            l.format = mode_;
            // A line never shows more cells than its format has room for.
            l.quantity = std::min(l.quantity, Info(l.format).perLine);
        }
        LoadFields();
        field_ = Field::Quantity;
    }

    // Checks the last reference, start + q - 1: with start 95 and a last number of 100, a quantity
    // of 6 passes and 7 is refused. Zero is taken for extended registers only. The line can be
    // empty here when F7 cleared it while its quantity was being typed.
    void CommitQuantity() {
        const TableLine &l = table_.Line(line_);
        const int q = std::stoi(qtyText_);
        if (l.Empty() || q < (l.kind == 6 ? 0 : 1) || l.start + q - 1 > space_.Last(l.kind))
            return RefuseField();
        // A long run also takes over the lines below, replacing what they held, and each line set
        // needs its values read.
        for (int k : table_.SetQuantity(line_, q))
            ReadValues(k);
        LoadFields();
        field_ = Field::Reference;
    }

    void CommitValue() {
        const TableLine &l = table_.Line(line_);
        // Empty when the typed number needs more than 16 bits, such as 70000 in DECIMAL.
        const auto value = entry_ ? entry_->Value() : std::nullopt;
        if (!value) {
            DrawFields();
            Refuse(kMessageRow, kIllegalValueCol, kIllegalValue);
            LoadFields();
            return;
        }
        // A STATE cell stays selected, so its state and its disable flag can be changed one after
        // the other. After a refused write the field goes back to the value still in the table.
        if (!Store(l.kind, l.Number(col_), *value) || l.format == Format::State)
            LoadFields();
        else
            NextCell();
    }

    // Writes one value at once and shows it in every cell of that reference;
    // false (after saying so) when the file may not be written.
    bool Store(int kind, int n, uint16_t value) {
        // The file comes first: when the write is refused, the table keeps its old value and so
        // goes on matching the file.
        frame_.SetStep(step::WriteValue);
        if (!frame_.RunRefusable([&] { Files().Write(kind, n, value); })) return false;
        for (TableLine &other : table_.lines) {
            if (other.Empty() || other.kind != kind) continue;
            // Lines may overlap, so each line of this kind is searched: number 12 is cell 3 of a
            // line that starts at 10. A result outside 1 to quantity means the line does not show
            // it.
            const int c = n - other.start + 1;
            if (c >= 1 && c <= other.quantity && c <= kMaxValues) other.values[c - 1] = value;
        }
        return true;
    }

    void AskExtensionFile() {
        UseFrameColours();
        const common::FieldResult r = frame_.FieldEdit(3, kFieldRow, 9, "", 1);
        const std::string text = plat::Trim(r.text);
        // Two digits at most keep std::stoi in range. Any other input, or the number already
        // selected, changes nothing.
        if (AllDigits(text) && text.size() <= 2) {
            const int f = std::stoi(text);
            if (f >= 1 && f <= state::kExtendedFiles && f != space_.extensionFile) {
                space_.extensionFile = f;
                // The extended registers in the table came from the file selected before, so their
                // lines are emptied rather than left with values of the wrong file.
                for (TableLine &l : table_.lines)
                    if (l.kind == 6) l = {};
            }
        }
        DrawExtensionFile();
        LoadFields();
    }

    void ShowMnemonic() {
        frame_.SetStep(step::Mnemonic);
        // With the cursor on the reference, col_ is 0 and Number gives the line's first reference;
        // on a value it gives that cell's own.
        const TableLine &l = table_.Line(line_);
        std::string text;
        if (l.Empty()) {
            text = "NO REFERENCE NUMBER HERE";
        } else if (!p_.files.Exists(mnemonicName_)) {
            text = "NO FILE ";
        } else {
            std::optional<mnemonic::Record> record;
            // A kind without a section in the mnemonic file leaves the record empty and ends in
            // the same message as a reference that is not found.
            if (auto section = mnemonic::SectionOfDigit(static_cast<char>('0' + l.kind)))
                record =
                    mnemonic::ReadReference(p_.files, mnemonicName_, {*section, l.Number(col_)});
            if (record)
                text = "MNEMONIC= " + std::string(record->Name()) +
                       "   COMMENT= " + std::string(record->Comment());
            else
                text = "REFERENCE NOT IN FILE";
        }
        UseFrameColours();
        S().Write(kInfoRow, kInfoCol, text);
        frame_.WaitKey();
        S().Write(kInfoRow, 2, std::string(78, ' '));
    }

    // The text of an ASCII line, two characters a register, edited whole.
    // Only the registers the line shows are written.
    void EditText() {
        // A copy, because Store changes the values in the table while the loop below runs.
        const TableLine l = table_.Line(line_);
        if (l.Empty() || l.format != Format::Ascii || l.quantity < 1) return;
        std::string text;
        for (int c = 1; c <= l.quantity; ++c)
            text += CellText(Format::Ascii, l.values[c - 1]);
        // Zero bytes are shown and edited as spaces, so a register written back holds a space
        // where it had a zero byte.
        std::replace(text.begin(), text.end(), '\0', ' ');
        UseHighlight();
        const common::FieldResult r = frame_.FieldEdit(2 * l.quantity, kInfoRow, kCellCol, text, 1);
        UseFrameColours();
        S().Write(kInfoRow, 2, std::string(78, ' '));
        if (r.escaped()) return;
        // Trailing blanks are cut off, so the registers after the last typed character are not
        // written.
        const std::string typed = plat::TrimRight(r.text);
        for (std::size_t i = 0; i < typed.size(); i += 2) {
            const auto hi = static_cast<uint8_t>(typed[i]);
            // An odd last character gets a zero low byte: "ABC" is stored as 0x4142 and 0x4300 in
            // two registers.
            const auto lo = i + 1 < typed.size() ? static_cast<uint8_t>(typed[i + 1]) : 0;
            // The first refused write ends the loop; registers written before it keep their new
            // values.
            if (!Store(l.kind, l.Number(1) + static_cast<int>(i / 2),
                       static_cast<uint16_t>(hi << 8 | lo)))
                break;
        }
        LoadFields();
    }

    // ------------------------------------------------------------ create file

    void DrawBox() {
        // The screen below is saved before anything is drawn, and CloseBox restores the same
        // rectangle, so each DrawBox needs its CloseBox.
        frame_.SaveScreen(kBoxTop, kBoxBottom, kBoxLeft, kBoxRight);
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        const int inner = kBoxRight - kBoxLeft - 1;
        S().Write(kBoxTop, kBoxLeft,
                  std::string("╔"_cp) + plat::Repeat("═"_cp, inner) + std::string("╗"_cp));
        for (int row = kBoxTop + 1; row < kBoxBottom; ++row)
            S().Write(row, kBoxLeft,
                      std::string("║"_cp) + std::string(inner, ' ') + std::string("║"_cp));
        S().Write(kBoxBottom, kBoxLeft,
                  std::string("╚"_cp) + plat::Repeat("═"_cp, inner) + std::string("╝"_cp));
    }

    // Row 2 lies outside the saved rectangle. The create menu is drawn there, so it is blanked
    // separately.
    void CloseBox() {
        frame_.RestoreScreen(kBoxTop, kBoxBottom, kBoxLeft, kBoxRight);
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        S().Write(2, 1, std::string(80, ' '));
    }

    void BoxMessage(std::string_view text) {
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        // The text is fitted to 37 columns, 23 to 59, so it stops short of the border at column
        // 60. An empty text clears the message row.
        S().Write(kBoxMessageRow, kIoCol, plat::Fit(text, kBoxRight - kIoCol));
    }

    // Runs a write of a box; a failure the user can mend is said in the box,
    // which stays.
    bool Refused(const std::function<void()> &write) {
        // True means that the write failed and the box already says why, so callers simply return.
        return !common::TryWrite(write, [&](const std::string &text) { BoxMessage(text); });
    }

    // The typed text file name, or "" after saying in the box why it
    // cannot be used.
    std::string TextName(std::string_view missing) {
        // A name of blanks only counts as missing. The caller chooses the message for that case;
        // an empty result means that a message is already shown.
        const std::string name = plat::Trim(textName_);
        if (name.empty()) {
            BoxMessage(missing);
            return {};
        }
        if (const std::string fault = common::FileNameFault(name); !fault.empty()) {
            BoxMessage(fault);
            return {};
        }
        return name;
    }

    // Maps the box's rows 0 to 3 to the four tables; there is no type digit 2, so row 2 is q3. It
    // returns a reference, through which AskSize stores the new size.
    uint16_t &Size(int item) {
        auto &q = space_.sizes;
        return item == 0 ? q.q0 : item == 1 ? q.q1 : item == 2 ? q.q3 : q.q4;
    }

    void DrawSizes() {
        static constexpr std::string_view kLabels[] = {"0X SIZE= ####", "1X SIZE= #### ",
                                                       "3X SIZE= ####", "4X SIZE= #### "};
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        for (int i = 0; i < 4; ++i) {
            S().Write(7 + i, kSizeCol, kLabels[i]);
            // Column 40 is where the #### of the label begins, so the number covers it. AskSize
            // uses the same row, 7 + item, for its input.
            S().Write(7 + i, kSizeValueCol, plat::Fit(std::to_string(Size(i)), 5));
        }
    }

    void CreateFile() {
        // The box starts from the sizes of the present state file; without one, the sizes last
        // held in space_ stand.
        if (const auto sizes = ValueFiles::ReadSizes(p_.files, stateName_)) space_.sizes = *sizes;
        DrawBox();
        DrawSizes();
        common::MenuBar bar(frame_, createMenu_);
        boxOpen_ = true;
        while (boxOpen_)
            bar.Run();
        CloseBox();
    }

    // Changes the size in memory only; the file is not touched until Create is chosen. Input that
    // is not one to four digits leaves the size as it was, and DrawSizes shows it again.
    void AskSize(int item) {
        BoxMessage("");
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        const common::FieldResult r = frame_.FieldEdit(5, 7 + item, kSizeValueCol, "", 1);
        const std::string text = plat::Trim(r.text);
        if (AllDigits(text) && text.size() <= 4) {
            int n = std::stoi(text);
            // Rounds up: 100 becomes 112, and 112 stays. The largest input, 9999, becomes 10000,
            // which still fits 16 bits and the five columns of the field.
            if (item < 2) n = (n + 15) / 16 * 16; // whole words of discretes
            Size(item) = static_cast<uint16_t>(n);
        }
        DrawSizes();
    }

    void WriteNewFile() {
        frame_.SetStep(step::Create);
        const auto &q = space_.sizes;
        state::Bytes bytes = state::EncodeStateFile(state::StateFile::Empty(q));
        // A new file carries a further word for every word of coils and of
        // inputs after its tables.
        bytes.resize(bytes.size() + 2 * (q.DiscreteWords0() + q.DiscreteWords1()), 0);
        if (Refused([&] { p_.files.WriteAll(stateName_, bytes); })) return;
        BoxMessage("FILE CREATED");
    }

    // ------------------------------------------------------------ import / export

    void DrawTransferBox() {
        auto colours = [&](int item) {
            if (item == ioItem_)
                frame_.UseColours(slot::ValueFg, slot::WorkBg);
            else
                frame_.UseColours(slot::DialogFg, slot::DialogBg);
        };
        // Right-aligned in 19 columns: a name of 12 characters gets 7 blanks in front, and a
        // longer one shows only its end.
        const std::string name =
            textName_.size() > kTextNameWidth
                ? textName_.substr(textName_.size() - kTextNameWidth)
                : std::string(kTextNameWidth - textName_.size(), ' ') + textName_;
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        S().Write(7, kIoCol, "TEXT FILE NAME= ");
        S().Write(8, kIoCol, "FROM REF= ");
        S().Write(9, kIoCol, "TO REF= ");
        colours(1);
        S().Write(7, kIoCol + 16, name);
        colours(2);
        S().Write(8, kIoCol + 10, fromText_);
        colours(3);
        S().Write(9, kIoCol + 8, toText_);
        colours(4);
        S().Write(10, kIoCol, "EXPORT ");
        colours(5);
        S().Write(11, kIoCol, "IMPORT ");
    }

    // The references go back to five zeros and not to an empty text, because ShiftIn leaves an
    // empty text empty and no digit could be typed any more.
    void ClearTransferField() {
        if (ioItem_ == 1) textName_.clear();
        if (ioItem_ == 2) fromText_ = "00000";
        if (ioItem_ == 3) toText_ = "00000";
    }

    void ImportExport() {
        DrawBox();
        ioItem_ = 1;
        for (;;) {
            DrawTransferBox();
            const plat::KeyCode k = frame_.GetKey();
            if (k.ch == kEsc) break;
            if (k.ch == 0) {
                if (k.scan == scan::Up || k.scan == scan::Left)
                    ioItem_ = ioItem_ == 1 ? 5 : ioItem_ - 1;
                if (k.scan == scan::Down || k.scan == scan::Right) ioItem_ = ioItem_ % 5 + 1;
                if (k.scan == scan::End) ClearTransferField(); // as in the field editor
                continue;
            }
            if (k.ch == kEnter) {
                if (ioItem_ == 4)
                    Export();
                else if (ioItem_ == 5)
                    Import();
                else
                    ioItem_ += 1;
                continue;
            }
            // Stands before the test that drops control codes, which would otherwise swallow it.
            // The reference fields have no use for it, as their width is fixed.
            if (k.ch == common::kBackspace && ioItem_ == 1 && !textName_.empty())
                textName_.pop_back();
            if (k.ch < 32) continue;
            const char c = static_cast<char>(k.ch);
            if (ioItem_ == 1) {
                textName_ += c;
                // A full name loses its first character, in the same way as the other fields
                // shift.
                if (textName_.size() > kTextNameWidth) textName_.erase(0, 1);
            }
            if (ioItem_ == 2 && c >= '0' && c <= '9') ShiftIn(fromText_, c);
            if (ioItem_ == 3 && c >= '0' && c <= '9') ShiftIn(toText_, c);
        }
        CloseBox();
    }

    // The state table's sizes for a transfer; false (after saying so) when
    // there is no state table file.
    bool ReadSizesForTransfer() {
        const auto sizes = ValueFiles::ReadSizes(p_.files, stateName_);
        if (!sizes) {
            BoxMessage("NO STATE FILE");
            return false;
        }
        // Replaces sizes typed in the Create File box but never written, so that references are
        // checked against the file as it is.
        space_.sizes = *sizes;
        return true;
    }

    void Export() {
        frame_.SetStep(step::Export);
        BoxMessage("");
        if (!ReadSizesForTransfer()) return;
        const auto from = ParseTextReference(fromText_, space_);
        const auto to = ParseTextReference(toText_, space_);
        // Both ends must be of one kind and in rising order; equal ends are allowed and give a
        // single reference.
        if (!from || !to || from->kind != to->kind || from->number > to->number) {
            BoxMessage(kIllegal);
            return;
        }
        const std::string name = TextName(kIllegal);
        // TextName has already shown its message, so nothing more is said here.
        if (name.empty()) return;
        ValueFiles files = Files();
        int lines = 0;
        if (Refused([&] {
                lines = ExportText(p_.files, name, files, from->kind, from->number, to->number);
            }))
            return;
        BoxMessage("EXPORTED " + std::to_string(lines));
    }

    void Import() {
        frame_.SetStep(step::Import);
        BoxMessage("");
        if (!ReadSizesForTransfer()) return;
        const std::string name = TextName("NO TEXT FILE");
        if (name.empty()) return;
        if (!p_.files.Exists(name)) {
            // A missing directory gets its own message; an empty refusal means that only the file
            // itself is absent.
            const std::string refusal = common::MissingDirectoryRefusal(p_.files, name);
            BoxMessage(refusal.empty() ? "NO TEXT FILE" : refusal);
            return;
        }
        ValueFiles files = Files();
        ImportCount n;
        if (Refused([&] { n = ImportText(p_.files, name, files, space_); })) return;
        BoxMessage("IMPORTED " + std::to_string(n.taken) + "  SKIPPED " +
                   std::to_string(n.skipped));
    }

    plat::Platform &p_;
    common::Frame frame_;
    common::Menu mainMenu_, createMenu_;

    std::string stateName_{kDefaultState}, mnemonicName_{kDefaultMnemonic},
        listDevice_{kDefaultList}, extensionName_{kDefaultExtension}, textName_;
    // The table sizes and the selected extension file, shared by the three functions of the main
    // menu.
    ValueSpace space_;
    StateTable table_;

    // The edit screen: the selected line (1-15) and cell (0 = the reference),
    // the field being typed and what the fields hold.
    int line_ = 1, col_ = 0;
    Field field_ = Field::Reference;
    // Always five and three digits wide, as the parsing in CommitReference and the fixed screen
    // columns expect.
    std::string refText_ = "00000", qtyText_ = "000";
    Format mode_ = Format::None;
    // Holds a value only while a value cell is selected; LoadFields sets and clears it.
    std::optional<ValueEntry> entry_;

    bool boxOpen_ = false;
    // 1 is the file name, 2 and 3 the first and last reference, 4 Export and 5 Import.
    int ioItem_ = 1;
    // Not reset when the box opens, so the last range typed is offered again.
    std::string fromText_ = "00001", toText_ = "00001";
};

} // namespace

void RunTabed(plat::Platform &platform) {
    Tabed(platform).Run();
}

} // namespace tabed
