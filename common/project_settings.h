// The project settings: the 13 lines of VKT7.CFG in the working directory.
// Lines 1-2 (project base, library base) come from the main menu; a program
// that finds only those two completes the other eleven from line 1.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr int kSettingsLines = 13;

struct ProjectSettings {
    std::array<std::string, kSettingsLines> line; // line[0] is line 1

    const std::string &Line(int n) const { return line.at(static_cast<std::size_t>(n - 1)); }
    std::string &Line(int n) { return line.at(static_cast<std::size_t>(n - 1)); }

    const std::string &ProjectBase() const { return Line(1); }
    const std::string &LibraryBase() const { return Line(2); }
    const std::string &MnemonicFile() const { return Line(3); }
    const std::string &IndexFile() const { return Line(4); }
    const std::string &ListDevice() const { return Line(5); }
    const std::string &MessageFile() const { return Line(6); }
    const std::string &ConfigFile() const { return Line(7); }
    const std::string &ExtensionFile() const { return Line(8); }
    const std::string &StateTableFile() const { return Line(9); }
    const std::string &CrossRefFile() const { return Line(10); }
    const std::string &CrossRefDataFile() const { return Line(11); }
    const std::string &SerialSettings() const { return Line(12); }
    const std::string &EnvironmentFile() const { return Line(13); }
};

// A complete set from the two main-menu lines: lines 3, 4, 6-11 and 13 from
// the project base with upper-case extensions, line 5 "LPT1:", line 12 empty.
ProjectSettings CompleteSettings(std::string_view projectBase, std::string_view libraryBase);

// Sets a new project base and derives lines 3, 4, 6-11 and 13 from it again;
// the library base, the list device and the serial settings are kept.
void ChangeProject(ProjectSettings &settings, std::string_view projectBase);

// What reading VKT7.CFG's lines gave.
enum class SettingsForm {
    TooShort, // fewer than two lines: the file is unusable
    TwoLines, // completed from lines 1-2; the file must be rewritten
    Complete, // 13 lines (lines after the 13th are ignored)
    Partial,  // 3-12 lines: the missing lines are derived, the file is left alone
};

struct ParsedSettings {
    SettingsForm form = SettingsForm::TooShort;
    ProjectSettings settings;
};

ParsedSettings ParseProjectSettings(const std::vector<std::string> &lines);
std::vector<std::string> FormatProjectSettings(const ProjectSettings &settings);

} // namespace common
