// The error list of the checking and converting utilities: the area in rows
// 20-24 with its processing line, and the list device that receives every
// error line with a header at the top of each page of 50 lines.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "common/colour_table.h"
#include "platform/list_device.h"
#include "platform/platform.h"

namespace ladtools {

// The messages of the error list by number (1-17); 7 is followed by a
// reference and 15 by a mnemonic.
inline constexpr std::array<std::string_view, 18> CheckMessage = {
    "",
    "UNPROGRAMMED DISCRETE REFERENCE",
    "UNPROGRAMMED REGISTER REFERENCE",
    "UNPROGRAMMED DX LENGTH         ",
    "DISCRETE REF NOT MOD 16        ",
    "REFERENCE TOO BIG              ",
    "REFERENCE TOO SMALL            ",
    " REFERENCE NOT IN MNE FILE ",
    " MISSING FUNCTION CODE NODE    ",
    " 0XXXX NOT ALLOWED             ",
    " 1XXXX NOT ALLOWED             ",
    " 3XXXX NOT ALLOWED             ",
    " 4XXXX NOT ALLOWED             ",
    " CONSTANT NOT ALLOWED          ",
    " SPECIAL  NOT ALLOWED          ",
    " MNEMONIC NOT IN INDEX    ",
    " WARNING TYPE CHANGE           ",
    "WARNING MULTIPLE COIL USE   ",
};
namespace message {
inline constexpr int UnprogrammedDiscrete = 1, UnprogrammedRegister = 2, UnprogrammedLength = 3,
                     NotMod16 = 4, TooBig = 5, TooSmall = 6, NotInMnemonics = 7,
                     MissingFunction = 8, No0xxxx = 9, No1xxxx = 10, No3xxxx = 11, No4xxxx = 12,
                     NoConstant = 13, NoSpecial = 14, NotInIndex = 15, TypeChange = 16,
                     MultipleCoil = 17;
}

// Where an error stands: network, column and row (0 when it cannot be found).
struct ErrorPlace {
    int network = 0, column = 0, row = 0;
};

// The line of an error as the list shows it, without the leading columns:
// network in 4 digits, column in 2, row in 1 ("?" for 0), the message.
struct ErrorLine {
    std::string network, column, row, message;
};
ErrorLine FormatError(const ErrorPlace &place, int message, std::string_view suffix);

class ErrorList {
public:
    ErrorList(plat::Platform &platform, const common::ColourTable &colours)
        : p_(platform), colours_(colours) {}

    // Draws the area, zeroes the count and empties the list file.  An empty
    // name lists on the screen only.
    void Prepare(std::string listDevice);
    // Adds an error: the count, the processing line, the list device, row 24.
    void Report(const ErrorPlace &place, int message, std::string_view suffix = {});
    // Shows the processing line for the network and takes a waiting key.
    // Returns whether a key was waiting.
    bool UpdateProcessing(int network);
    bool KeyFound() const { return keyFound_; }
    int Count() const { return count_; }

private:
    std::unique_ptr<plat::ListDevice> OpenList(bool forAppend);
    void ListLine(const ErrorLine &line);
    void ListDeviceError();
    void DrawProcessing();
    bool TakeWaitingKey();
    void Colours(int fg, int bg);

    plat::Platform &p_;
    const common::ColourTable &colours_;
    std::string list_;
    int count_ = 0;
    int network_ = 0;
    bool keyFound_ = false;
};

} // namespace ladtools
