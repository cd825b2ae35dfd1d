// Search: its own screen with a menu of eight items, a scan of the program
// file record by record for a function and a reference, 48 result positions
// that wrap, and the printed search list on a list device.
#include "ladedit/search.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "common/file_name.h"
#include "common/menu.h"
#include "ladder/program_file.h"
#include "ladedit/editor.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/list_device.h"
#include "platform/text.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;
namespace slot = common::slot;

namespace {

constexpr int kHelpBase = 189; // topic of the first item of the search bar
constexpr std::string_view kNoMore = " NO MORE           ";
// With 48 positions, four to a row, the hits fill rows 8 to 19, which leaves row 20 free for
// questions and the last reference.
constexpr int kResultRow = 8, kAnswerRow = 20;
constexpr int kKeyCheckRecords = 256; // records read between looks at the keyboard

bool HoldsDiscrete(int type) {
    return IsContact(type) || IsCoil(type) || type == kDiscrete;
}

// The mask undoes sign extension: a value of -1 prints as FFFF and not as eight digits, which
// would not fit the buffer with its terminator.
std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value) & 0xFFFF);
    return text;
}

} // namespace

// The position of a name is its meaning: node types come first, at their own type number, then the
// functions, then the length entry and the one for anything. MakeSearchTarget and RecordName rely
// on this order, so an entry may not be moved on its own.
std::array<std::string, kSearchNames> SearchNames(const EnvironmentFile &env) {
    std::array<std::string, kSearchNames> names;
    for (int i = 0; i < kFirstFunctionName; ++i)
        names[i] = std::string(NodeTypeName(i));
    for (int k = 0; k < kFunctionCount; ++k) {
        // Names are cut to six characters and filled up to at least five, so a two-letter name
        // gets three blanks.
        std::string name = env.functions[k].name.substr(0, 6);
        if (name.size() < 5) name.resize(5, ' ');
        names[kFirstFunctionName + k] = name;
    }
    names[kLengthName] = "DXLEN";
    names[kAnyName] = "ANY  ";
    return names;
}

// Gives ALL, a plain number of up to four digits, or a five-digit reference that exists in the
// controller; nullopt refuses the input. MakeSearchTarget depends on these forms, because it
// converts the text without checking it again.
std::optional<std::string> SearchReference(std::string_view typed, const ReferenceRanges &ranges) {
    const std::string t = plat::Trim(typed);
    if (t.empty()) return std::nullopt;
    // Any run of letters out of ALLall counts, so A, AL and all are accepted. The empty text must
    // be refused before this, since it would be found as well.
    if (std::string_view("ALLall").find(t) != std::string_view::npos) return "ALL";
    for (unsigned char ch : t)
        if (!std::isdigit(ch)) return std::nullopt;
    if (t.size() < 5) return t;
    if (t.size() > 5) return std::nullopt;
    // The first digit is the kind and the rest the number: 40012 is number 12 of the holding
    // registers. Number 0, as in 40000, is refused below.
    const int n = std::stoi(t.substr(1));
    int size = 0;
    switch (t[0]) {
    case '0':
        size = ranges.coils;
        break;
    case '1':
        size = ranges.inputs;
        break;
    case '3':
        size = ranges.inputRegisters;
        break;
    case '4':
        size = ranges.holdingRegisters;
        break;
    default:
        return std::nullopt;
    }
    if (n < 1 || n > size) return std::nullopt;
    return t;
}

