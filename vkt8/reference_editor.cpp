/*
 * Lets the operator watch and change controller values in fifteen lines, moving between the
 * keyboard, the line table and the link. Keys go first to Key, which moves the cursor or edits the
 * 16-character entry field; Enter converts the field, stores the value in its line and appends a
 * seven-byte entry to a byte queue. The menu items change a line's reference, mode, quantity or
 * file, and check runs against the controller's limits. IdlePass does the link traffic: it sends
 * the front of the queue first, and reads one line back only when no write waits. Typed values
 * thus reach the controller before a refresh can replace them.
 */
#include "vkt8/reference_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

// Indexed by mode number, so the order must follow RefMode. The blank at 0 stands for an unset
// line, and SetMode searches from index 1 so that a blank can't be chosen.
constexpr std::string_view kModeLetters = " DBOASH";
constexpr int kFirstLineRow = 7;
// Last column a value may use. Values start in column 11, which leaves 69 columns: ten values of
// width 7 need 70, so DrawLine cuts the tenth to 6. That loses only padding, as the longest text
// there, six octal digits, still fits.
constexpr int kLastColumn = 79;
// Sub-functions of the forcing commands.
constexpr uint8_t kEnable = 27, kDisable = 28, kForceOff = 30, kForceOn = 31;
constexpr uint8_t kWriteHolding = 16;
// A queue entry: count, reference (low byte first), class, file, value.
constexpr size_t kEntryBytes = 7;
// Sends of one queued write before it is given up.
constexpr int kSendsPerWrite = 2;

// A number in a base from at most 16 digits; nothing when a character is no
// digit of it or the value passes 65535.
std::optional<long> Parse(std::string_view digits, int base) {
    // Sixteen is also the width of the entry field, so a full field passes this test.
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    long value = 0;
    for (char c : digits) {
        // Anything that is neither a decimal nor a hex digit becomes 99, which is above every base
        // used, so the one comparison with the base rejects it along with an 8 in octal or an A in
        // decimal.
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : std::isxdigit(static_cast<unsigned char>(c))
                    ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                    : 99;
        if (d >= base) return std::nullopt;
        value = value * base + d;
        // Testing after each digit keeps the value small enough that the next multiplication can't
        // overflow, while leading zeros still pass.
        if (value > 0xFFFF) return std::nullopt;
    }
    return value;
}

// Classes 0 and 1 hold a state bit and a disable bit instead of a 16-bit word, so they are shown,
// read and written by separate paths.
bool IsDiscreteClass(int c) {
    return c == 0 || c == 1;
}

} // namespace

// Limits how many of a line's values are drawn, refreshed and reached by the cursor. The default
// of 10 covers decimal, octal, hex and discrete lines; an unset line gets 0, so it has no value
// positions.
int ModeCapacity(int mode) {
    switch (mode) {
    case kModeB:
        return 2;
    case kModeA:
        return 16;
    case kModeNone:
        return 0;
    default:
        return 10;
    }
}

int ModeWidth(int mode) {
    return mode == kModeB ? 30 : mode == kModeA ? 2 : 7;
}

// Works on the unsigned bit pattern, so a stored -1 shows as 65535, 177777 or FFFF. Apart from the
// two-character mode the text is padded with blanks to the mode's width, so each value covers its
// whole cell.
std::string FormatValue(int mode, int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    char text[32] = "";
    switch (mode) {
    case kModeD:
        std::snprintf(text, sizeof text, "%05u", v);
        break;
    case kModeB:
        for (int bit = 0; bit < 16; ++bit)
            text[bit] = (v & (0x8000 >> bit)) ? '1' : '0';
        text[16] = 0;
        break;
    case kModeO:
        std::snprintf(text, sizeof text, "%06o", v);
        break;
    case kModeH:
        std::snprintf(text, sizeof text, "%04X", v);
        break;
    case kModeS:
        // Bit 0 gives the state and bit 1 the disable flag: 3 shows as "ON  D" and 0 as "OFF E".
        // Both states take three columns, so the text is five characters long, and Key relies on
        // this when it replaces parts of the field.
        std::snprintf(text, sizeof text, "%s%s", (v & 1) ? "ON " : "OFF", (v & 2) ? " D" : " E");
        break;
    case kModeA: {
        auto shown = [](uint8_t c) {
            // These control codes are shown as blanks. Only the display changes; the stored value
            // keeps its bytes.
            return c == 7 || (c >= 10 && c <= 13) || (c >= 29 && c <= 31) ? ' ' : char(c);
        };
        text[0] = shown(static_cast<uint8_t>(v >> 8));
        text[1] = shown(static_cast<uint8_t>(v & 0xFF));
        text[2] = 0;
        // Built with an explicit length because either byte may be zero. Construction from a C
        // string would stop there and return fewer than two characters.
        std::string s(text, 2);
        return s;
    }
    default:
        break;
    }
    std::string s(text);
    s.resize(static_cast<size_t>(ModeWidth(mode)), ' ');
    return s;
}

