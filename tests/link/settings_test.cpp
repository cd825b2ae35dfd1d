/*
 * Checks how a comma-separated port line becomes a CommSettings, how such a record becomes a line
 * again, and how many polls of silence the link allows at a given speed. A table of lines goes
 * through both TryParseSettings, which reports a refusal, and ParseSettings, which replaces a
 * refused line with the default. Building is then tested on parsed records, partly by parsing the
 * built text again. The tests share no state.
 */
#include "link/settings.h"

#include <gtest/gtest.h>

#include "link/link.h"

namespace {

using plclink::CommSettings;

struct ParseCase {
    const char *line;
    bool valid;
    // The fields from here on are compared for valid lines only; a refused line is checked against
    // the default.
    const char *port = "";
    // Counts from 1 in the baud table: 50 is entry 1, 134.5 entry 4 and 9600 entry 15.
    int baudIndex = 0;
    const char *parity = "";
    int stopBits = 0;
    const char *options = "";
};

TEST(Settings, ParsesValidLinesAndFallsBackToTheDefault) {
    const ParseCase cases[] = {
        {"COM2:19200,o,8,2,cs,ds,cd", true, "COM2:", 16, "ODD ", 2, "cs,ds,cd"},
        {"COM1:9600,e,7,1,cs,ds,cd", true, "COM1:", 15, "EVEN", 1, "cs,ds,cd"},
        {"COM1:134.5,N,8,1,cs", true, "COM1:", 4, "NONE", 1, "cs"},
        {"com2:50,E,7,1,", true, "COM2:", 1, "EVEN", 1, ""},
        {"COM1: 1200 ,e,7,1,x", true, "COM1:", 8, "EVEN", 1, "x"},
        // No options after the stop bits.
        {"COM1:9600,E,8,1", false},
        {"", false},
        // The baud must be a whole entry of the table, not a piece of its text.
        {"COM1:0,e,7,1,cs", false},
        {"COM1:960,e,7,1,cs", false},
        {"COM1:9601,e,7,1,cs", false},
        {"COM1:,e,7,1,cs", false},
        // The port names a serial port, never a path or another device.
        {"COM3:9600,e,7,1,cs", false},
        {"/dev/ttyS0:9600,e,7,1,cs", false},
        {"LPT1:9600,e,7,1,cs", false},
        {"9600,e,7,1,cs", false},
        {"COM1:9600,x,7,1,cs", false},
        {"COM1:9600,e,9,1,cs", false},
        {"COM1:9600,e,7,3,cs", false},
        {"COM1:9600,,7,1,cs", false},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(plclink::TryParseSettings(c.line).has_value(), c.valid);
        CommSettings s = plclink::ParseSettings(c.line);
        // A refused line gives the default as a whole, so no part that did parse, such as a good
        // port, is kept.
        if (!c.valid) {
            EXPECT_EQ(s.text, plclink::kDefaultSettings);
            EXPECT_EQ(s.port, "COM1:");
            EXPECT_EQ(s.baudIndex, 15);
            EXPECT_EQ(s.parity, "EVEN");
            continue;
        }
        // The text stays as typed while the fields are normalised: "com2:50,E,7,1," keeps its
        // lower case here, but its port reads "COM2:".
        EXPECT_EQ(s.text, c.line);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.baudIndex, c.baudIndex);
        EXPECT_EQ(s.parity, c.parity);
        // Data bits come out as 8 even for the lines that ask for 7.
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.stopBits, c.stopBits);
        EXPECT_EQ(s.options, c.options);
    }
}

TEST(Settings, BuildWritesEightDataBitsAndTheTableText) {
    EXPECT_EQ(plclink::BuildSettings(plclink::ParseSettings("")), "COM1:9600,E,8,1,cs,ds,cd");
    CommSettings s = plclink::ParseSettings("COM2:134.5,o,7,2,cs,ds,cd");
    EXPECT_EQ(plclink::BuildSettings(s), "COM2:134.5,O,8,2,cs,ds,cd");
    // A stop-bit count the editor let through is written as typed and makes
    // the string invalid on the next parse.
    s.stopBits = 3;
    EXPECT_FALSE(plclink::TryParseSettings(plclink::BuildSettings(s)));
    for (int k = 1; k <= plclink::kBaudEntries; ++k) {
        s = plclink::ParseSettings("");
        s.baudIndex = k;
        EXPECT_EQ(plclink::ParseSettings(plclink::BuildSettings(s)).baudIndex, k);
    }
}

TEST(Settings, GapBudgetIsThreeAndAHalfCharacters) {
    const auto transfer = plclink::LinkParams::Transfer();
    const auto online = plclink::LinkParams::Online();
    struct {
        // Refers to one of the two locals above, which outlive the table.
        const plclink::LinkParams &params;
        double baud;
        int polls;
    } cases[] = {
        {transfer, 9600, 40}, {transfer, 19200, 20}, {transfer, 134.5, 2855}, {transfer, 50, 7680},
        {transfer, 7200, 53}, {transfer, 200000, 3}, {transfer, 1e6, 3},      {online, 9600, 25},
        {online, 1200, 200},  {online, 19200, 12},   {online, 7200, 33},
    };
    // The transfer rows fit 384000 / baud with the fraction dropped, so 7200 gives 53.3 and then
    // 53, but not less than 3: 200000 would give 1. The online rows fit 240000 / baud, so 19200
    // gives 12.5 and then 12.
    for (const auto &c : cases)
        EXPECT_EQ(plclink::GapBudget(c.params, c.baud), c.polls) << c.baud;
}

} // namespace