// Turns the selection into a value and a code, a mask for each that says which bits count, and a
// fit that says what kind of node the value must belong to. The name is a position in SearchNames,
// the reference a result of SearchReference.
SearchTarget MakeSearchTarget(int name, std::string_view reference, const ReferenceRanges &ranges) {
    SearchTarget t;
    const bool all = reference == "ALL";
    const bool fiveDigits = reference.size() == 5;
    int number = 0;
    if (!all) {
        number = fiveDigits ? EncodeReference(ranges, reference).value_or(0)
                            : std::stoi(std::string(reference));
        t.valueMask = 0xFFFF;
    }
    t.value = number;
    // Function records keep a sub-code in the low three bits of the value, above which the length
    // stands; this mask leaves the sub-code out of the comparison.
    constexpr int kWithoutSubCode = 0xFFF8;
    // Below the function types the position is the type itself, and the whole code must be equal,
    // its upper three bits included.
    if (name < kFunction1) {
        t.code = name;
        t.codeMask = 255;
    } else if (name < kFirstFunctionName) {
        // A function type stands for all eight of its functions, so the code's upper three bits
        // are ignored. Length 12 becomes 96 and meets the values 96 to 103.
        t.code = name;
        t.codeMask = 31;
        t.value = number * 8;
        if (!all) t.valueMask = kWithoutSubCode;
    } else if (name < kLengthName) {
        // Each type holds eight functions. For k = 10 the type is 29 and the sub-code 2, so the
        // code is 29 + 64 = 93; with length 12 the value is 98, sub-code included.
        const int k = name - kFirstFunctionName;
        const int type = kFunction1 + k / 8, sub = k % 8;
        t.code = type + 32 * sub;
        t.codeMask = 255;
        t.value = number * 8 + sub;
    } else if (name == kLengthName) {
        t.code = kFunction1;
        t.codeMask = kFunction1; // bits 2-4: any of types 28-31
        t.value = number * 8;
        if (!all) t.valueMask = kWithoutSubCode;
    } else {
        // Any code will do; with a reference given, the fit still narrows the kind of node.
        t.codeMask = 0;
    }
    // The same value means different things in different nodes, so the fit settles which is meant.
    // The order of the tests matters: a plain number is a length when a function or the length
    // entry is selected, and otherwise a constant. Thus 12 with the name for anything finds
    // constants of 12 but no functions of that length.
    if (all)
        t.fit = SearchTarget::Fit::Any;
    else if (name >= kFunction1 && name <= kLengthName && !fiveDigits)
        t.fit = SearchTarget::Fit::Function;
    else if (fiveDigits)
        t.fit = reference[0] == '0' || reference[0] == '1' ? SearchTarget::Fit::Discrete
                                                           : SearchTarget::Fit::Register;
    else
        t.fit = SearchTarget::Fit::Constant;
    // Cut to 16 bits because Matches compares it with the record's value read as unsigned.
    t.value &= 0xFFFF;
    return t;
}

bool SearchTarget::Matches(const Node &record) const {
    const int v = static_cast<uint16_t>(record.value);
    // Exclusive or leaves the bits that differ, and the masks drop those that do not count. Wanted
    // 96 against a record's 101 leaves 5, which the mask 0xFFF8 clears, so the two agree.
    if ((((v ^ value) & valueMask) | ((record.code ^ code) & codeMask)) != 0) return false;
    const int type = record.Type();
    switch (fit) {
    case Fit::Any:
        return true;
    case Fit::Function:
        return IsFunction(type);
    case Fit::Discrete:
        return HoldsDiscrete(type);
    case Fit::Register:
        return HoldsRegister(type);
    case Fit::Constant:
        return type == kSkipConstant || type == kConstant;
    }
    return false;
}

// Functions come first because their value is a length and not a reference: 101 shows as 12. Types
// before the contacts have nothing to show and give five blanks; whatever the later tests leave
// over is decoded as a register.
std::string HitReference(const Node &record, const ReferenceRanges &ranges) {
    const int type = record.Type();
    if (IsFunction(type)) return std::to_string(static_cast<uint16_t>(record.value) / 8);
    if (type < kContactOpen) return "     ";
    if (HoldsDiscrete(type)) return DecodeDiscrete(ranges, record.value);
    if (type == kSkipConstant || type == kConstant) return std::to_string(record.value);
    return DecodeRegister(ranges, record.value);
}

namespace {

// One visit of the search screen: the selection, the result positions and
// the place where Next goes on start afresh each time.
class SearchSession {
public:
    // The frame, platform, environment and item are held by reference and must outlive the
    // session. The names are built once, so a session shows the functions as they were when it
    // began.
    SearchSession(common::Frame &frame, plat::Platform &platform, const EnvironmentFile &env,
                  int &item)
        : frame_(frame), p_(platform), screen_(platform.screen), env_(env), item_(item),
          names_(SearchNames(env)) {}