// Reverses FormatValue for the entry field. Decimal, octal and hex fail on an empty field, a wrong
// digit or a value above 65535; the binary, character and discrete modes give a value for whatever
// the field holds.
std::optional<int16_t> ConvertEntry(int mode, std::string_view field) {
    std::string text = plat::Trim(field);
    std::optional<long> v;
    switch (mode) {
    case kModeD:
        v = Parse(text, 10);
        break;
    case kModeO:
        v = Parse(text, 8);
        break;
    case kModeH:
        v = Parse(text, 16);
        break;
    case kModeB: {
        // Takes the last sixteen characters, padded on the left when there are fewer. Each '1'
        // counts as one and any other character, blanks included, as zero, so a field ending in
        // "101" after blanks gives 5.
        long bits = 0;
        std::string sixteen(field.substr(field.size() > 16 ? field.size() - 16 : 0));
        sixteen.insert(0, 16 - sixteen.size(), ' ');
        for (char c : sixteen)
            bits = bits * 2 + (c == '1');
        v = bits;
        break;
    }
    case kModeA: {
        // Uses the untrimmed field, since a blank is a character here. The last two characters
        // make the word, high byte first: "AB" gives 0x41 * 256 + 0x42 = 16706.
        std::string two(field.substr(field.size() >= 2 ? field.size() - 2 : 0));
        two.insert(0, 2 - two.size(), ' ');
        v = static_cast<uint8_t>(two[0]) * 256 + static_cast<uint8_t>(two[1]);
        break;
    }
    case kModeS:
        // Reads back the text that FormatValue makes: "ON" at the start adds 1 and a final D adds
        // 2, so "OFF D" gives 2.
        v = (text.rfind("ON", 0) == 0 ? 1 : 0) + (!text.empty() && text.back() == 'D' ? 2 : 0);
        break;
    default:
        break;
    }
    if (!v) return std::nullopt;
    // Goes through the unsigned type to keep the bit pattern: 40000 is stored as -25536 and shown
    // as 40000 again.
    return static_cast<int16_t>(static_cast<uint16_t>(*v));
}

ReferenceEditor::ReferenceEditor(Screens &screens, OnlineLink &link,
                                 const ControllerDescription &controller)
    : screens_(screens), link_(link), controller_(controller) {}

// ---------------------------------------------------------------- drawing

void ReferenceEditor::DrawScreen() {
    plat::Screen &s = screens_.Screen();
    screens_.Frame().UseColours(slot::WorkFg, slot::WorkBg);
    for (int row = 3; row <= 25; ++row)
        s.Write(row, 1, std::string(80, ' '));
    s.Write(4, 32, "REFERENCE EDITOR");
    // The headings 0 to 9 stand one column into the cells of the seven-column modes. Lines in
    // binary or character mode have other cell widths and don't line up with them.
    for (int k = 0; k <= 9; ++k)
        s.Write(5, 7 * k + 12, std::string(1, static_cast<char>('0' + k)));
    const std::string line = plat::Repeat("═"_cp, 70);
    s.Write(6, 1, std::string("═════════╤"_cp) + line);
    s.Write(22, 1, std::string("═════════╧"_cp) + line);
    s.Write(23, 24, "REFERENCE ");
    s.Write(23, 46, "DATA ");
    for (int n = 1; n <= kEditorLines; ++n)
        DrawLine(n);
    DrawCursorInfo();
}

