#include "ladedit/editor.h"

#include "ladedit/ladedit.h"
#include "platform/cp437.h"
#include "platform/errors.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;

namespace {

constexpr std::string_view kTitle = "╡ Ladder Program ╞"_cp;
constexpr std::string_view kBanner = "VKT K12/K16 OFFLINE";

// Function groups of the menu levels 6, 7, 9 and 10.
constexpr int kFunctionLevels[] = {6, 7, 9, 10};
constexpr int kFunctionGroups[] = {kFunction1, kFunction2, kFunction3, kFunction4};

int FunctionLevelIndex(int level) {
    for (int i = 0; i < 4; ++i)
        if (kFunctionLevels[i] == level) return i;
    return -1;
}

} // namespace

void RunLadedit(plat::Platform &platform) {
    Editor editor(platform);
    editor.Run();
}

Editor::Editor(plat::Platform &platform)
    : platform_(platform), screen_(platform.screen), frame_(platform, {.title = kTitle,
                                                                       .titleColumn = 30,
                                                                       .banner = kBanner,
                                                                       .bannerRow = 6,
                                                                       .rungMarks = true}) {}

void Editor::Run() {
    frame_.Run([&] {
        Start();
        MainLoop();
    });
}

void Editor::Start() {
    // Defaults until the environment replaces them; an empty buffer whose
    // mnemonics are all blank.
    env_ = EnvironmentFile{};
    buffer_.Clear();
    frame_.ReadColourTable();
    level_ = 1;
    screen_.Clear();
    frame_.ReadProjectSettings();
    screen_.Clear();
    buffer_.network = buffer_.networkRecord = 0;
    buffer_.libraryNetwork = buffer_.libraryRecord = 0;
    frame_.DrawFrame();
    ReadProjectEnvironment();
    row_ = column_ = 1;
    ShowStatus();
    buffer_.Clear();
    PageProgram(+1);
}

void Editor::ReadProjectEnvironment() {
    frame_.SetStep(step::ReadEnvironment);
    const std::string name = frame_.Settings().ProjectBase() + ".evn";
    std::optional<EnvironmentRead> read = ReadEnvironment(platform_.files, name);
    if (!read) frame_.FatalError("Ladder Environment File Missing");
    env_ = std::move(read->environment);
    BuildFunctionMenus();
}

void Editor::BuildFunctionMenus() {
    // A layout of eleven characters a function, "1- " before the name of
    // sub-code 0; item k of the bar is eight characters from the name of
    // sub-code k - 1.
    for (int g = 0; g < 4; ++g) {
        std::string layout = "1-         2-         3-         4-         5-         "
                             "6-         7-         8-         9- VERTS   0- RETURN  ";
        for (int s = 0; s < 8; ++s) {
            const FunctionDefinition &f = env_.functions[8 * g + s];
            if (f.Defined()) layout.replace(11 * s + 3, 4, f.ShortName());
        }
        std::string text = " ";
        for (int k = 1; k <= 8; ++k)
            text += layout.substr(11 * k - 8, 8);
        functionMenus_[g] = text + "Prev    ";
    }
}

std::string Editor::LevelText(int level) const {
    switch (level) {
    case 1:
        return " Edit    Spec    Work    Lib     View    Func    Return";
    case 2:
        return " Relays  Tr/Ctr  Math    Dxmve   Dxmtx   Extdx   Ascii   Prev";
    case 3:
        return std::string(
            " ─┤ ├─   ─┤/├─   ─┤p├─   ─┤n├─   ─────   ─( )─   ─(L)─   Verts   Prev"_cp);
    case 4:
        return " T.01    T0.1    T1.0    Up Ctr  Dn Ctr  Verts   Prev";
    case 5:
        return " Add     Sub     Mul     Div     Verts   Prev ";
    case 8:
        return " Skip    Moredx  Prev";
    default:
        return functionMenus_[FunctionLevelIndex(level)];
    }
}

void Editor::ShowLevel(int level) {
    const int base = level == 1 ? topic::Level1 : level == 2 ? topic::Level2 : 0;
    bar_.emplace(frame_, LevelText(level), base);
    bar_->Show();
}

void Editor::MainLoop() {
    int shown = 0;
    for (;;) {
        frame_.SetStep(step::MainLoop);
        if (level_ != shown) {
            ShowLevel(level_);
            shown = level_;
        }
        const plat::KeyCode key = common::FoldUpper(frame_.GetKey());
        if (key.extended()) {
            HandleExtendedKey(key.scan);
            continue;
        }
        if (level_ == 1) {
            for (int item = 1; item <= 4; ++item)
                if (static_cast<uint8_t>(bar_->Text()[8 * item - 7]) == key.ch)
                    bar_->Highlight(item);
        }
        const int item = bar_->Handle(key);
        if (item >= 0) HandleMenuItem(item);
    }
}