    void Run() {
        namespace K = plat::keys;
        const common::Menu bar{
            .items = {{"Function", 0, kHelpBase, [this] { StepName(+1); }},
                      {"Reference", 0, kHelpBase + 1, [this] { AskReference(); }},
                      {"Next", 0, kHelpBase + 2, [this] { Scan(false, false); }},
                      {"First", 0, kHelpBase + 3, [this] { Scan(true, false); }},
                      {"All", 0, kHelpBase + 4, [this] { Scan(true, true); }},
                      {"List Dev.", 0, kHelpBase + 5, [this] { AskDevice(); }},
                      {"Clear", 0, kHelpBase + 6, [this] { ClearResults(); }},
                      {.label = "Previous", .topic = kHelpBase + 7, .closes = true}},
            .form = common::MenuForm::Line,
            .row = 1,
            .cell = 10,
            .keys = {{K::Up, [this] { StepName(+1); }}, {K::Down, [this] { StepName(-1); }}}};
        common::MenuBar menu(frame_, bar, item_);
        DrawScreen();
        for (;;) {
            // The frame answers Alt-H with the highlighted item's topic.
            menu.Draw();
            // Highlighted counts from 1 and the items from 0. The topic has to be set on each
            // round, before the wait for a key, because the highlight may have moved.
            frame_.SetHelpTopic(bar.items[menu.Highlighted() - 1].topic);
            const plat::KeyCode k = frame_.GetKey();
            if (k.ch >= 'a' && k.ch <= 'z') continue; // the letters are the capitals
            // Stored before Handle runs the item, so the choice is kept even when that item ends
            // the visit.
            if (common::IsKey(k, common::kEnter)) item_ = menu.Highlighted();
            if (menu.Handle(k) == common::MenuEnd::Escaped) return;
        }
    }

private:
    void Colours() { frame_.UseColours(slot::WorkFg, slot::WorkBg); }

    void DrawScreen() {
        Colours();
        screen_.SetBorder(0);
        screen_.Clear();
        const std::string rule(78, "─"_cp[0]);
        screen_.Write(3, 1, std::string("┌"_cp) + rule + std::string("┐"_cp));
        for (int row = 4; row <= 5; ++row)
            screen_.Write(row, 1, std::string("│"_cp) + std::string(78, ' ') + std::string("│"_cp));
        screen_.Write(6, 1, std::string("└"_cp) + rule + std::string("┘"_cp));
        // The headings start at columns 1, 21, 41 and 61, the same four columns that WriteAt uses
        // for the hits.
        for (int col = 1; col <= 61; col += 20)
            screen_.Write(7, col, "  NET  C N   FUNC");
        ShowSelection();
    }

    void ShowSelection() {
        Colours();
        screen_.Write(4, 3,
                      " FUNCTION= " + plat::Fit(names_[name_], 6) + std::string(20, ' ') +
                          "REFERENCE= " + plat::Fit(reference_, 5));
        screen_.Write(5, 3,
                      "CURRENT FILE= " + plat::Fit(frame_.Settings().ProjectBase(), 19) +
                          std::string(4, ' ') +
                          "LIST FILE= " + plat::Fit(device_.empty() ? "NUL" : device_, 6));
    }

    void StepName(int step) {
        // The count is added first because the remainder of a negative number is negative in C++:
        // a step of -1 from 0 must come out at the last name.
        name_ = (name_ + step + kSearchNames) % kSearchNames;
        ShowSelection();
    }

    // A question on row 20 answered by a line of text.
    std::string Ask(std::string_view question) {
        Colours();
        screen_.Write(kAnswerRow, 1, std::string(80, ' '));
        screen_.Write(kAnswerRow, 1, std::string(question) + "? ");
        // Input starts right after the question mark and its blank: a question of 16 characters
        // puts it in column 19.
        screen_.Locate(kAnswerRow, static_cast<int>(question.size()) + 3);
        std::string answer = plat::LineInput(screen_, p_.keyboard, 40, false);
        screen_.ShowCursor(false);
        Colours();
        screen_.Write(kAnswerRow, 1, std::string(80, ' '));
        return answer;
    }

    void AskReference() {
        const std::string answer = Ask("ENTER NEW REFERENCE");
        // An answer that SearchReference refuses leaves the old reference in force, and the
        // redrawn selection shows it.
        if (const auto ref = SearchReference(answer, env_.ranges)) reference_ = *ref;
        ShowSelection();
    }

