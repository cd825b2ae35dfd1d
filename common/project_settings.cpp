/*
 * Builds, parses and lists the lines of a project's settings. Default and ChangeProject share one
 * table of extensions, so a new row there affects both.
 */
#include "common/project_settings.h"

namespace common {

namespace {

struct Derived {
    int line;
    const char *extension;
};
constexpr Derived kDerived[] = {{3, ".MNE"}, {4, ".INX"},  {6, ".ASC"},  {7, ".CFG"}, {8, ".EXT"},
                                {9, ".STA"}, {10, ".XRG"}, {11, ".XDS"}, {13, ".EVN"}};

std::string Default(int line, const std::string &base) {
    if (line == 5) return "LPT1:";
    for (const auto &d : kDerived)
        if (d.line == line) return base + d.extension;
    return {}; // line 12, the serial settings
}

} // namespace

ProjectSettings CompleteSettings(std::string_view projectBase, std::string_view libraryBase) {
    ProjectSettings s;
    s.Line(1) = projectBase;
    s.Line(2) = libraryBase;
    for (int n = 3; n <= kSettingsLines; ++n)
        s.Line(n) = Default(n, s.Line(1));
    return s;
}

void ChangeProject(ProjectSettings &settings, std::string_view projectBase) {
    settings.Line(1) = projectBase;
    for (const auto &d : kDerived)
        settings.Line(d.line) = settings.Line(1) + d.extension;
}

ParsedSettings ParseProjectSettings(const std::vector<std::string> &lines) {
    ParsedSettings r;
    if (lines.size() < 2) {
        r.form = SettingsForm::TooShort;
        return r;
    }
    r.settings = CompleteSettings(lines[0], lines[1]);
    if (lines.size() == 2) {
        r.form = SettingsForm::TwoLines;
        return r;
    }
    r.form = lines.size() >= kSettingsLines ? SettingsForm::Complete : SettingsForm::Partial;
    for (std::size_t i = 2; i < lines.size() && i < kSettingsLines; ++i)
        r.settings.line[i] = lines[i];
    return r;
}

std::vector<std::string> FormatProjectSettings(const ProjectSettings &settings) {
    return {settings.line.begin(), settings.line.end()};
}

} // namespace common
