// The connection settings of the on-line module: held in memory only, taken
// from lines 3 and 12 of VKT7.CFG at start and changed from the port menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vkt8 {

// Sixteen entries of five characters: index 0 is 9600, 15 is 19200.
inline constexpr std::string_view kBaudTable =
    " 9600 7200 4800 3600 2400 2000 1800 1200  600  300  150  134  110   75   5019200";
inline constexpr int kBaudEntries = 16;
inline constexpr std::string_view kParityNames = "NONE ODDEVEN";
inline constexpr std::string_view kMonitorNames = " MONO     GRAPHICS";
// What the port is opened with after the port name and the baud text.
inline constexpr std::string_view kOpenOptions = ",e,7,1,cs,ds,cd";

enum Parity { kParityNone = 0, kParityOdd = 1, kParityEven = 2 };

// The table entry without its leading blanks ("9600", "50").
std::string BaudEntry(int index);
// The index of a baud value in the table; 0 when it is not there.
int BaudIndexOf(double baud);

struct ConnectionSettings {
    int pcAddress = 1;              // 1 to 247, the first byte of every request
    std::string portName = "COM1:"; // "COM1:" or "COM2:"
    std::string baudText = "9600";
    int baudIndex = 0;
    int parityIndex = kParityEven;
    int stopBitIndex = 0; // 0 one stop bit, 1 two
    std::string mnemonicFile;

    // The baud text's value; a text that is no number, or one of 0 or less,
    // counts as 9600.
    double BaudValue() const;
    // The PC's line control value: 8 data bits, the parity and the stop bits.
    uint8_t LineControl() const;
    void SetLineControl(uint8_t value);
    // port name + baud + ",e,7,1,cs,ds,cd"
    std::string OpenString() const;
};

// The settings from VKT7.CFG's lines; a file of fewer than 12 lines leaves
// every setting at its default.
ConnectionSettings SettingsFromConfig(const std::vector<std::string> &lines);

// Viewp: the baud text becomes the table entry at the index, and the row-2
// text "ADDRESS= ###   BAUD= ...   PARITY= ...  STOP BITS #".
std::string ViewSettings(ConnectionSettings &settings);

} // namespace vkt8
