/*
 * Turns the configuration lines into connection settings, and the settings into the port's open
 * string, the line control byte and the row-2 text. The baud rate is held twice, as text and as
 * table index: SettingsFromConfig derives the index from the text, while ViewSettings overwrites
 * the text from the index, so a rate that the table lacks becomes 9600 once the settings are
 * viewed.
 */
#include "vkt8/connection_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/text.h"
#include "vkt8/texts.h"

namespace vkt8 {

namespace {

constexpr size_t kSerialLine = 12;
constexpr size_t kMnemonicLine = 3;

// Only the two ports of the PC; anything else is COM1.
std::string PortName(std::string_view text) {
    std::string name(text.substr(0, 5));
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "COM2:" ? name : "COM1:";
}

} // namespace

std::string BaudEntry(int index) {
    index = std::clamp(index, 0, kBaudEntries - 1);
    // Entry i starts at character 5 * i: index 8 reads "  600" from character 40 and gives "600".
    return plat::Trim(kBaudTable.substr(static_cast<size_t>(index) * 5, 5));
}

int BaudIndexOf(double baud) {
    for (int i = 0; i < kBaudEntries; ++i)
        if (std::atof(BaudEntry(i).c_str()) == baud) return i;
    return 0;
}

double ConnectionSettings::BaudValue() const {
    const char *start = baudText.c_str();
    char *end = nullptr;
    double baud = std::strtod(start, &end);
    // strtod stops at the first character that is no part of a number, so "1200x" counts as 1200;
    // the negated test also turns away a NaN.
    return end == start || !(baud > 0) ? 9600.0 : baud;
}

uint8_t ConnectionSettings::LineControl() const {
    static constexpr uint8_t kByParity[] = {3, 11, 27};
    return static_cast<uint8_t>(kByParity[std::clamp(parityIndex, 0, 2)] + (stopBitIndex ? 4 : 0));
}

void ConnectionSettings::SetLineControl(uint8_t value) {
    // Undoes LineControl: 31 gives 24 / 8 = 3, held to 2 (even), and 4 / 4 = 1 for two stop bits.
    parityIndex = std::min((value & 24) / 8, 2);
    stopBitIndex = (value & 4) / 4;
}

std::string ConnectionSettings::OpenString() const {
    double baud = BaudValue();
    // The text goes out only when its own value was taken: "0" reads as 0, BaudValue says 9600,
    // and "9600" is used instead.
    std::string text =
        baud == std::strtod(baudText.c_str(), nullptr) ? plat::Trim(baudText) : "9600";
    return portName + text + std::string(kOpenOptions);
}

ConnectionSettings SettingsFromConfig(const std::vector<std::string> &lines) {
    ConnectionSettings s;
    if (lines.size() < kSerialLine) return s;
    s.mnemonicFile = plat::Trim(lines[kMnemonicLine - 1]);
    std::string_view line = lines[kSerialLine - 1];
    s.portName = PortName(line);
    std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view();
    size_t comma = rest.find(',');
    s.baudText = plat::Trim(rest.substr(0, comma));
    // Without a character after the comma the default even parity stays.
    if (comma != std::string_view::npos && comma + 1 < rest.size()) {
        switch (rest[comma + 1]) {
        case 'N':
        case 'n':
            s.parityIndex = kParityNone;
            break;
        case 'O':
        case 'o':
            s.parityIndex = kParityOdd;
            break;
        default:
            s.parityIndex = kParityEven;
            break;
        }
    }
    s.baudIndex = BaudIndexOf(s.BaudValue());
    return s;
}

std::string ViewSettings(ConnectionSettings &settings) {
    settings.baudIndex = std::clamp(settings.baudIndex, 0, kBaudEntries - 1);
    settings.baudText = BaudEntry(settings.baudIndex);
    std::string_view entry = kBaudTable.substr(static_cast<size_t>(settings.baudIndex) * 5, 5);
    std::string_view parity = kParityNames.substr(static_cast<size_t>(settings.parityIndex) * 4, 4);
    std::string stop = settings.stopBitIndex ? "2" : "1";
    settings.SetLineControl(settings.LineControl());
    return FormatUsing("ADDRESS= ###   BAUD= \\   \\   PARITY= \\  \\  STOP BITS \\\\",
                       {long{settings.pcAddress}, entry, parity, stop});
}

} // namespace vkt8