bool Editor::HandleExtendedKey(uint8_t scan) {
    namespace sc = common::scan;
    switch (scan) {
    case sc::Up:
        MoveCursor(row_ == 1 ? kRows : row_ - 1, column_);
        return true;
    case sc::Down:
        MoveCursor(row_ == kRows ? 1 : row_ + 1, column_);
        return true;
    case sc::Left:
        MoveCursor(row_, column_ == 1 ? kColumns : column_ - 1);
        return true;
    case sc::Right:
        MoveCursor(row_, column_ == kColumns ? 1 : column_ + 1);
        return true;
    case sc::ShiftTab:
        bar_->Previous();
        return true;
    case sc::PgUp:
        PageProgram(+1);
        return true;
    case sc::PgDn:
        PageProgram(-1);
        return true;
    case sc::F9:
        EditElement();
        return true;
    case sc::F10:
    case sc::Del:
        DeleteElement();
        return true;
    case sc::F1:
        ReadDialog(NetFile::Program);
        return true;
    case sc::F2:
        ReadDialog(NetFile::Library);
        return true;
    case sc::F3:
        NewNetwork();
        return true;
    case sc::CtrlPgDn:
        Page(NetFile::Library, +1);
        return true;
    case sc::CtrlPgUp:
        Page(NetFile::Library, -1);
        return true;
    default:
        return false;
    }
}

void Editor::HandleMenuItem(int item) {
    const bool esc = item == 0;
    const int prev = bar_->Items(); // Prev is the last item
    switch (level_) {
    case 1:
        HandleLevel1(item);
        return;
    case 2:
        if (esc || item == prev)
            level_ = 1;
        else
            level_ = item + 2; // Relays .. Ascii: levels 3-9
        return;
    case 10:
        if (esc || item == prev)
            level_ = 8;
        else if (item <= 8)
            PlaceFunction(kFunction4 + 32 * (item - 1));
        return;
    default:
        break;
    }
    if (esc || item == prev) {
        level_ = 2;
        return;
    }
    switch (level_) {
    case 3: {
        constexpr int kRelays[] = {kContactOpen, kContactClosed, kContactPositive, kContactNegative,
                                   kHorizontal,  kCoil,          kLatchedCoil};
        if (item <= 7)
            item == 5 ? PlaceShort() : PlaceRelay(kRelays[item - 1]);
        else
            ToggleVerticalLink();
        return;
    }
    case 4: {
        constexpr int kCounters[] = {kTimer001s, kTimer01s, kTimer1s, kUpCounter, kDownCounter};
        if (item <= 5)
            PlaceBlock(kCounters[item - 1], 2);
        else
            ToggleVerticalLink();
        return;
    }
    case 5: {
        if (item <= 4)
            PlaceBlock(kAdd + item - 1, 3);
        else
            ToggleVerticalLink();
        return;
    }
    case 8:
        if (item == 1)
            PlaceRelay(kSkipRegister);
        else
            level_ = 10;
        return;
    default: {
        const int g = FunctionLevelIndex(level_);
        if (g >= 0 && item <= 8) PlaceFunction(kFunctionGroups[g] + 32 * (item - 1));
        return;
    }
    }
}

void Editor::HandleLevel1(int item) {
    switch (item) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        RunPullDown(item);
        return;
    case 6:
        if (requested_ > 0) level_ = 2;
        return;
    default:
        Exit();
        return; // Return, Esc
    }
}

void Editor::RunPullDown(int item) {
    const bool column11 = frame_.Colours().CoilsInColumn11();
    const std::vector<common::PullDownMenu> menus = {
        {{"Insert Column", "Delete Column", "Insert Row", "Delete Row", "Edit Func      F9",
          "Del Func       F10"},
         2,
         22,
         topic::Edit},
        {{"Clear", "Offset", "Mnemonic-Refer", "Reference-Mnem", "Block", "Mnemonics",
          "Net Comments"},
         10,
         20,
         topic::Spec},
        {{"Read net      F1", "New net       F3", "Delete net", "Insert net", "Replace net"},
         18,
         20,
         topic::Work},
        {{"Read net      F2", "Delete net", "Insert net", "Replace net", "Search"},
         26,
         20,
         topic::Lib},
        {{column11 ? std::string("Column 11       √"_cp) : "Column 11",
          column11 ? "Actual Pos" : std::string("Actual Pos      √"_cp)},
         34,
         23,
         topic::View},
    };
    const common::TextMenuBar::Pick pick = bar_->OpenPullDown(item, menus);
    if (pick.line == 0) return;
    switch (pick.item) {
    case 1: {
        switch (pick.line) {
        case 1:
            InsertColumn();
            break;
        case 2:
            DeleteColumn();
            break;
        case 3:
            InsertRow();
            break;
        case 4:
            DeleteRow();
            break;
        case 5:
            EditElement();
            break;
        default:
            DeleteElement();
            break;
        }
        return;
    }
    case 2: {
        switch (pick.line) {
        case 1:
            ClearBuffer();
            return;
        case 2:
            RunRanger();
            return;
        case 3:
            MnemonicRefer();
            return;
        case 4:
            ReferenceMnem();
            return;
        case 5:
            BlockCopyDialog();
            return;
        case 6:
            EditMnemonics();
            return;
        case 7:
            EditNetComments();
            return;
        default:
            NotYetAvailable();
            return;
        }
    }
    case 3:
        RunWorkItem(pick.line);
        return;
    case 4:
        pick.line == 5 ? RunSearch() : RunLibItem(pick.line);
        return;
    case 5:
        SetCoilDisplay(pick.line == 1);
        return;
    default:
        NotYetAvailable();
        return;
    }
}

void Editor::NotYetAvailable() {
    ShowEditMessage("Not yet available");
}

void Editor::Exit() {
    if (!frame_.Confirm("Exiting Editor Are Changes Saved?", true)) return;
    if (coloursChanged_) frame_.WriteColourTable();
    frame_.ExitToMainMenu();
}

} // namespace ladedit