// Redraws a whole line from its stored data, with the cell under the cursor in swapped colours. It
// relies on line_ and position_ being up to date, so a caller that moves the cursor must change
// them first.
void ReferenceEditor::DrawLine(int n) {
    plat::Screen &s = screens_.Screen();
    common::Frame &f = screens_.Frame();
    const EditorLine &l = lines_[static_cast<size_t>(n)];
    const int row = kFirstLineRow + n - 1;
    char reference[40];
    // Each form fills exactly nine columns: "D  :40001" for holding register 1, "D02:60005" for
    // record 5 of file 2.
    if (l.mode == kModeNone)
        std::snprintf(reference, sizeof reference, "         ");
    else if (l.referenceClass == 6 && l.file > 0)
        std::snprintf(reference, sizeof reference, "%c%02d:%05d", kModeLetters[l.mode], l.file,
                      60000 + l.reference);
    else
        std::snprintf(reference, sizeof reference, "%c  :%05d", kModeLetters[l.mode],
                      l.referenceClass * 10000 + l.reference);
    const bool current = n == line_;
    if (current && position_ == 0)
        f.UseColours(slot::WorkBg, slot::WorkFg);
    else
        f.UseColours(slot::WorkFg, slot::WorkBg);
    s.Write(row, 1, std::string(reference, 9));
    f.UseColours(slot::WorkFg, slot::WorkBg);
    s.Write(row, 10, "│"_cp);
    // Clears the value area first, so that nothing stays behind when the quantity shrinks or the
    // mode gets narrower.
    s.Write(row, 11, std::string(kLastColumn - 10, ' '));
    const int width = ModeWidth(l.mode);
    for (int k = 1; k <= l.quantity && k <= ModeCapacity(l.mode); ++k) {
        if (current && position_ == k)
            f.UseColours(slot::WorkBg, slot::WorkFg);
        else
            f.UseColours(slot::WorkFg, slot::WorkBg);
        s.Write(row, 11 + (k - 1) * width,
                FormatValue(l.mode, l.values[static_cast<size_t>(k - 1)])
                    .substr(0, static_cast<size_t>(
                                   std::min(width, kLastColumn - 10 - (k - 1) * width))));
    }
}

void ReferenceEditor::DrawCursorInfo() {
    plat::Screen &s = screens_.Screen();
    screens_.Frame().UseColours(slot::WorkFg, slot::WorkBg);
    const EditorLine &l = lines_[static_cast<size_t>(line_)];
    char reference[16] = "     ";
    if (position_ > 0)
        std::snprintf(reference, sizeof reference, "%05d",
                      (l.referenceClass * 10000 + l.reference + position_ - 1) % 100000);
    s.Write(23, 36, std::string(reference, 5));
    s.Write(23, 56, field_);
}

// Moves the cursor and loads the entry field from the value it lands on, dropping what was typed
// but not entered. The caller must give a position within the line's quantity and capacity, since
// it indexes the values directly.
void ReferenceEditor::Move(int line, int position) {
    const int oldLine = line_;
    line_ = line, position_ = position;
    const EditorLine &l = lines_[static_cast<size_t>(line_)];
    if (position_ > 0) {
        std::string shown =
            plat::Trim(FormatValue(l.mode, l.values[static_cast<size_t>(position_ - 1)]));
        // Character values are used untrimmed, because their blanks are data: "A " cut to "A"
        // would be right-aligned as " A" and swap the two bytes on entry.
        if (l.mode == kModeA)
            shown = FormatValue(l.mode, l.values[static_cast<size_t>(position_ - 1)]);
        // Right-aligned in sixteen characters, so new digits join on the right and a discrete's
        // state and flag sit at fixed offsets.
        field_ = std::string(16 - std::min<size_t>(16, shown.size()), ' ') + shown.substr(0, 16);
    } else {
        field_ = std::string(16, ' ');
    }
    // Comes after the new position is set, so the old line is drawn without its highlight. A move
    // within one line needs only this one redraw.
    DrawLine(oldLine);
    if (oldLine != line_) DrawLine(line_);
    DrawCursorInfo();
}

