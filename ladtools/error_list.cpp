/*
 * Counts and shows the errors a walk finds, on the screen and on an optional list device or file.
 * Prepare must run before each walk, because it clears the count and the remembered key. During
 * the walk UpdateProcessing shows the current network and polls the keyboard, while Report numbers
 * an error, formats it and sends it to both outputs. A failing list device is shown to the user
 * and does not stop the walk.
 */
#include "ladtools/error_list.h"

#include "ladtools/text.h"

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/list_device.h"
#include "platform/screen.h"

namespace ladtools {

using namespace plat::literals;

namespace {

// Columns of an error line, on the screen and on the list device.
constexpr int kNetworkColumn = 10, kColumnColumn = 19, kRowColumn = 26, kMessageColumn = 29;
// ListLine starts a new page with its header at errors 1, 51, 101 and so on.
constexpr int kErrorsPerPage = 50;

// n right-aligned in `width` positions of `out`, laid in by hand: the
// processing line is drawn at every network.
void PutNumber(char *out, int width, long n) {
    // Digits are laid from the right, and places left once n reaches 0 become blanks. 42 in width
    // 4 gives 2, 4, blank, blank, so "  42". The last place is always a digit, so 0 shows as "
    // 0". n must not be negative, as n % 10 would then give characters below '0'.
    for (int i = width - 1; i >= 0; --i, n /= 10)
        out[i] = i < width - 1 && n == 0 ? ' ' : static_cast<char>('0' + n % 10);
}

} // namespace

ErrorLine FormatError(const ErrorPlace &place, int message, std::string_view suffix) {
    ErrorLine line;
    line.network = LowDigits(place.network, 4);
    line.column = LowDigits(place.column, 2);
    line.row = place.row >= 1 && place.row <= 7 ? std::string(1, static_cast<char>('0' + place.row))
                                                : std::string("?");
    // A number outside 1-17 leaves the text empty, so only the suffix is shown.
    if (message >= 1 && message < static_cast<int>(CheckMessage.size()))
        line.message = std::string(CheckMessage[static_cast<std::size_t>(message)]);
    line.message += suffix;
    return line;
}

void ErrorList::Colours(int fg, int bg) {
    p_.screen.SetColour(colours_[fg], colours_[bg]);
}

void ErrorList::Prepare(std::string listDevice) {
    list_ = std::move(listDevice);
    count_ = 0;
    network_ = 0;
    keyFound_ = false;
    plat::Screen &s = p_.screen;
    Colours(common::slot::FrameFg, common::slot::FrameBg);
    s.Write(20, 1, BoxLine("╠"_cp, "═"_cp, 78, "╣"_cp));
    DrawProcessing();
    if (!list_.empty()) {
        try {
            // Opening in Output mode and closing at once starts a fresh list, since ListLine later
            // only appends. It also brings out a bad device before the walk begins.
            OpenList(false)->Close();
        } catch (const plat::IoError &) {
            ListDeviceError();
        }
    }
    Colours(common::slot::FrameFg, common::slot::FrameBg);
    s.Write(22, 2, std::string(78, ' '));
    Colours(common::slot::WorkFg, common::slot::WorkBg);
    s.Write(23, 8, "NETWORK  COLUMN  ROW                MESSAGE");
}

void ErrorList::DrawProcessing() {
    char line[] = "PROCESSING NETWORK=####   ERROR COUNT #####";
    // Offsets 19 and 38 are where the # marks start in the text above; the moduli keep the numbers
    // within their 4 and 5 places.
    PutNumber(line + 19, 4, network_ % 10000);
    PutNumber(line + 38, 5, count_ % 100000);
    Colours(common::slot::WorkFg, common::slot::WorkBg);
    p_.screen.Write(21, 10, std::string_view(line, sizeof line - 1));
}

bool ErrorList::UpdateProcessing(int network) {
    if (network != network_) {
        network_ = network;
        char digits[4];
        PutNumber(digits, 4, network_ % 10000);
        Colours(common::slot::WorkFg, common::slot::WorkBg);
        // Only the four digits are redrawn. Column 29 is the line's column 10 plus the offset 19
        // used in DrawProcessing, so the two must move together.
        p_.screen.Write(21, 29, std::string_view(digits, sizeof digits));
    }
    return TakeWaitingKey();
}

// A key once seen ends the walk at the next network, whatever later
// updates find.
bool ErrorList::TakeWaitingKey() {
    const bool waiting = p_.keyboard.PollBetweenSteps().has_value();
    keyFound_ = keyFound_ || waiting;
    return waiting;
}

std::unique_ptr<plat::ListDevice> ErrorList::OpenList(bool forAppend) {
    // A colon in fifth place, as in "LPT1:", marks a device; other names are opened as files. The
    // size test keeps the index within the name.
    if (list_.size() >= 5 && list_[4] == ':') return p_.lists.OpenDevice(list_);
    return p_.lists.Open(list_, forAppend ? plat::ListMode::Append : plat::ListMode::Output);
}

void ErrorList::ListDeviceError() {
    Colours(common::slot::WorkFg, common::slot::WorkBg);
    p_.screen.Write(24, 2, "LIST DEVICE ERROR");
    // The walk stands still here until a key is pressed, so the message can be read before row 24
    // is blanked.
    p_.keyboard.Wait();
    Colours(common::slot::FrameFg, common::slot::FrameBg);
    p_.screen.Write(24, 2, std::string(78, ' '));
}

// The list is opened and closed for each error, so the lines already listed are complete whenever
// the walk ends.
void ErrorList::ListLine(const ErrorLine &line) {
    try {
        auto list = OpenList(true);
        if (count_ % kErrorsPerPage == 1) {
            list->WriteLine("\f");
            list->Tab(kNetworkColumn);
            list->Write("NETWORK");
            list->Tab(kColumnColumn);
            list->Write("COL");
            list->Tab(kRowColumn);
            list->Write(" R");
            list->Tab(kMessageColumn);
            list->WriteLine(" MESSAGE");
        }
        list->Tab(kNetworkColumn);
        list->Write(line.network);
        list->Tab(kColumnColumn);
        list->Write(line.column);
        list->Tab(kRowColumn);
        list->Write(line.row);
        list->Tab(kMessageColumn);
        list->WriteLine(line.message);
        list->Close();
    } catch (const plat::IoError &) {
        ListDeviceError();
    }
}

void ErrorList::Report(const ErrorPlace &place, int message, std::string_view suffix) {
    // Counted before listing, because ListLine takes its page breaks from the count including this
    // error.
    ++count_;
    const ErrorLine line = FormatError(place, message, suffix);
    network_ = place.network;
    DrawProcessing();
    TakeWaitingKey();
    if (!list_.empty()) ListLine(line);
    plat::Screen &s = p_.screen;
    Colours(common::slot::WorkFg, common::slot::WorkBg);
    // Blanks columns 7-75 first, so that a shorter message leaves nothing of a longer one behind.
    s.Write(24, 7, std::string(69, ' '));
    s.Write(24, kNetworkColumn, line.network);
    s.Write(24, kColumnColumn, line.column);
    s.Write(24, kRowColumn, line.row);
    s.Write(24, kMessageColumn, line.message);
}

} // namespace ladtools
