/*
 * Runs the editor session: the constructor builds the menus once, then Start loads settings and
 * environment and shows a first network, and MainLoop hands out keys until the user leaves. Menu
 * items hold closures that call the editing, dialog and paging methods, all of which share
 * buffer_, the cell cursor and env_. The function bars are built with blank labels and named only
 * when the environment has been read, so the menus must exist before Start runs. Extended keys are
 * tried as direct commands first, and whatever is not used goes to the menu bar.
 */
#include "ladedit/editor.h"

#include <functional>

#include "ladedit/ladedit.h"
#include "platform/cp437.h"
#include "platform/errors.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;

namespace {

constexpr std::string_view kTitle = "╡ Ladder Program ╞"_cp;
constexpr std::string_view kBanner = "VKT K12/K16 OFFLINE";

// The function types of the bars Dxmve, Dxmtx, Ascii and Moredx.
constexpr int kFunctionGroups[] = {kFunction1, kFunction2, kFunction3, kFunction4};

} // namespace

void RunLadedit(plat::Platform &platform) {
    Editor editor(platform);
    editor.Run();
}

// The closures made by BuildMenus keep this and references to member menus, so the editor has to
// stay at one address for as long as they are in use.
Editor::Editor(plat::Platform &platform)
    : platform_(platform), screen_(platform.screen), frame_(platform, {.title = kTitle,
                                                                       .titleColumn = 30,
                                                                       .banner = kBanner,
                                                                       .bannerRow = 6,
                                                                       .rungMarks = true}) {
    BuildMenus();
}

// MainLoop never returns by itself, so both steps run inside frame_.Run, and leaving goes through
// the frame.
void Editor::Run() {
    frame_.Run([&] {
        Start();
        MainLoop();
    });
}

// Resets the state before loading, and the order matters: the colour table comes before the tick
// that depends on it, and the project settings before the environment, whose file name is made
// from them.
void Editor::Start() {
    // Defaults until the environment replaces them; an empty buffer whose
    // mnemonics are all blank.
    env_ = EnvironmentFile{};
    buffer_.Clear();
    frame_.ReadColourTable();
    MarkCoilDisplay();
    screen_.Clear();
    frame_.ReadProjectSettings();
    screen_.Clear();
    // Position 0 lies before the first network, so the PageProgram(+1) at the end has a place to
    // page on from.
    buffer_.network = buffer_.networkRecord = 0;
    buffer_.libraryNetwork = buffer_.libraryRecord = 0;
    frame_.DrawFrame();
    ReadProjectEnvironment();
    row_ = column_ = 1;
    ShowStatus();
    buffer_.Clear();
    PageProgram(+1);
}

// Reads the project's .evn file, without which the editor can't work: it gives the functions their
// names and node counts.
void Editor::ReadProjectEnvironment() {
    frame_.SetStep(step::ReadEnvironment);
    const std::string name = frame_.Settings().ProjectBase() + ".evn";
    std::optional<EnvironmentRead> read = ReadEnvironment(platform_.files, name);
    // The result is dereferenced right after this, so the code counts on FatalError not coming
    // back.
    if (!read)
        frame_.FatalError("Ladder Environment File Missing",
                          "CFGEDIT makes it: Environment, Init Evironment");
    env_ = std::move(read->environment);
    // The labels are taken from env_, so they are renewed whenever it is replaced.
    BuildFunctionMenus();
}