// ---------------------------------------------------------------- keys

bool ReferenceEditor::Key(plat::KeyCode key) {
    const EditorLine &l = lines_[static_cast<size_t>(line_)];
    if (key.extended()) {
        switch (key.scan) {
        case common::scan::Up:
            Move(line_ == 1 ? kEditorLines : line_ - 1, 0);
            return true;
        case common::scan::Down:
            Move(line_ == kEditorLines ? 1 : line_ + 1, 0);
            return true;
        case common::scan::Left:
            if (position_ > 0) {
                Move(line_, position_ - 1);
            } else {
                int prev = line_ == 1 ? kEditorLines : line_ - 1;
                Move(prev, std::min(lines_[static_cast<size_t>(prev)].quantity,
                                    ModeCapacity(lines_[static_cast<size_t>(prev)].mode)));
            }
            return true;
        case common::scan::Right:
            if (position_ < std::min(l.quantity, ModeCapacity(l.mode))) {
                Move(line_, position_ + 1);
            } else {
                int next = line_ == kEditorLines ? 1 : line_ + 1;
                // Goes straight to the next line's first value, passing over its reference unless
                // that line is empty.
                Move(next, lines_[static_cast<size_t>(next)].quantity > 0 ? 1 : 0);
            }
            return true;
        default:
            // On a value, other extended keys are swallowed; on a reference they go on to the
            // menu.
            return position_ > 0;
        }
    }
    if (position_ == 0) return false;
    const uint8_t c = key.ch;
    if (c == common::kEnter) {
        std::optional<int16_t> v = ConvertEntry(l.mode, field_);
        if (!v) {
            screens_.Message(msg::BadTypeOrNumber);
            return true;
        }
        EditorLine &line = lines_[static_cast<size_t>(line_)];
        // Stored before the call to Queue, which takes the value from the line. The screen
        // therefore shows the new value before the controller has accepted it.
        line.values[static_cast<size_t>(position_ - 1)] = *v;
        Queue(line, position_ - 1);
        // Enter steps on to the next value for quick entry of a run. Discretes and the last value
        // of a line keep the cursor, and Move then reloads the field from the stored value.
        if (l.mode != kModeS && position_ < std::min(l.quantity, ModeCapacity(l.mode)))
            Move(line_, position_ + 1);
        else
            Move(line_, position_);
        return true;
    }
    if (l.mode == kModeS) {
        // The field ends in five characters of state and flag, so the state is at 11 to 13 and the
        // flag at 14 and 15. Each key changes one part and leaves the other.
        if (c == '1') field_.replace(11, 3, "ON ");
        if (c == '0') field_.replace(11, 3, "OFF");
        if (c == 'E' || c == 'e') field_.replace(14, 2, " E");
        if (c == 'D' || c == 'd') field_.replace(14, 2, " D");
    } else {
        std::string_view accepted = l.mode == kModeD   ? "0123456789"
                                    : l.mode == kModeB ? "01"
                                    : l.mode == kModeO ? "01234567"
                                    : l.mode == kModeH ? "0123456789ABCDEF"
                                                       : "";
        uint8_t typed = l.mode == kModeH ? static_cast<uint8_t>(std::toupper(c)) : c;
        // Character mode takes any byte; the other modes ignore a key that is no digit of theirs.
        if (l.mode != kModeA && accepted.find(static_cast<char>(typed)) == std::string_view::npos)
            return true;
        // The field shifts left and keeps its length of sixteen. It begins with the present value,
        // so typing 3 and 4 after 00012 gives 0001234, which reads as 1234.
        field_.erase(0, 1);
        field_.push_back(static_cast<char>(typed));
    }
    DrawCursorInfo();
    return true;
}

// ---------------------------------------------------------------- menu items