    void AskDevice() {
        // Four spellings of the null device switch the listing off, which is held as an empty
        // name. An empty answer changes nothing.
        const std::string answer = plat::Trim(Ask("ENTER NEW DEVICE"));
        // A name that cannot be used keeps the device there was.
        if (const std::string fault = common::ListNameFault(answer);
            !answer.empty() && !fault.empty())
            Say(fault + ": " + answer);
        else if (answer == "nul" || answer == "null" || answer == "NULL" || answer == "NUL")
            device_.clear();
        else if (!answer.empty())
            device_ = answer;
        ShowSelection();
    }

    // Clears the hits on screen and starts again at the first position. The place in the file is
    // left alone, so Next still goes on after the last record read.
    void ClearResults() {
        Colours();
        for (int row = kResultRow; row < kResultRow + kResultPositions / 4; ++row)
            screen_.Write(row, 1, std::string(80, ' '));
        position_ = 0;
    }

    void WriteAt(int position, std::string_view text) {
        Colours();
        // Position 5 is row 9, column 21. Text is fitted to the full 20 columns, so it covers what
        // stood there and an empty text blanks the place.
        screen_.Write(kResultRow + position / 4, 1 + 20 * (position % 4), plat::Fit(text, 20));
    }

    // A message on row 2 that waits for a key.
    void Say(const std::string &text) {
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        screen_.Write(2, 1, std::string(80, ' '));
        screen_.Write(2, 5, text + std::string("    ◄═╛"_cp));
        frame_.WaitKey();
        Colours();
        screen_.Write(2, 1, std::string(80, ' '));
    }

    // The list device for one scan; a device that cannot be opened is
    // reported and the scan goes on without the listing.
    std::unique_ptr<plat::ListDevice> OpenList() {
        // A null pointer means no listing; ToList accepts it, so the scan needs no separate path.
        if (device_.empty()) return nullptr;
        try {
            return p_.lists.Open(device_, plat::ListMode::Append);
        } catch (const plat::IoError &) {
            // The name is copied for the message before it is cleared. Clearing it keeps later
            // scans from trying the same device again until the user enters one.
            const std::string device = device_;
            device_.clear();
            ShowSelection();
            Say("cannot open " + device);
            return nullptr;
        }
    }

    // Writes to the list; a failing device is reported and dropped.
    template <class F> void ToList(std::unique_ptr<plat::ListDevice> &list, F &&write) {
        if (!list) return;
        try {
            write(*list);
        } catch (const plat::IoError &) {
            // With the pointer reset, later calls return at once and the scan runs on to the
            // screen alone.
            list.reset();
            const std::string device = device_;
            device_.clear();
            ShowSelection();
            Say("cannot write " + device);
        }
    }

    std::string RecordName(const Node &record) const {
        // A function that the environment does not define falls back to the name of its type,
        // which stands at the type's own position.
        const int type = record.Type();
        if (IsFunction(type) && env_.Function(record.code).Defined())
            return names_[kFirstFunctionName + FunctionIndex(record.code)];
        return names_[type];
    }