// Fills every menu and bar once. Bars may refer to others that are still empty at this point,
// because the closures hold references and look at the bar only when the item is chosen.
void Editor::BuildMenus() {
    // Actions that write the program, the library or the mnemonic file: one
    // the user may not write is said on the message row and nothing changes.
    auto refusable = [this](std::function<void()> action) {
        // The returned closure owns the action it wraps, so it stays usable after this method has
        // ended.
        return [this, action = std::move(action)] { frame_.RunRefusable(action); };
    };
    // Row, column and delete commands change just the buffer and the screen, so they aren't
    // wrapped in refusable. The key names in the labels are plain text; HandleExtendedKey is what
    // answers the keys.
    editMenu_ = {.items = {{"Insert Column", 0, topic::Edit, [this] { InsertColumn(); }},
                           {"Delete Column", 0, topic::Edit + 1, [this] { DeleteColumn(); }},
                           {"Insert Row", 0, topic::Edit + 2, [this] { InsertRow(); }},
                           {"Delete Row", 0, topic::Edit + 3, [this] { DeleteRow(); }},
                           {"Edit Func      F9", 0, topic::Edit + 4, [this] { EditElement(); }},
                           {"Del Func       F10", 0, topic::Edit + 5, [this] { DeleteElement(); }}},
                 .left = 2,
                 .width = 22};
    specMenu_ = {
        .items = {{"Clear", 0, topic::Spec, [this] { ClearBuffer(); }},
                  {"Offset", 0, topic::Spec + 1, [this] { RunRanger(); }},
                  {"Mnemonic-Refer", 0, topic::Spec + 2, [this] { MnemonicRefer(); }},
                  {"Reference-Mnem", 0, topic::Spec + 3, [this] { ReferenceMnem(); }},
                  {"Block", 0, topic::Spec + 4, refusable([this] { BlockCopyDialog(); })},
                  {"Mnemonics", 0, topic::Spec + 5, refusable([this] { EditMnemonics(); })},
                  {"Net Comments", 0, topic::Spec + 6, refusable([this] { EditNetComments(); })}},
        .left = 10,
        .width = 20};
    // The item order is tied to the line numbers that the dialogs give DialogTopic: read 1, delete
    // 3, insert 4, replace 5.
    workMenu_ = {
        .items = {{"Read net      F1", 0, topic::Work, [this] { ReadDialog(NetFile::Program); }},
                  {"New net       F3", 0, topic::Work + 1, refusable([this] { NewNetwork(); })},
                  {"Delete net", 0, topic::Work + 2,
                   refusable([this] { DeleteDialog(NetFile::Program); })},
                  {"Insert net", 0, topic::Work + 3,
                   refusable([this] { InsertReplaceDialog(NetFile::Program, true); })},
                  {"Replace net", 0, topic::Work + 4,
                   refusable([this] { InsertReplaceDialog(NetFile::Program, false); })}},
        .left = 18,
        .width = 20};
    // Here the numbers are read 1, delete 2, insert 3 and replace 4, as the Lib pull-down has no
    // item for a new network.
    libMenu_ = {
        .items = {{"Read net      F2", 0, topic::Lib, [this] { ReadDialog(NetFile::Library); }},
                  {"Delete net", 0, topic::Lib + 1,
                   refusable([this] { DeleteDialog(NetFile::Library); })},
                  {"Insert net", 0, topic::Lib + 2,
                   refusable([this] { InsertReplaceDialog(NetFile::Library, true); })},
                  {"Replace net", 0, topic::Lib + 3,
                   refusable([this] { InsertReplaceDialog(NetFile::Library, false); })},
                  {"Search", 0, topic::Lib + 4, [this] { RunSearch(); }}},
        .left = 26,
        .width = 20};
    // MarkCoilDisplay rewrites these labels by index, so Column 11 must stay first and Actual Pos
    // second.
    viewMenu_ = {.items = {{"Column 11", 0, topic::View, [this] { SetCoilDisplay(true); }},
                           {"Actual Pos", 0, topic::View + 1, [this] { SetCoilDisplay(false); }}},
                 .left = 34,
                 .width = 23};
    // The first five items open pull-downs through pointers to member menus and have no action of
    // their own.
    mainBar_ = {.items = {{"Edit", 0, topic::Level1, {}, &editMenu_},
                          {"Spec", 0, topic::Level1 + 1, {}, &specMenu_},
                          {"Work", 0, topic::Level1 + 2, {}, &workMenu_},
                          {"Lib", 0, topic::Level1 + 3, {}, &libMenu_},
                          {"View", 0, topic::Level1 + 4, {}, &viewMenu_},
                          {"Func", 0, topic::Level1 + 5,
                           [this] {
                               // Until a network has been asked for, requested_ is not above 0 and
                               // the item does nothing.
                               if (requested_ > 0) bar_.Show(elementBar_);
                           }},
                          {"Return", 0, topic::Level1 + 6, [this] { Exit(); }}},
                .escape = [this] { Exit(); }};

    // The element bars: Prev and Esc go back to the bar they came from.
    auto to = [this](const common::Menu &bar) { return [this, &bar] { bar_.Show(bar); }; };
    auto element = [](std::string_view label, std::function<void()> place) {
        return common::MenuItem{.label = std::string(label), .action = std::move(place)};
    };
    // The type is captured by value, as the parameter is gone by the time the item is chosen.
    auto relay = [this](int type) { return [this, type] { PlaceRelay(type); }; };
    auto block = [this](int type, int nodes) {
        return [this, type, nodes] { PlaceBlock(type, nodes); };
    };
    auto verts = element("Verts", [this] { ToggleVerticalLink(); });
    const common::MenuItem prev{.label = "Prev", .closes = true};
    // The indexes into functionBars_ follow kFunctionGroups: 0, 1 and 2 open from here, 3 from the
    // Extdx bar.
    elementBar_ = {.items = {{"Relays", 0, topic::Level2, to(relayBar_)},
                             {"Tr/Ctr", 0, topic::Level2 + 1, to(counterBar_)},
                             {"Math", 0, topic::Level2 + 2, to(mathBar_)},
                             {"Dxmve", 0, topic::Level2 + 3, to(functionBars_[0])},
                             {"Dxmtx", 0, topic::Level2 + 4, to(functionBars_[1])},
                             {"Extdx", 0, topic::Level2 + 5, to(extendedBar_)},
                             {"Ascii", 0, topic::Level2 + 6, to(functionBars_[2])},
                             {.label = "Prev", .topic = topic::Level2 + 7, .closes = true}},
                   .escape = to(mainBar_)};
    relayBar_ = {.items = {element("─┤ ├─"_cp, relay(kContactOpen)),
                           element("─┤/├─"_cp, relay(kContactClosed)),
                           element("─┤p├─"_cp, relay(kContactPositive)),
                           element("─┤n├─"_cp, relay(kContactNegative)),
                           element("─────"_cp, [this] { PlaceShort(); }),
                           element("─( )─"_cp, relay(kCoil)),
                           element("─(L)─"_cp, relay(kLatchedCoil)), verts, prev},
                 .escape = to(elementBar_)};
    // Timers and counters take two rows and the math blocks below three, the same heights that
    // BlockNodes reports.
    counterBar_ = {
        .items = {element("T.01", block(kTimer001s, 2)), element("T0.1", block(kTimer01s, 2)),
                  element("T1.0", block(kTimer1s, 2)), element("Up Ctr", block(kUpCounter, 2)),
                  element("Dn Ctr", block(kDownCounter, 2)), verts, prev},
        .escape = to(elementBar_)};
    mathBar_ = {.items = {element("Add", block(kAdd, 3)), element("Sub", block(kSubtract, 3)),
                          element("Mul", block(kMultiply, 3)), element("Div", block(kDivide, 3)),
                          verts, prev},
                .escape = to(elementBar_)};
    // Skip is a single node, so it goes through PlaceRelay, which gives it a starting value of 0
    // instead of -1.
    extendedBar_ = {.items = {element("Skip", relay(kSkipRegister)),
                              element("Moredx", to(functionBars_[3])), prev},
                    .escape = to(elementBar_)};
    for (int g = 0; g < 4; ++g) {
        // Moredx is reached through Extdx and so goes back there; the other three return to the
        // element bar.
        const common::Menu &back = g == 3 ? extendedBar_ : elementBar_;
        common::Menu &bar = functionBars_[g];
        // Assigning a new menu empties the item list before the eight functions and Prev are
        // added.
        bar = {.escape = to(back)};
        for (int s = 0; s < 8; ++s) {
            // The eight functions of a group lie 32 apart: the group's first code, then that code
            // + 32, + 64 and so on up to + 224.
            const int code = kFunctionGroups[g] + 32 * s;
            bar.items.push_back(element("", [this, code] { PlaceFunction(code); }));
        }
        // Prev becomes item 8, behind the items 0 to 7 that BuildFunctionMenus renames.
        bar.items.push_back(prev);
    }
}

