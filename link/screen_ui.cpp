#include "link/screen_ui.h"

#include <string>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/list_device.h"
#include "platform/screen.h"

namespace plclink {

using namespace plat::literals;

namespace {

constexpr int kTraceColumn = 7;
constexpr size_t kTraceWidth = 65;
constexpr int kMessageRow = 2;
constexpr int kMessageTraceColumn = 40;

std::string Edge(std::string_view left, std::string_view right) {
    std::string line(left);
    for (int i = 0; i < 78; ++i)
        line += "═"_cp;
    return line + std::string(right);
}

} // namespace

// The text is padded to the full width, so that a shorter trace never leaves
// the end of an older one behind.
void ScreenLinkUi::WriteTraceRow(int row, std::string_view text) {
    std::string shown(text.substr(0, kTraceWidth));
    shown.resize(kTraceWidth, ' ');
    p_.screen.Write(row, kTraceColumn, shown);
}

void ScreenLinkUi::PrintTrace(std::string_view output, std::string_view input) {
    printer_.PrintLine({output});
    printer_.PrintLine({input});
}

void ScreenLinkUi::EndTracePrint() {
    printer_.Close();
}

void ScreenLinkUi::BlankMessageLine() {
    p_.screen.Write(kMessageRow, 1, std::string(80, ' '), colours_.message);
}

void ScreenLinkUi::ShowLinkMessage(std::string_view message, std::string_view outputTrace) {
    BlankMessageLine();
    p_.screen.Write(kMessageRow, 1, message, colours_.message);
    p_.screen.Write(kMessageRow, kMessageTraceColumn, outputTrace, colours_.message);
    p_.keyboard.DiscardTypedAhead();
    p_.keyboard.Wait();
    BlankMessageLine();
}

// The error box of rows 21-25 under the frame's closed bottom edge; the rows
// it covers come back when it is removed.
bool ScreenLinkUi::ErrorBox(std::string_view text) {
    plat::Screen &s = p_.screen;
    const plat::ScreenRect covered{20, 25, 1, 80};
    std::vector<plat::Cell> saved = s.CopyOut(covered);
    s.Write(20, 1, Edge("╚"_cp, "╝"_cp), colours_.frame);
    s.Write(21, 1, Edge("╔"_cp, "╗"_cp), colours_.error);
    for (int row = 22; row <= 24; ++row)
        s.Write(row, 1, std::string("║"_cp) + std::string(78, ' ') + std::string("║"_cp),
                colours_.error);
    s.Write(25, 1, Edge("╚"_cp, "╝"_cp), colours_.error);
    s.Write(23, 10, text, colours_.error);
    p_.keyboard.DiscardTypedAhead();
    plat::KeyCode key = p_.keyboard.Wait();
    s.CopyIn(covered, saved);
    return key == plat::keys::Esc;
}

} // namespace plclink
