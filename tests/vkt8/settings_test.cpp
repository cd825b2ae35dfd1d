/*
 * Checks how connection settings are taken from configuration lines, packed into a line control
 * byte and an open string, and shown as text. The cases start from a made-up configuration, apart
 * from one that sets the fields directly. The last test covers the number and field formatting on
 * its own.
 */
#include <gtest/gtest.h>

#include "vkt8/connection_settings.h"
#include "vkt8/texts.h"

namespace {

using vkt8::ConnectionSettings;

std::vector<std::string> Config(std::string line3, std::string line12, size_t lines = 13) {
    std::vector<std::string> cfg(lines, "X");
    if (lines >= 3) cfg[2] = line3;
    if (lines >= 12) cfg[11] = line12;
    return cfg;
}

struct LineCase {
    std::string line12;
    std::string port, baudText;
    int baudIndex, parity;
    uint8_t lineControl;
    std::string openString;
};

TEST(ConnectionSettings, FromLine12) {
    // The control byte is 3 for the character length plus 0 for no parity, 8 for odd or 24 for
    // even, so "O" gives 11. An unknown or absent parity letter counts as even, 27. The open
    // string keeps e,7,1 whatever the parity.
    const LineCase cases[] = {
        {"COM2:1200,O,8,1", "COM2:", "1200", 7, 1, 11, "COM2:1200,e,7,1,cs,ds,cd"},
        {"com2:19200,n,8,1", "COM2:", "19200", 15, 0, 3, "COM2:19200,e,7,1,cs,ds,cd"},
        {"COM1:9600,x,8,1", "COM1:", "9600", 0, 2, 27, "COM1:9600,e,7,1,cs,ds,cd"},
        // Not in the table: index 0, but the port opens at the rate given.
        {"COM1:1234,e,8,1", "COM1:", "1234", 0, 2, 27, "COM1:1234,e,7,1,cs,ds,cd"},
        // Only the PC's two ports; a rate that is no number is 9600.
        {"/dev/tty0,o", "COM1:", "tty0", 0, 1, 11, "COM1:9600,e,7,1,cs,ds,cd"},
        {"COM1:0,N", "COM1:", "0", 0, 0, 3, "COM1:9600,e,7,1,cs,ds,cd"},
        {"", "COM1:", "", 0, 2, 27, "COM1:9600,e,7,1,cs,ds,cd"},
    };
    for (const LineCase &c : cases) {
        ConnectionSettings s = vkt8::SettingsFromConfig(Config("PUMP.MNE", c.line12));
        SCOPED_TRACE(c.line12);
        EXPECT_EQ(s.portName, c.port);
        EXPECT_EQ(s.baudText, c.baudText);
        EXPECT_EQ(s.baudIndex, c.baudIndex);
        EXPECT_EQ(s.parityIndex, c.parity);
        EXPECT_EQ(s.stopBitIndex, 0);
        EXPECT_EQ(s.LineControl(), c.lineControl);
        EXPECT_EQ(s.OpenString(), c.openString);
        EXPECT_EQ(s.mnemonicFile, "PUMP.MNE");
    }
}

TEST(ConnectionSettings, ShortConfigurationKeepsEveryDefault) {
    ConnectionSettings s = vkt8::SettingsFromConfig(Config("PUMP.MNE", "COM2:1200,O", 11));
    EXPECT_EQ(s.mnemonicFile, "");
    EXPECT_EQ(s.OpenString(), "COM1:9600,e,7,1,cs,ds,cd");
    EXPECT_EQ(s.LineControl(), 27);
    EXPECT_EQ(s.pcAddress, 1);
}

TEST(ConnectionSettings, LineControlBothWays) {
    ConnectionSettings s;
    s.parityIndex = vkt8::kParityNone;
    s.stopBitIndex = 1;
    EXPECT_EQ(s.LineControl(), 7);
    // No, odd and even parity, each with and without the 4 that stands for the second stop bit.
    for (int value : {3, 7, 11, 15, 27, 31}) {
        ConnectionSettings t;
        t.SetLineControl(static_cast<uint8_t>(value));
        EXPECT_EQ(t.LineControl(), value);
    }
    s.SetLineControl(0x18 | 3); // parity bits 3 read as even
    EXPECT_EQ(s.parityIndex, vkt8::kParityEven);
    EXPECT_EQ(s.stopBitIndex, 0);
}

TEST(ConnectionSettings, ViewAdoptsTheTableEntry) {
    ConnectionSettings s = vkt8::SettingsFromConfig(Config("", "COM1:1234,O,8,1"));
    // ViewSettings changes its argument: 1234 is not in the table, so index 0 applies and baudText
    // becomes 9600.
    EXPECT_EQ(vkt8::ViewSettings(s), "ADDRESS=   1   BAUD=  9600   PARITY=  ODD  STOP BITS 1 ");
    EXPECT_EQ(s.baudText, "9600");
    s.baudIndex = 15, s.parityIndex = 0, s.stopBitIndex = 1, s.pcAddress = 247;
    EXPECT_EQ(vkt8::ViewSettings(s), "ADDRESS= 247   BAUD= 19200   PARITY= NONE  STOP BITS 2 ");
    EXPECT_EQ(s.OpenString(), "COM1:19200,e,7,1,cs,ds,cd");
}

TEST(Texts, NumbersAndFields) {
    EXPECT_EQ(vkt8::NumberText(12), " 12");
    EXPECT_EQ(vkt8::NumberText(-3), "-3");
    // The backslashes and the two blanks between them make a field of four, which cuts "YESNO" to
    // "YESN".
    EXPECT_EQ(vkt8::FormatUsing("A=####|\\  \\|", {7L, "YESNO"}), "A=   7|YESN|");
    // A number too wide for its field is printed whole after a percent sign.
    EXPECT_EQ(vkt8::FormatUsing("##", {12345L}), "%12345");
}

} // namespace