// The function bars name the environment's functions, four characters each;
// a function that is not defined leaves its item blank.
void Editor::BuildFunctionMenus() {
    for (int g = 0; g < 4; ++g) {
        for (int s = 0; s < 8; ++s) {
            // Functions lie in the table group by group: bar 2, item 3 is entry 19, and the item's
            // own code is the third group's first code + 96.
            const FunctionDefinition &f = env_.functions[8 * g + s];
            // A blank item still keeps its action; PlaceFunction turns away a node count that is
            // not 1 to 3.
            functionBars_[g].items[s].label = f.Defined() ? f.ShortName() : std::string(4, ' ');
        }
    }
}

// The tick in the View pull-down marks the coil display in use.
void Editor::MarkCoilDisplay() {
    // Both labels are written each time, so the tick leaves one line as it appears on the other.
    const bool column11 = frame_.Colours().CoilsInColumn11();
    viewMenu_.items[0].label = column11 ? std::string("Column 11       √"_cp) : "Column 11";
    viewMenu_.items[1].label = column11 ? "Actual Pos" : std::string("Actual Pos      √"_cp);
}

// Extended keys go to HandleExtendedKey first, so the arrows move the cell cursor and never reach
// the menu bar. Letters, Esc and extended keys it doesn't know are left to the bar.
void Editor::MainLoop() {
    bar_.Show(mainBar_);
    for (;;) {
        frame_.SetStep(step::MainLoop);
        const plat::KeyCode key = common::FoldUpper(frame_.GetKey());
        if (key.extended() && HandleExtendedKey(key.scan)) continue;
        bar_.Handle(key);
    }
}

// Returns true when the key was used, even if the command then changed nothing, and false to offer
// it to the menu bar.
bool Editor::HandleExtendedKey(uint8_t scan) {
    namespace sc = common::scan;
    switch (scan) {
    case sc::Up:
        // The cursor wraps at all four edges: Up from row 1 goes to the last row, and Left from
        // column 1 to column 11 of the same row.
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
    // PgUp goes to higher network numbers, as the read dialog also shows it.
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
        // The key bypasses the menu item, so it needs its own RunRefusable for a file that may not
        // be written.
        frame_.RunRefusable([this] { NewNetwork(); });
        return true;
    // The library pages the other way round from the program: here the PgDn key, with Ctrl, goes
    // forward.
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

// Asks first, and a refusal returns to the editor with everything as it was. The buffer is not
// written here; only the colour table is, if the coil display was changed, and that has to happen
// before the frame leaves.
void Editor::Exit() {
    if (!frame_.Confirm("Exiting Editor Are Changes Saved?", true)) return;
    if (coloursChanged_) frame_.WriteColourTable();
    frame_.ExitToMainMenu();
}

} // namespace ladedit