long ReferenceEditor::ClassLimit(const EditorLine &l) const {
    switch (l.referenceClass) {
    case 0:
        return controller_.coilCount;
    case 1:
        return controller_.inputCount;
    case 3:
        return controller_.inputRegisterCount;
    case 4:
        return controller_.holdingRegisterCount;
    case 6:
        return controller_.extended.LastRecord(l.file);
    default:
        return -1;
    }
}

bool ReferenceEditor::RunFits(const EditorLine &l, int reference, int quantity) const {
    // Tests the last reference of the run: with a limit of 100, six values from 95 end at 100 and
    // fit, seven don't.
    return quantity >= 1 && long{reference} + quantity - 1 <= ClassLimit(l);
}

// Asks again until the answer is valid or empty. All changes are made to a copy, so a refused
// answer leaves the line as it was.
void ReferenceEditor::SetReference() {
    EditorLine &l = lines_[static_cast<size_t>(line_)];
    for (;;) {
        std::string answer = plat::Trim(screens_.Prompt(msg::EnterReference));
        if (answer.empty()) return;
        bool ok = answer.size() <= 5 && std::all_of(answer.begin(), answer.end(), [](char c) {
                      return std::isdigit(static_cast<unsigned char>(c));
                  });
        EditorLine next = l;
        if (ok) {
            // Five digits carry the class in the first one: 40012 is class 4, reference 12. A
            // shorter number is a class 0 reference, so 17 means 00017.
            next.referenceClass = answer.size() == 5 ? answer[0] - '0' : 0;
            next.reference = std::atoi(answer.size() == 5 ? answer.c_str() + 1 : answer.c_str());
            ok = next.referenceClass == 0 || next.referenceClass == 1 || next.referenceClass == 3 ||
                 next.referenceClass == 4 || next.referenceClass == 6;
        }
        if (ok && next.referenceClass != 6) ok = next.reference >= 1;
        if (ok && next.referenceClass == 6) {
            ok = controller_.extended.size > 0;
            // A line new to class 6 starts in file 1, while one already there keeps its file. The
            // file must be set before RunFits, whose limit for this class depends on it.
            if (next.file == 0) next.file = 1;
        }
        // Gives an empty line one value, and cuts a character line of up to 16 to the 10 that the
        // modes set below can hold.
        next.quantity = std::clamp(next.quantity, 1, 10);
        if (ok) ok = RunFits(next, next.reference, next.quantity);
        if (!ok) {
            screens_.Message(msg::BadReference);
            continue;
        }
        next.mode = IsDiscreteClass(next.referenceClass) ? kModeS : kModeD;
        if (next.referenceClass != 6) next.file = 0;
        // Old values belong to the former reference, so the line shows zeros until a refresh reads
        // it.
        next.values = {};
        l = next;
        DrawLine(line_);
        return;
    }
}

void ReferenceEditor::SetMode() {
    EditorLine &l = lines_[static_cast<size_t>(line_)];
    for (;;) {
        std::string answer = plat::Trim(screens_.Prompt(msg::EnterMode));
        if (answer.empty()) return;
        size_t m = kModeLetters.find(
            static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0]))), 1);
        if (m == std::string_view::npos) {
            screens_.Message(msg::BadMode);
            continue;
        }
        // An unset line has nothing to show, and discretes stay in their own mode, so a valid
        // letter is ignored for both.
        if (l.mode == kModeNone || IsDiscreteClass(l.referenceClass)) return;
        if (m == kModeS) {
            screens_.Message(msg::BadMode);
            continue;
        }
        l.mode = static_cast<int>(m);
        // A narrower capacity drops values at the end: ten decimal values become two in binary.
        // Going back doesn't restore the quantity.
        l.quantity = std::min(l.quantity, ModeCapacity(l.mode));
        DrawLine(line_);
        return;
    }
}

