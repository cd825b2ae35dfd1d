// The ladder editor's program object: the frame, the project's environment,
// the network buffer, the cell cursor and the menu state, with the routines
// that draw and edit them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/frame.h"
#include "common/menu.h"
#include "ladder/environment.h"
#include "ladder/network.h"
#include "ladder/program.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace ladedit {

// Failing steps shown after "Line Error:".
namespace step {
inline constexpr int ReadEnvironment = 109, ReadNetwork = 111, WriteNetwork = 112, MainLoop = 120;
inline constexpr int DeleteNetwork = 113, CopyBlock = 114, LibraryEnvironment = 115;
} // namespace step

// Help topic bases of the menu bars and pull-downs.
namespace topic {
inline constexpr int Level1 = 139, Level2 = 181, Edit = 147, Spec = 155, Work = 164, Lib = 171,
                     View = 178;
}

enum class StatusForm { Program, Library };

// The two files networks move between: the program file and the library.
enum class NetFile { Program, Library };

// The forms of the network dialog box.
enum class DialogForm { Read, InsertReplace, Delete };

// What a network dialog asked for.
struct DialogChoice {
    enum class Kind { Cancel, Number, All, Range } kind = Kind::Cancel;
    int number = 0; // the network (Number) or the first of a range
    int count = 0;  // Range: the number of networks
};

// The block whose nodes a reference entry works on: its column, the row of
// its lowest node and its number of nodes (index 0 is the lowest).
struct EntryBlock {
    int column = 1;
    int lowestRow = 1;
    int nodes = 1;
};

// What a reference entry may put into one node.
// One line of the ranger's table: references From..To move by Offset.
struct RangerLine {
    int from = 0, to = 0, offset = 0;
};
inline constexpr int kRangerLines = 20;

struct NodeAttributes {
    int mask =
        0; // accepted kinds: 1 length, 2 5xxxx, 4 4xxxx, 8 3xxxx, 32 1xxxx, 64 0xxxx, 128 constant
    int flags = 0;   // bit 6: the table grows with the length; bits 0-5: fixed extent
    int largest = 0; // the function's largest length (index 0 of a function)
};

class Editor {
public:
    explicit Editor(plat::Platform &platform);

    // The start sequence, then the main loop until the program ends.
    void Run();

    // The start sequence alone, up to the main loop (for measurements).
    void Open() { Start(); }
    // Draws the whole network again.
    void RedrawNetwork() { DrawNetwork(); }

    // --- what tests look at
    ladder::NetworkBuffer &Buffer() { return buffer_; }
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }

private:
    // Start and main loop (editor.cpp).
    void Start();
    void ReadProjectEnvironment();
    void BuildMenus();
    void BuildFunctionMenus();
    void MarkCoilDisplay();
    void MainLoop();
    bool HandleExtendedKey(uint8_t scan);
    void Exit();

    // Display (display.cpp).
    void DrawCell(int r, int c);
    void DrawColumn(int c, int fromRow = 1);
    void DrawNetwork();
    void ClearWorkArea();
    void ShowCellCursor();
    void HideCellCursor();
    void MoveCursor(int row, int column);
    void AdvanceCursor();
    void ShowProgramStatus();
    void ShowLibraryStatus();
    void ShowStatus();
    void ShowEndOfFile();
    void ShowEditMessage(std::string_view text); // message + "    ◄═╛", a key, cleared

    // Network file (network_file.cpp).
    std::string ProgramName();
    std::string LibraryName();
    void ReadProgramNetwork(int k);
    void ReplaceProgramNetwork();
    void PageProgram(int delta);

    // Network and library operations (network_file.cpp, library.cpp,
    // dialogs.cpp).
    std::string FileName(NetFile f);
    ladder::NetworkPosition Position(NetFile f) const;
    void SetPosition(NetFile f, ladder::NetworkPosition at);
    ladder::NetworkPosition KnownPosition(NetFile f, ladder::RecordStore &file);
    void ShowStatusOf(NetFile f);
    void ReadNetworkOf(NetFile f, int k);
    void InsertNetworkOf(NetFile f, int k);
    bool ReplaceNetworkOf(NetFile f, int k);
    void DeleteNetworksOf(NetFile f, int first, int count);
    void DeleteAllOf(NetFile f);
    bool HoldsNoNetwork(NetFile f);
    bool bufferDeleted_ = false; // the buffer shows a network just deleted from its file
    void Page(NetFile f, int delta);
    void NewNetwork();
    void ClearBuffer();
    void ReadDialog(NetFile f);
    void InsertReplaceDialog(NetFile f, bool insert);
    void DeleteDialog(NetFile f);
    void BlockCopyDialog();
    bool LibraryEnvironmentMatches();
    DialogChoice RunNetworkDialog(std::string_view title, DialogForm form, int current, int topic);
    std::optional<int> DialogField(int row, int column, std::string_view initial, int position);

    // Editing (editing.cpp).
    void PlaceRelay(int type);
    void PlaceShort();
    void PlaceBlock(int lowest, int nodes);
    void PlaceFunction(int code);
    void ToggleVerticalLink();
    void DeleteElement();
    void EditElement();
    void InsertColumn();
    void DeleteColumn();
    void InsertRow();
    void DeleteRow();
    void SetCoilDisplay(bool column11);
    bool CheckOneRow(int type);
    bool CheckBlock(int nodes);
    bool CoilInRow(int r, int toColumn) const;
    int BlockNodes(const ladder::Node &lowest) const;
    void ClearCell(int r, int c);
    void ClearToRowEnd(int r, int fromColumn);
    void ReturnToCoil();
    void ForgetNullCells();

    // Reference entry (entry.cpp).
    void EnterBlock();
    void EnterNode(int index);
    EntryBlock FindBlock(int topRow, int column) const;
    NodeAttributes Attributes(int index) const;
    std::string Prompt(int index) const;
    bool InRange(int index, const ladder::Node &node, int length) const;
    bool BlockInRange(int index, const ladder::Node &node) const;
    void StoreNode(int index, const ladder::Node &node);
    void ClearEntryLine();
    void ShowEntryMessage(std::string_view text);
    std::string ReadEntry(std::string_view prompt, int width);

    // Ranger, mnemonic functions and search (ranger.cpp, mnemonics.cpp, search.cpp).
    void RunRanger();
    void DrawRangerLine(int line, bool selected);
    bool EditRangerLine(int line, std::string_view typed);
    void ApplyRanger();
    // Every node of every block, top node first, with block_ set to its block.
    void ForEachBlockNode(const std::function<void(ladder::Node &node, int index)> &visit);
    void MnemonicRefer();
    void ReferenceMnem();
    void EditMnemonics();
    void EditNetComments();
    void RunSearch();
    void RedrawScreen();
    void ClearMessageRow();

    plat::Platform &platform_;
    plat::Screen &screen_;
    common::Frame frame_;
    ladder::EnvironmentFile env_;
    ladder::NetworkBuffer buffer_;

    int row_ = 1, column_ = 1; // the cell cursor
    plat::Cell underCursor_{};
    bool cursorShown_ = false;

    // The menus: the first bar with its pull-downs, the element bar (Func)
    // and the bars it leads to.  Every bar shows on the one bar_.
    common::Menu editMenu_, specMenu_, workMenu_, libMenu_, viewMenu_, mainBar_;
    common::Menu elementBar_, relayBar_, counterBar_, mathBar_, extendedBar_;
    std::array<common::Menu, 4> functionBars_; // Dxmve, Dxmtx, Ascii, Moredx
    common::MenuBar bar_{frame_, mainBar_};
    EntryBlock block_;
    int requested_ = 0; // network number last asked for
    StatusForm status_ = StatusForm::Program;
    bool coloursChanged_ = false;
    std::array<RangerLine, kRangerLines> ranger_{};
    int searchItem_ = 1; // the search menu's item chosen last
};

} // namespace ladedit
