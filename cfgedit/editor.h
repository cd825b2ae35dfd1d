// The configuration editor's program object: the configuration being edited,
// the DX function catalogue, the screen state of every menu, and the screens.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame.h"
#include "common/menu.h"
#include "config/controller_config.h"
#include "config/dx.h"
#include "config/traffic_cop.h"

namespace plat {
class ListDevice;
}

namespace cfgedit {

// Help topic bases of the menus.
namespace topic {
inline constexpr int Main = 337, ConfigFile = 343, Plc = 348, Environment = 354, SelectDx = 358,
                     Parameters = 389, Ports = 398, Sizes = 407, Drops = 418, ChannelCop = 424,
                     DropCop = 433, Specials = 445, SolveTb = 453, Rs232 = 461, Ascii = 468;
}

// What a typed number came to.
struct Answer {
    enum Kind { Empty, Number, Invalid } kind = Empty;
    long value = 0;
    bool IsEmpty() const { return kind == Empty; }
    bool IsNumber() const { return kind == Number; }
};
// The answer in a field's text: blank is Empty; digits alone a Number;
// anything else (letters, signs) Invalid.
Answer ParseAnswer(std::string_view text);

class Editor {
public:
    explicit Editor(plat::Platform &p);
    void Run();

    // The frame with the main bar.
    void ShowMainBar();
    // Runs a selection line until Esc or Previous, drawing the screen again
    // before it each time; then blanks its row.  A line made for the one
    // use keeps its highlight in `kept`.
    void RunLine(common::MenuBar &bar, const std::function<void()> &draw);
    void RunLine(const common::Menu &line, int &kept, const std::function<void()> &draw);

    // Screen helpers.
    void Text(int row, int col, std::string_view text);
    void Text(int row, int col, std::string_view text, int fgSlot, int bgSlot);
    void BlankRow(int row);
    void BlankRows(int first, int last);
    void WaitEnter();
    void DrawFrame();
    // A prompt followed by a field of `width` characters; the answer read.
    Answer Ask(int row, int col, std::string_view prompt, int width);
    // Shows a message at row/col, waits for Enter, blanks the row.
    void Refuse(int row, int col, std::string_view message);
    // Runs an action on the file `name`: a name that cannot be used, a file
    // that may not be written or a directory that is not there is said on
    // the message row until a key, and the program stays where it was.
    void WithFile(const std::string &name, const std::function<void()> &action);

    // The menus and screens.
    void ConfigFileMenu();
    void ReadConfig();
    void WriteConfig();
    void ListConfig();
    void PlcScreen();
    void EnvironmentMenu();
    void SelectDx();
    void CreateEnvironment();
    void ParametersMenu();
    void PortsScreen();
    void SizesScreen();
    void DropsMenu();
    void SpecialsScreen();
    void AsciiMenu();
    void SolveScreen();
    void Rs232Screen();
    void TrafficCopScreen();
    void ListTrafficCop(plat::ListDevice &out);
    // Copies screen rows (columns 2-79) to the printer.
    void PrintRows(plat::ListDevice &out, int first, int last);
    void ChannelPairEditor();
    void DropEditor();
    void DrawChannelPair(int pair);
    void DrawRack(const config::Drop &drop, int dropNumber, int rack);

    // Drawing alone, shared by the screens and the listing.
    void DrawPlc();
    void DrawPorts();
    void DrawSizes();
    void DrawSpecials();
    void DrawSolvePage(int page);
    void DrawRs232Page(int page);

    config::ControllerConfig &Config() { return cfg_; }
    common::Frame &Frame() { return frame_; }

private:
    void BuildMenus();
    void BuildSpecialsMenu();
    void ShowParametersBar();
    // Asks for a size at row 22; `set` checks and takes it (false: refused
    // as "BAD SIZE").  The size warning follows a size that `warn` covers.
    enum class SizeWarn { Always, WhenEmpty, Never };
    void AskSize(std::string_view prompt, int width, SizeWarn warn,
                 const std::function<bool(long)> &set);
    // Asks for a register or coil at row 22; `set` checks and takes it
    // (false: refused as "BAD REFERENCE ").
    void AskReference(std::string_view prompt, const std::function<bool(const Answer &)> &set);
    std::string FunctionName(int index) const;
    void LoadStandardNames();
    void DrawSelectDx();
    void ToggleExtended();
    void ClearSlot(int slot);
    void SelectFunction();
    void SizeWarning();
    void ChangeSize(int &field, long value);
    void ReportRelocation(const std::vector<config::RelocationEvent> &events);
    int SolveEntries() const;

    plat::Platform &p_;
    common::Frame frame_;
    config::ControllerConfig cfg_;
    config::FunctionCatalogue catalogue_;
    std::string configFile_, environmentFile_, printer_, project_;

    // The bars that the screens under them draw again, and the highlights of
    // the other selection lines; the screen cursors.
    common::Menu mainMenu_, envMenu_, parametersMenu_, sizesMenu_, specialsMenu_;
    common::MenuBar mainBar_{frame_, mainMenu_}, envBar_{frame_, envMenu_},
        parametersBar_{frame_, parametersMenu_}, sizesBar_{frame_, sizesMenu_},
        specialsBar_{frame_, specialsMenu_};
    int fileItem_ = 1, plcItem_ = 1, dxItem_ = 1, portItem_ = 1, dropItem_ = 1, asciiItem_ = 1;
    int solveItem_ = 1, rsItem_ = 1;
    int portRow_ = 1;
    int solveRow_ = 1, solvePage_ = 1;
    int config::SolveEntry::*solveLastIo_ = nullptr; // the pair Input or Output stepped last
    int rsRow_ = 1, rsPage_ = 1;
    int libraryCursor_ = config::kFirstLibraryPlace, slotCursor_ = 2;
    std::string listTitle_;

    // Traffic cop editors: channel pair 0-15, position 0-15, column (0 inputs,
    // 1 outputs), label style; drop 0-31, rack 1-5, slot 1-11.  The position
    // descriptions live only while the program runs.
    int copItem_ = 1, cardItem_ = 1;
    int copPair_ = 0, copRow_ = 0, copColumn_ = 0;
    bool copW400_ = true;
    std::array<std::array<std::array<std::string, 2>, config::kPositions>, config::kChannelPairs>
        descriptions_{};
    int drop_ = 0, rack_ = 1, slot_ = 1;
};

} // namespace cfgedit
