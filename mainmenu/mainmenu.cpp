#include "mainmenu/mainmenu.h"

#include <array>

#include "common/file_name.h"
#include "common/frame.h"
#include "common/menu.h"
#include "common/project_settings.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace mainmenu {

using namespace plat::literals;

namespace {

constexpr std::string_view kSettingsFile = "VKT7.CFG";
constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kDefaultLibrary = "LIBRARY";
constexpr std::array<std::string_view, 8> kInstallationFiles = {
    "SHINX", "SHELP", "DXPROM", "DXR20", "DXR10", "DXR05", "DXK12", "DXK16"};
constexpr int kBaseRow = 5, kBaseCol = 21, kBaseWidth = 58; // to column 78
constexpr int kListRow = 9, kNameCol = 6, kPurposeCol = 17, kStateCol = 62;

class MainMenu {
public:
    explicit MainMenu(plat::Platform &p)
        : p_(p), frame_(p, {.title = "╡ Main Menu ╞"_cp,
                            .titleColumn = 34,
                            .banner = "KELDRIN K12/K16"_cp,
                            .bannerRow = 6}) {}

    void Run() {
        frame_.Run([&] {
            // A project directory without a colour table gets the built-in
            // one, so that the missing file is reported here once and not
            // again by every program the menu starts.
            RemoveLeftoverWorkFiles();
            const std::string copied = CopyInstallationFiles();
            const bool hadColours = p_.files.Exists(kColourFile);
            frame_.ReadColourTable();
            if (!hadColours) WriteDefaultColours();
            LoadSettings();
            Draw();
            if (!copied.empty()) frame_.ShowMessage("Installation files copied:" + copied, "");
            for (;;)
                Dispatch(frame_.GetKey());
        });
    }

private:
    // One program of the suite runs at a time, so a work file of a replace
    // that is still here when the menu starts was left by a program that
    // never finished its save.
    void RemoveLeftoverWorkFiles() {
        for (const std::string &name : p_.files.FileNames())
            if (plat::IsWorkFileName(name)) try {
                    p_.files.DeleteIfExists(name);
                } catch (const plat::IoError &) {
                }
    }

    // A new project directory gets the installation files it lacks from the
    // suite's data directory; a file that is there is never replaced (the
    // user's DX libraries are edited in place).  Returns the names copied.
    std::string CopyInstallationFiles() {
        const std::string dir = p_.launcher.DataDirectory();
        if (dir.empty()) return {};
        std::string copied;
        try {
            plat::FileSystem data(dir);
            for (std::string_view name : kInstallationFiles) {
                if (p_.files.Exists(name) || !data.Exists(name)) continue;
                p_.files.WriteAll(name, data.ReadAll(name));
                copied += " " + std::string(name);
            }
        } catch (const plat::IoError &) {
            // A directory that cannot be read or written keeps what it has;
            // the program that needs a missing file says so.
        }
        return copied;
    }

    void WriteDefaultColours() {
        try {
            frame_.WriteColourTable();
        } catch (const plat::IoError &) {
            // A directory that cannot be written keeps working on the
            // built-in colours; the programs say the file is missing.
        }
    }

    void LoadSettings() {
        try {
            lines_ = p_.files.ReadLines(kSettingsFile);
        } catch (const plat::IoError &) {
            lines_.clear(); // no project chosen yet
        }
    }

    std::string Line(int n) const {
        return static_cast<int>(lines_.size()) >= n ? lines_[n - 1] : std::string();
    }

    void Draw() {
        plat::Screen &s = p_.screen;
        frame_.DrawFrame();
        frame_.UseColours(common::slot::StatusFg, common::slot::StatusBg);
        s.Write(25, 12, " Enter Start   P Project   L Library   Q Quit   Alt-H Help "_cp);
        frame_.UseColours(common::slot::DialogFg, common::slot::WorkBg);
        s.Write(kBaseRow, 4, "Project base:");
        s.Write(kBaseRow + 1, 4, "Library base:");
        s.Write(kListRow - 2, 4, "Programs of the suite");
        DrawBases();
        for (std::size_t i = 0; i < Programs().size(); ++i)
            DrawProgram(static_cast<int>(i));
        bar_.Show();
    }

    void DrawBases() {
        frame_.UseColours(common::slot::ValueFg, common::slot::WorkBg);
        p_.screen.Write(kBaseRow, kBaseCol,
                        plat::Fit(Line(1).empty() ? "(none)" : Line(1), kBaseWidth));
        p_.screen.Write(kBaseRow + 1, kBaseCol,
                        plat::Fit(Line(2).empty() ? "(none)" : Line(2), kBaseWidth));
    }

    void DrawProgram(int i) {
        const ProgramEntry &e = Programs()[i];
        const int row = kListRow + i;
        if (i == selected_)
            frame_.UseColours(common::slot::PullSelFg, common::slot::PullSelBg);
        else
            frame_.UseColours(common::slot::WorkFg, common::slot::WorkBg);
        std::string text = " " + plat::Fit(e.name, kPurposeCol - kNameCol) +
                           plat::Fit(e.purpose, kStateCol - kPurposeCol);
        text +=
            p_.launcher.CanStart(e.name) ? std::string(14, ' ') : plat::Fit("not installed", 14);
        p_.screen.Write(row, kNameCol - 1, text);
    }

