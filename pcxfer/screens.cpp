#include "pcxfer/screens.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace pcxfer {

using namespace plat::literals;
namespace slot = common::slot;

namespace {

// Row 16 from column 20 to the inside of the box's right edge.
constexpr std::size_t kMessageWidth = 44;

void BlankMessageLine(common::Frame &f) {
    f.UseColours(slot::MessageFg, slot::MessageBg);
    f.Screen().Write(2, 1, std::string(80, ' '));
}

} // namespace

void ScreenTransferView::Begin(std::string_view operation, std::string_view item) {
    plat::Screen &s = frame_.Screen();
    if (!boxShown_) {
        frame_.SaveScreen(10, 18, 15, 65);
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        s.Write(10, 15, std::string("╔"_cp) + plat::Repeat("═"_cp, 48) + std::string("╗"_cp));
        for (int row = 11; row <= 17; ++row)
            s.Write(row, 15, std::string("║"_cp) + std::string(48, ' ') + std::string("║"_cp));
        s.Write(18, 15, std::string("╚"_cp) + plat::Repeat("═"_cp, 48) + std::string("╝"_cp));
        boxShown_ = true;
    }
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    s.Write(16, 16, std::string(48, ' '));
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    s.Write(12, 20, "Operation:");
    s.Write(12, 31, operation);
    s.Write(12, 45, item);
}

void ScreenTransferView::ShowRemaining(int count) {
    char field[8];
    std::snprintf(field, sizeof field, "%5d", count < 0 ? 0 : count % 100000);
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    frame_.Screen().Write(14, 20, std::string("Quantity Left: ") + field);
}

// The message row of the box is cleared first, so that a shorter message
// never leaves the end of an earlier one behind.  Only a key pressed after
// the message appeared answers it.
void ScreenTransferView::ShowMessage(std::string_view text) {
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    std::string shown(text.substr(0, kMessageWidth));
    shown.resize(kMessageWidth, ' ');
    frame_.Screen().Write(16, 20, shown);
    frame_.Platform().keyboard.DiscardTypedAhead();
    frame_.WaitKey();
}

void ScreenTransferView::ShowResetWait() {
    BlankMessageLine(frame_);
    frame_.Screen().Write(2, 1, "Please Wait For Controller Reset");
    frame_.Screen().Flush();
}

void ScreenTransferView::ClearMessageLine() {
    BlankMessageLine(frame_);
}

void ScreenTransferView::ShowEnvironmentError() {
    frame_.Platform().keyboard.DiscardTypedAhead();
    frame_.ShowFailure("Environment File Error");
}

// Written into the box, below the transfer messages.
void ScreenTransferView::ShowNoFunctionFound() {
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    frame_.Screen().Write(17, 20, " NO DX FUNC FOUND ");
}

void ScreenTransferView::PrintQueuedNode(int position, int type, int value) {
    printer_.PrintLine({std::to_string(position), std::to_string(type), std::to_string(value)});
}

void ScreenTransferView::Close() {
    if (boxShown_) frame_.RestoreScreen(10, 18, 15, 65);
    boxShown_ = false;
    printer_.Close();
}

// Both texts whole, one line each.
void TransferLinkUi::PrintTrace(std::string_view output, std::string_view input) {
    printer_.PrintLine({output});
    printer_.PrintLine({input});
}

} // namespace pcxfer