void ReferenceEditor::SetQuantity() {
    std::string answer = plat::Trim(screens_.Prompt(msg::EnterQuantity));
    if (answer.empty()) return;
    bool digits = answer.size() <= 9 && std::all_of(answer.begin(), answer.end(), [](char c) {
                      return std::isdigit(static_cast<unsigned char>(c));
                  });
    EditorLine &l = lines_[static_cast<size_t>(line_)];
    if (!digits || l.mode == kModeNone) {
        screens_.Message(msg::BadQuantity);
        return;
    }
    long quantity = std::atol(answer.c_str());
    if (quantity == 0) {
        // Zero empties the line, class and mode included; IdlePass then passes over it.
        l = EditorLine{};
        DrawLine(line_);
        return;
    }
    // The whole run is checked before any line changes, so the lines filled below all stay within
    // the limit. The cap keeps the number within an int and is still far too large to fit.
    if (!RunFits(l, l.reference, static_cast<int>(std::min<long>(quantity, 100000)))) {
        screens_.Message(msg::BadQuantity);
        return;
    }
    // More than a line holds continues on the following lines, each at most once.
    EditorLine model = l;
    int n = line_;
    long reference = l.reference;
    for (int filled = 0; quantity > 0 && filled < kEditorLines; ++filled) {
        EditorLine &target = lines_[static_cast<size_t>(n)];
        int here = static_cast<int>(std::min<long>(quantity, ModeCapacity(model.mode)));
        target = model;
        target.reference = static_cast<int>(reference);
        target.quantity = here;
        target.values = {};
        DrawLine(n);
        reference += here;
        quantity -= here;
        n = n == kEditorLines ? 1 : n + 1;
    }
}