    void Select(int i) {
        const int n = static_cast<int>(Programs().size());
        const int old = selected_;
        selected_ = (i + n) % n;
        DrawProgram(old);
        DrawProgram(selected_);
    }

    void Dispatch(plat::KeyCode k) {
        ClearMessageRow();
        if (k.ch == 0 && k.scan == common::scan::Up) return Select(selected_ - 1);
        if (k.ch == 0 && k.scan == common::scan::Down) return Select(selected_ + 1);
        bar_.Handle(k);
    }

    // The whole of row 2: the frame's message field is 24 characters wide,
    // some of the menu's messages are longer.
    void ClearMessageRow() {
        frame_.UseColours(common::slot::MessageFg, common::slot::MessageBg);
        p_.screen.Write(2, 1, std::string(80, ' '));
    }

    // A base that cannot name the project's files is refused on the message
    // row and the field stays open with what was typed; a settings file that
    // may not be written is said so and keeps the old base.
    void EditBase(int line) {
        bar_.Highlight(line == 1 ? 2 : 3);
        std::string initial = Line(line);
        for (;;) {
            frame_.UseColours(common::slot::ValueFg, common::slot::WorkBg);
            const common::FieldResult r =
                frame_.FieldEdit(kBaseWidth, kBaseRow + line - 1, kBaseCol, initial, 1);
            ClearMessageRow();
            const std::string value = plat::TrimRight(r.text);
            // A base longer than the field shows cut; taken back unchanged it
            // stays whole.
            const bool unchanged = r.text == plat::Fit(Line(line), kBaseWidth);
            if (r.escaped() || unchanged || value.empty() || value == Line(line)) break;
            if (const std::string fault = common::BaseNameFault(value); !fault.empty()) {
                frame_.ShowMessage(fault, plat::Fit(value, 24));
                initial = value;
                continue;
            }
            const std::vector<std::string> old = lines_;
            lines_ = line == 1 ? WithProject(lines_, value) : WithLibrary(lines_, value);
            if (!WriteSettings()) lines_ = old;
            break;
        }
        DrawBases();
        bar_.Highlight(1);
    }

    bool WriteSettings() {
        frame_.SetStep(common::step::WriteSettings);
        return frame_.RunRefusable([&] { p_.files.WriteLines(kSettingsFile, lines_); });
    }

    void Start(const ProgramEntry &e) {
        if (!p_.launcher.CanStart(e.name)) {
            frame_.ShowMessage(std::string(e.name) + " is not installed", "");
            return;
        }
        if (Line(1).empty()) {
            frame_.ShowMessage("Choose a project first (P)", "");
            return;
        }
        if (Line(2).empty()) {
            // Every program needs the library line too.
            const std::vector<std::string> old = lines_;
            lines_ = WithLibrary(lines_, kDefaultLibrary);
            const bool written = WriteSettings();
            if (!written) lines_ = old;
            DrawBases();
            if (!written) return;
        }
        if (!e.child) p_.launcher.ReplaceWith(e.name);
        p_.launcher.RunChild(e.name);
        LoadSettings();
        Draw();
    }

    void Quit() {
        if (frame_.Confirm("Leave Main Menu?", false)) p_.launcher.EndToOs();
        bar_.Highlight(1);
    }

    plat::Platform &p_;
    common::Frame frame_;
    const common::Menu menu_{.items = {{"Start", 0, 901, [this] { Start(Programs()[selected_]); }},
                                       {"Project", 0, 902, [this] { EditBase(1); }},
                                       {"Library", 0, 903, [this] { EditBase(2); }},
                                       {"Quit", 0, 904, [this] { Quit(); }}},
                             .escape = [this] { Quit(); }};
    common::MenuBar bar_{frame_, menu_};
    std::vector<std::string> lines_;
    int selected_ = 0;
};

} // namespace

namespace {
constexpr std::array<ProgramEntry, 11> kPrograms = {{
    {"LADEDIT", "Ladder editor (off line)", false},
    {"CFGEDIT", "Controller configuration", false},
    {"PCXFER", "Transfer to and from the controller", false},
    {"VKT8", "On-line programming", false},
    {"LADTOOLS", "Ladder utilities", false},
    {"SYMBOLS", "Mnemonics", false},
    {"MSGEDIT", "ASCII messages", false},
    {"TABED", "State table editor", false},
    {"SYMLIST", "Mnemonic map", true},
    {"USELIST", "Reference-use listing", true},
    {"DXLIB", "DX library utility", true},
}};
} // namespace

std::span<const ProgramEntry> Programs() {
    return kPrograms;
}

std::vector<std::string> WithProject(std::vector<std::string> lines, std::string_view base) {
    if (lines.size() < 3) {
        lines.resize(2);
        lines[0] = base;
        if (lines[1].empty()) lines[1] = kDefaultLibrary;
        return lines;
    }
    common::ProjectSettings s = common::ParseProjectSettings(lines).settings;
    common::ChangeProject(s, base);
    return common::FormatProjectSettings(s);
}

std::vector<std::string> WithLibrary(std::vector<std::string> lines, std::string_view base) {
    if (lines.size() < 2) lines.resize(2);
    lines[1] = base;
    return lines;
}

void RunMainMenu(plat::Platform &p) {
    MainMenu(p).Run();
}

} // namespace mainmenu
