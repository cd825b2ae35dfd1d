// The settings and help file codecs.
#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "common/help_files.h"
#include "common/project_settings.h"

namespace common {
namespace {

// Feeds literal lines and bytes to the colour table, project settings and help record codecs and
// compares what comes out. Where a test goes both ways, the same data checks the parser and the
// formatter against each other. No files or screen are involved and the tests share no state, so
// they can run in any order. Numbers supplies colour lines with a space on each side, the form
// FormatColourTable gives positive values, which lets written lines be compared with the ones
// read.
std::vector<std::string> Numbers(int n, int first = 1) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(" " + std::to_string(first + i) + " ");
    return v;
}

TEST(ColourTable, ShortFileLeavesTheRestZeroAndSelectsMonochrome) {
    const ColourTable t = ParseColourTable(Numbers(10));
    EXPECT_EQ(t[9], 10);
    for (int i = 10; i < kColourSlots; ++i)
        EXPECT_EQ(t[i], 0) << "slot " << i;
    EXPECT_FALSE(t.Colour());
    EXPECT_EQ(FormatColourTable(t).size(), 36u); // never fewer than the defined slots
}

TEST(ColourTable, WritesBackEverySlotItRead) {
    ColourTable t = ParseColourTable(Numbers(60)); // at most 51 are read
    EXPECT_EQ(t.slotsRead, 51);
    // Slot 36 is the first past the 36 defined ones, so a formatter that stopped there would lose
    // this value.
    t.slot[36] = -3;
    const auto lines = FormatColourTable(t);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], " 1 ");
    // The minus sign takes the place of the leading space, so "-3 " is as long as " 1 ".
    EXPECT_EQ(lines[36], "-3 ");
    EXPECT_EQ(lines[50], " 51 ");
    const ColourTable back = ParseColourTable(lines);
    EXPECT_EQ(back.slot, t.slot);
}

TEST(ColourTable, OddLinesReadAsNumbersOrZero) {
    const ColourTable t = ParseColourTable({"  -5", "x", "", "70000", "\t12 rest"});
    EXPECT_EQ(t[0], -5);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
    // Values wrap to 16 bits instead of being clamped: 70000 - 65536 = 4464.
    EXPECT_EQ(t[3], static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(t[4], 12);
}

TEST(ColourTable, Defaults) {
    const ColourTable t = DefaultColourTable();
    EXPECT_EQ(t[8], 30);
    EXPECT_EQ(t[27], 9);
    EXPECT_EQ(t[33], 1);
    EXPECT_TRUE(t.Colour());
}

TEST(ProjectSettings, TwoLinesAreCompleted) {
    const ParsedSettings p = ParseProjectSettings({"C:\\PLC\\PUMP", "LIB,1"});
    ASSERT_EQ(p.form, SettingsForm::TwoLines);
    // File names are the first line plus an extension. The library line is kept as given, and the
    // twelfth line stays empty.
    const std::vector<std::string> want = {"C:\\PLC\\PUMP",
                                           "LIB,1",
                                           "C:\\PLC\\PUMP.MNE",
                                           "C:\\PLC\\PUMP.INX",
                                           "LPT1:",
                                           "C:\\PLC\\PUMP.ASC",
                                           "C:\\PLC\\PUMP.CFG",
                                           "C:\\PLC\\PUMP.EXT",
                                           "C:\\PLC\\PUMP.STA",
                                           "C:\\PLC\\PUMP.XRG",
                                           "C:\\PLC\\PUMP.XDS",
                                           "",
                                           "C:\\PLC\\PUMP.EVN"};
    EXPECT_EQ(FormatProjectSettings(p.settings), want);
}

TEST(ProjectSettings, FormsByLineCount) {
    EXPECT_EQ(ParseProjectSettings({}).form, SettingsForm::TooShort);
    EXPECT_EQ(ParseProjectSettings({"PUMP"}).form, SettingsForm::TooShort);
    std::vector<std::string> five = {"PUMP", "LIB", "A.MNE", "A.INX", "PRN"};
    const ParsedSettings p = ParseProjectSettings(five);
    EXPECT_EQ(p.form, SettingsForm::Partial);
    EXPECT_EQ(p.settings.ListDevice(), "PRN");
    EXPECT_EQ(p.settings.MnemonicFile(), "A.MNE");
    EXPECT_EQ(p.settings.EnvironmentFile(), "PUMP.EVN");
    std::vector<std::string> fourteen(14, "X");
    EXPECT_EQ(ParseProjectSettings(fourteen).form, SettingsForm::Complete);
}

TEST(ProjectSettings, ChangeProjectKeepsLibraryDeviceAndSerialSettings) {
    ProjectSettings s = CompleteSettings("PUMP", "LIB");
    s.Line(5) = "LPT2:";
    s.Line(12) = "COM1:9600,e,8,1";
    s.Line(3) = "OTHER.MNE";
    ChangeProject(s, "MIXER");
    EXPECT_EQ(s.ProjectBase(), "MIXER");
    EXPECT_EQ(s.LibraryBase(), "LIB");
    EXPECT_EQ(s.MnemonicFile(), "MIXER.MNE");
    EXPECT_EQ(s.ListDevice(), "LPT2:");
    EXPECT_EQ(s.SerialSettings(), "COM1:9600,e,8,1");
    EXPECT_EQ(s.EnvironmentFile(), "MIXER.EVN");
}

TEST(HelpFiles, RecordsRoundTrip) {
    const auto index = EncodeHelpIndex({1234, 56});
    // Two numbers, each right-aligned in five characters, make the ten-byte record.
    EXPECT_EQ(std::string(index.begin(), index.end()), " 1234   56");
    const HelpTopicEntry e = DecodeHelpIndex(index);
    EXPECT_EQ(e.firstRecord, 1234);
    EXPECT_EQ(e.lines, 56);
    const auto blank = std::string(10, ' ');
    EXPECT_EQ(DecodeHelpIndex(std::span(reinterpret_cast<const uint8_t *>(blank.data()), 10)).lines,
              0);

    // The record is 64 bytes: the topic in five characters and a space, 52 characters of text,
    // then six spaces. The last 8 of the 60 x are dropped.
    const auto text = EncodeHelpText(139, std::string(60, 'x'));
    EXPECT_EQ(std::string(text.begin(), text.begin() + 6), "  139 ");
    EXPECT_EQ(DecodeHelpText(text), std::string(52, 'x'));
    EXPECT_EQ(std::string(text.begin() + 58, text.end()), "      ");
}

} // namespace
} // namespace common