void ReferenceEditor::SetFile() {
    EditorLine &l = lines_[static_cast<size_t>(line_)];
    if (l.referenceClass != 6 || l.mode == kModeNone) return;
    std::string answer = plat::Trim(screens_.Prompt(msg::EnterFile));
    if (answer.empty()) return;
    // An answer that is too long or not a number becomes 0, which the range check refuses, since
    // files count from 1.
    long file =
        answer.size() <= 4 &&
                std::all_of(answer.begin(), answer.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
            ? std::atol(answer.c_str())
            : 0;
    if (file < 1 || file > controller_.extended.files) {
        screens_.Message(msg::BadFile);
        return;
    }
    l.file = static_cast<int>(file);
    DrawLine(line_);
}

// Edits a character line as one string of up to 32 characters, two per word, then queues a write
// for every word of the result, changed or not.
void ReferenceEditor::EditString() {
    EditorLine &l = lines_[static_cast<size_t>(line_)];
    if (l.mode != kModeA) return;
    std::string text;
    for (int k = 0; k < l.quantity && k < 16; ++k) {
        uint16_t v = static_cast<uint16_t>(l.values[static_cast<size_t>(k)]);
        text += static_cast<char>(v >> 8);
        text += static_cast<char>(v & 0xFF);
    }
    for (char &c : text)
        if (c == 0) c = ' ';
    std::string edited = EditLine(screens_, text, 32, kFirstLineRow + line_ - 1, 11);
    // Trailing blanks don't count as part of the string. An all-blank result becomes empty, leaves
    // the line as it was and queues nothing.
    edited.erase(edited.find_last_not_of(' ') + 1);
    if (edited.empty()) {
        DrawLine(line_);
        return;
    }
    // An odd length is filled with a zero byte to complete the last word: "ABC" becomes 0x4142 and
    // 0x4300.
    if (edited.size() % 2) edited.push_back('\0');
    const int quantity = static_cast<int>(edited.size() / 2);
    if (!RunFits(l, l.reference, quantity)) {
        screens_.Message(msg::BadQuantity);
        DrawLine(line_);
        return;
    }
    // The line takes the length of the new string. After a shorter one, the words beyond it are
    // neither shown nor written.
    l.quantity = quantity;
    for (int k = 0; k < quantity; ++k) {
        l.values[static_cast<size_t>(k)] = static_cast<int16_t>(
            static_cast<uint8_t>(edited[2 * k]) * 256 + static_cast<uint8_t>(edited[2 * k + 1]));
        Queue(l, k);
    }
    DrawLine(line_);
}

// Copies the value into the entry, so later changes to the line don't affect a waiting write.
// SendFirstQueued must read the same layout: 0x1234 for 40258 gives 1, 2, 1, 4, 0, 0x34, 0x12.
void ReferenceEditor::Queue(const EditorLine &l, int index) {
    const int reference = l.reference + index;
    const uint16_t value = static_cast<uint16_t>(l.values[static_cast<size_t>(index)]);
    const uint8_t entry[kEntryBytes] = {1,
                                        static_cast<uint8_t>(reference & 0xFF),
                                        static_cast<uint8_t>((reference >> 8) & 0xFF),
                                        static_cast<uint8_t>(l.referenceClass),
                                        static_cast<uint8_t>(l.file),
                                        static_cast<uint8_t>(value & 0xFF),
                                        static_cast<uint8_t>(value >> 8)};
    queue_.append(reinterpret_cast<const char *>(entry), kEntryBytes);
}

// ---------------------------------------------------------------- idle pass

void ReferenceEditor::SendFirstQueued() {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(queue_[i]); };
    const int reference = byte(1) + 256 * byte(2);
    const int cls = byte(3), file = byte(4);
    const uint16_t value = static_cast<uint16_t>(byte(5) + 256 * byte(6));
    plclink::RequestBuilder b = link_.Programming();
    // Starts true, so an entry of a class without a branch below, such as 3, is removed with
    // nothing sent.
    bool sent = true;
    if (IsDiscreteClass(cls)) {
        const uint8_t ref[] = {static_cast<uint8_t>(cls), static_cast<uint8_t>(reference >> 8),
                               static_cast<uint8_t>(reference & 0xFF)};
        // A discrete takes two commands, first the enable or disable, then the force. The value 3
        // sends disable and force on; if the first fails, the force isn't sent.
        plclink::LinkRequest enable = b.Programming((value & 2) ? kDisable : kEnable, ref);
        enable.repeatable = false;
        plclink::LinkRequest force = b.Programming((value & 1) ? kForceOn : kForceOff, ref);
        force.acknowledgePolling = true;
        force.repeatable = false;
        sent = link_.Send(enable) && link_.Send(force);
    } else if (cls == 4) {
        // The write counts registers from 0, so 40001 goes out as address 0. The bytes after the
        // address ask for one register and two bytes of data, high byte first.
        const int start = reference - 1;
        const uint8_t data[] = {
            static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start & 0xFF), 0, 1, 2,
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
        plclink::LinkRequest write = b.Raw(kWriteHolding, data);
        write.repeatable = false;
        sent = link_.Send(write);
    } else if (cls == 6) {
        const uint16_t words[] = {value};
        plclink::LinkRequest write =
            b.WriteExtended(static_cast<uint32_t>(file) * 10000 + reference, words);
        write.repeatable = false;
        sent = link_.Send(write);
    }
    // Every write here sets a value, so sending it again is safe: a write
    // that failed (a lost reply, a refusal, or a discrete whose force did
    // not follow its enable) is sent whole once more before it is given up
    // and said to have failed.
    if (!sent && ++failedSends_ < kSendsPerWrite) return;
    queue_.erase(0, kEntryBytes);
    failedSends_ = 0;
    if (sent) return;
    // A refusal by the controller is reported as its own error, any other failure as a
    // communication error.
    if (link_.Status() == kLinkNak)
        link_.ReportControllerError();
    else
        screens_.Message(msg::CommunicationError);
}