    void Scan(bool fromStart, bool all) {
        const std::string &file = frame_.Settings().ProjectBase();
        if (file.empty()) {
            Colours();
            screen_.Write(kAnswerRow, 1, std::string(80, ' '));
            screen_.Write(kAnswerRow, 1, "NO FILE SELECTED");
            screen_.Write(kAnswerRow + 1, 1, "ENTER TO CONT? ");
            screen_.Locate(kAnswerRow + 1, 16);
            plat::LineInput(screen_, p_.keyboard, 1, false);
            screen_.ShowCursor(false);
            Colours();
            screen_.Write(kAnswerRow, 1, std::string(80, ' '));
            screen_.Write(kAnswerRow + 1, 1, std::string(80, ' '));
            return;
        }
        // The three counts belong to the record reached, so they are reset together with it; Next
        // keeps all four and goes on from there.
        if (fromStart) record_ = network_ = column_ = node_ = 0;
        std::unique_ptr<plat::ListDevice> list = OpenList();
        ToList(list, [](plat::ListDevice &l) {
            l.Write("NET");
            const std::pair<int, std::string_view> heads[] = {
                {8, "COL"},  {13, "NODE"}, {20, "FUNC"},     {28, "REC"},
                {38, "OPC"}, {44, "OREF"}, {50, "REFERENCE"}};
            for (const auto &[tab, head] : heads) {
                l.Tab(tab);
                l.Write(head);
            }
            l.NewLine();
        });
        // Made afresh for each scan, so Next after a change of selection looks for the new target
        // from the old place.
        const SearchTarget target = MakeSearchTarget(name_, reference_, env_.ranges);
        std::optional<FileRecords> records;
        // A missing file is not created: the count stays 0, the loop does not run and the answer
        // is that there is no more.
        if (p_.files.Exists(file)) records.emplace(p_.files, file, plat::Create::Never);
        const int count = records ? records->Count() : 0;
        bool stoppedAtHit = false;
        // record_ is the last record read, counted from 1 and kept between scans, while read
        // counts this scan alone and times the looks at the keyboard.
        for (int read = 0; record_ < count; ++read) {
            if (read > 0 && read % kKeyCheckRecords == 0 && p_.keyboard.Available()) {
                p_.keyboard.Poll(); // the key ends the scan
                break;
            }
            const Node record = records->Read(++record_);
            // Every record moves the counts before it is compared, matching or not, so a hit shows
            // its own place. A network start resets column and node, and a column record resets
            // the node.
            if (IsStart(record)) {
                ++network_;
                column_ = node_ = 0;
            } else if (IsColumnRecord(record)) {
                ++column_;
                node_ = 0;
            } else if (record.code >= kEndOfLogic) {
                ++node_;
                if (IsEndOfLogic(record)) column_ = node_ = 0;
            }
            if (!target.Matches(record)) continue;
            ShowHit(record, list);
            if (!all) {
                stoppedAtHit = true;
                break;
            }
        }
        // Reached at the end of the file, after a key press and after a scan for all hits. The
        // position is not advanced, so the next hit overwrites this text.
        if (!stoppedAtHit) {
            WriteAt(position_, kNoMore);
            ToList(list, [](plat::ListDevice &l) { l.WriteLine(kNoMore); });
        }
        // Closing goes through ToList as well, so a failure that appears only then is still
        // reported.
        if (list) ToList(list, [](plat::ListDevice &l) { l.Close(); });
    }

    void ShowHit(const Node &record, std::unique_ptr<plat::ListDevice> &list) {
        const std::string name = RecordName(record);
        char text[40];
        // Network 12, column 3, node 2 take 13 characters here; with the six of the name that
        // makes 19 of the 20 in a position.
        std::snprintf(text, sizeof text, " %4d-%2d-%1d   ", network_, column_, node_);
        WriteAt(position_, text + plat::Fit(name, 6));
        position_ = (position_ + 1) % kResultPositions;
        // Blanking the place after the newest hit shows where the list ends once the positions
        // have wrapped round.
        WriteAt(position_, "");
        const std::string ref = HitReference(record, env_.ranges);
        Colours();
        screen_.Write(kAnswerRow, 1, std::string(80, ' '));
        screen_.Write(kAnswerRow, 1, "REF= " + ref);
        // The tab stops must stay equal to those of the headings written in Scan.
        ToList(list, [&](plat::ListDevice &l) {
            l.Write(std::to_string(network_));
            l.Tab(8);
            l.Write(std::to_string(column_));
            l.Tab(13);
            l.Write(std::to_string(node_));
            l.Tab(20);
            l.Write(name);
            l.Tab(28);
            l.Write(std::to_string(record_));
            l.Tab(38);
            l.Write(Hex(record.code));
            l.Tab(44);
            l.Write(Hex(record.value));
            l.Tab(50);
            l.Write(ref);
            l.NewLine();
        });
    }

    common::Frame &frame_;
    plat::Platform &p_;
    plat::Screen &screen_;
    const EnvironmentFile &env_;
    int &item_; // the item chosen last, kept between visits
    const std::array<std::string, kSearchNames> names_;
    int name_ = kAnyName;
    std::string reference_ = "ALL";
    std::string device_; // empty: no listing
    int position_ = 0;   // the result position of the next hit
    // Where Next goes on: the last record read and the counts at it.
    int record_ = 0, network_ = 0, column_ = 0, node_ = 0;
};

} // namespace

// The session lasts for this one statement, so its selection and results are gone afterwards;
// searchItem_ is passed in by reference and stays. The search clears the whole screen, hence the
// full redraw.
void Editor::RunSearch() {
    HideCellCursor();
    SearchSession(frame_, platform_, env_, searchItem_).Run();
    RedrawScreen();
}

} // namespace ladedit
