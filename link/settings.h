// The communication settings string of the controller link, as kept in line 12
// of VKT7.CFG: port ":" baud "," parity "," data bits "," stop bits "," options,
// for example "COM1:9600,e,7,1,cs,ds,cd".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plclink {

inline constexpr std::string_view kDefaultSettings = "COM1:9600,e,7,1,cs,ds,cd";

// Sixteen right-aligned fields of five characters; entry k (1-16) is
// characters 5k-4 to 5k.
inline constexpr std::string_view kBaudTable =
    "   50   75  110134.5  150  300  600 1200 1800 2000 2400 3600 4800 7200 960019200";
inline constexpr int kBaudEntries = 16;
inline constexpr int kDefaultBaudIndex = 15;

// The table entry k (1-16) without its leading spaces ("134.5", "9600").
std::string_view BaudText(int baudIndex);
// The table entry whose trimmed text equals `text`, or nothing.
std::optional<int> FindBaud(std::string_view text);

struct CommSettings {
    std::string port = "COM1:";        // "COM1:" or "COM2:"
    int baudIndex = kDefaultBaudIndex; // 1-16 into kBaudTable
    std::string parity = "EVEN";       // "EVEN", "ODD " or "NONE"
    int dataBits = 8;                  // always 8, whatever the text said
    int stopBits = 1;                  // 1 or 2
    std::string options = "cs,ds,cd";
    // The settings string these parts came from (the default when the line
    // was invalid); the port is opened from this text.
    std::string text{kDefaultSettings};
};

// Parts of a settings line; an empty or invalid line gives the default.
CommSettings ParseSettings(std::string_view line);
// Nothing when the line is not a valid settings string.
std::optional<CommSettings> TryParseSettings(std::string_view line);
// The string for line 12: port, baud text, parity letter, "8", stop bits,
// options ("COM1:9600,E,8,1,cs,ds,cd").
std::string BuildSettings(const CommSettings &settings);

} // namespace plclink