// Reads one line's values and redraws it. A failed read returns without a message and keeps the
// old values on screen. The entry field isn't touched, so typing goes on undisturbed.
void ReferenceEditor::Refresh(int n) {
    EditorLine &l = lines_[static_cast<size_t>(n)];
    const int count = std::min(l.quantity, ModeCapacity(l.mode));
    if (IsDiscreteClass(l.referenceClass)) {
        // Sixteen discretes share a word, the first in the top bit. Reference 20 is in the second
        // word (19 / 16 = 1) at bit position 3, mask 0x1000.
        const uint32_t offset = static_cast<uint32_t>(l.reference - 1) / 16;
        const uint32_t states = (l.referenceClass ? controller_.inputTable : controller_.coilTable);
        const uint32_t flags =
            (l.referenceClass ? controller_.inputTable2 : controller_.coilTable2);
        // Two words are enough for any line: ten discretes from the last bit of a word end in the
        // next. States and disable flags come from separate tables, and both must be read before a
        // value changes.
        auto on = link_.ReadWords(states + offset, 2);
        auto off = on ? link_.ReadWords(flags + offset, 2) : std::nullopt;
        if (!off) return;
        for (int j = 1; j <= count; ++j) {
            int p = (l.reference - 1) % 16 + j - 1;
            uint16_t mask = static_cast<uint16_t>(0x8000 >> (p % 16));
            int word = p / 16;
            l.values[static_cast<size_t>(j - 1)] =
                static_cast<int16_t>((((*on)[static_cast<size_t>(word)] & mask) ? 1 : 0) +
                                     (((*off)[static_cast<size_t>(word)] & mask) ? 2 : 0));
        }
    } else if (l.referenceClass == 3 || l.referenceClass == 4) {
        const uint32_t table = l.referenceClass == 3 ? controller_.inputRegisterTable
                                                     : controller_.holdingRegisterTable;
        auto words = link_.ReadWords(table + static_cast<uint32_t>(l.reference) - 1, count);
        if (!words) return;
        for (int k = 0; k < count; ++k)
            l.values[static_cast<size_t>(k)] =
                static_cast<int16_t>((*words)[static_cast<size_t>(k)]);
    } else if (l.referenceClass == 6) {
        // Uses the same file * 10000 + record address as the queued writes, so a value is read
        // back from where it was written.
        plclink::LinkRequest read = link_.Programming().ReadExtended(
            static_cast<uint32_t>(l.file) * 10000 + static_cast<uint32_t>(l.reference),
            static_cast<uint8_t>(count));
        if (!link_.Send(read)) return;
        for (int k = 0; k < count; ++k)
            l.values[static_cast<size_t>(k)] = static_cast<int16_t>(
                link_.Reply().Word(plclink::kExtendedDataOffset + 2 * static_cast<size_t>(k)));
    }
    DrawLine(n);
}

bool ReferenceEditor::IdlePass() {
    // Queued writes go out only while the editor is shown and the link is logged in; otherwise
    // they wait in the queue.
    if (!shown_ || !link_.LoggedIn()) return false;
    if (queue_.size() >= kEntryBytes) {
        SendFirstQueued();
        return true;
    }
    for (int i = 0; i < kEditorLines; ++i) {
        int n = nextRefresh_;
        // Advanced before the read, so a line that can't be read doesn't hold up the others. Empty
        // lines are skipped within the same pass.
        nextRefresh_ = nextRefresh_ == kEditorLines ? 1 : nextRefresh_ + 1;
        if (lines_[static_cast<size_t>(n)].quantity > 0) {
            Refresh(n);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- menu

void ReferenceEditor::Run() {
    // Allows IdlePass to work until the menu ends. The lines and the queue are kept from one run
    // to the next; only the cursor and the entry field start afresh.
    shown_ = true;
    line_ = 1, position_ = 0;
    field_ = std::string(16, ' ');
    DrawScreen();
    // Wraps an item so that it acts only with the cursor on a line's reference, and returns false
    // to keep the menu running.
    auto atReference = [this](void (ReferenceEditor::*item)()) {
        return [this, item] {
            if (position_ == 0) (this->*item)();
            return false;
        };
    };
    Menu m(" Ref#   Mode   Qty    File  String  Prev",
           {{"Ref#", atReference(&ReferenceEditor::SetReference)},
            {"Mode", atReference(&ReferenceEditor::SetMode)},
            {"Qty", atReference(&ReferenceEditor::SetQuantity)},
            {"File", atReference(&ReferenceEditor::SetFile)},
            {"String", atReference(&ReferenceEditor::EditString)},
            {"Prev", [] { return true; }}});
    m.firstKey = [this](plat::KeyCode k) { return Key(k); };
    RunMenu(screens_, m);
    shown_ = false;
}

} // namespace vkt8
