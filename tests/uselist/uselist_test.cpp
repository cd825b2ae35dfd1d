/*
 * Runs the whole USELIST program against a harness with its own files, keyboard, screen and
 * printers, and compares the printed listing and the messages. Each test writes the project files
 * first, queues the keys and then runs the program to its end. Lines, Heading and RefLine build
 * and split the expected print; Records builds the binary input. A last test checks UsedMap, the
 * bit map of used references, directly.
 */
#include "uselist/uselist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/list_device.h"
#include "platform/test/harness.h"

namespace uselist {
namespace {

namespace K = plat::keys;
using plat::test::Ending;

// The printed text as lines (CR LF ends every line).
std::vector<std::string> Lines(const std::string &printed) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(printed.substr(start, end - start));
    // After the last CR LF start stands at the end of the text; anything else means an unfinished
    // last line, which the loop would have left out.
    EXPECT_EQ(start, printed.size()) << "the output ends inside a line";
    return lines;
}

// The page heading of a type, line by line.
std::vector<std::string> Heading(int type) {
    // Number k stands at index 9 + 2 * (k - 1), so 100 falls on index 207, the last of the 208
    // places.
    std::string tens(208, ' '), units(208, ' ');
    for (int k = 1; k <= 100; ++k) {
        // The second remainder turns the 10 of k = 100 into 0, so that column reads 0 over 0.
        tens[9 + 2 * (k - 1)] = static_cast<char>('0' + k / 10 % 10);
        units[9 + 2 * (k - 1)] = static_cast<char>('0' + k % 10);
    }
    // These ten lines are followed by a blank line before the first reference line. That is why
    // the tests below find the first references of a listing at lines[11].
    return {"\f",
            "",
            std::string(19, ' ') + "Reference Used Listing",
            "",
            std::string(23, ' ') + std::to_string(type) + "xxxx Type",
            "",
            "",
            "",
            tens,
            units};
}

// A reference line: its label, five spaces and "x " or "o " per mark.
std::string RefLine(std::string_view label, std::string_view marks) {
    // Each mark brings its own space, so the line ends in a space, and an exact comparison needs
    // it.
    std::string line = std::string(label) + "     ";
    for (char m : marks)
        line += std::string(1, m) + " ";
    return line;
}

std::vector<uint8_t> Records(std::initializer_list<std::pair<int, int>> indexAndThird) {
    std::vector<uint8_t> bytes;
    for (auto [index, third] : indexAndThird) {
        // Only the second and third words matter to these tests. A third word of -1 becomes
        // 0xFFFF, which marks a record that does not count.
        const uint16_t w[4] = {0, static_cast<uint16_t>(index), static_cast<uint16_t>(third), 0};
        for (uint16_t x : w) {
            bytes.push_back(static_cast<uint8_t>(x & 0xFF));
            bytes.push_back(static_cast<uint8_t>(x >> 8));
        }
    }
    return bytes;
}

class UselistTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    // The second to fifth lines hold the quantities of the 0xxxx, 1xxxx, 3xxxx and 4xxxx
    // references, in that order.
    void Environment(int c, int i, int r, int hr) {
        h.files.WriteLines("PUMP.EVN",
                           {" 1 ", " " + std::to_string(c) + " ", " " + std::to_string(i) + " ",
                            " " + std::to_string(r) + " ", " " + std::to_string(hr) + " ", " 0 "});
    }
    void Xds(const std::vector<uint8_t> &bytes) { h.files.WriteAll("PUMP.XDS", bytes); }
    void Xrg(const std::vector<uint8_t> &bytes) { h.files.WriteAll("PUMP.XRG", bytes); }

    // Runs USELIST answering `typed`, then Enter for every pause; asserts
    // that it ended by itself.
    void RunAnswering(std::string_view typed, int pauses = 0) {
        // All keys are queued before the run, so the pauses must be known beforehand. One key too
        // many stays pending, and one too few keeps the program from returning by itself.
        h.keys.Type(std::string(typed), K::Enter);
        for (int p = 0; p < pauses; ++p)
            h.keys.Type(K::Enter);
        const auto r = h.Run(RunUselist, plat::test::Ends::Returned());
        EXPECT_EQ(r.ending, Ending::Returned);
        EXPECT_EQ(h.keys.Pending(), 0u);
    }
    // Looks for the text within a single row, so a message broken over two rows would not be
    // found.
    bool ScreenShows(std::string_view text) {
        for (int row = 1; row <= 25; ++row)
            if (h.screen.Text(row, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(UselistTest, EveryTypeOnItsOwnPagesWithTheUsedReferencesMarked) {
    // 101 coils make two lines, exactly 100 inputs one.
    Environment(101, 100, 2, 1);
    // 00017 (index 16), 00101 (100) and 10001 (101); a record with a
    // negative third word does not count.
    Xds(Records({{16, 0}, {100, 7}, {101, 0}, {3, -1}}));
    // B3 = (201 / 16 = 12) raised to 16, B4 = 16 + 2 raised to 32: 30002 and 40001.
    Xrg(Records({{17, 0}, {32, 0}}));
    // No pause is expected here, as all four listings have references and both files are whole.
    RunAnswering("pump");

    std::vector<std::string> want;
    auto page = [&](int type) {
        const auto head = Heading(type);
        want.insert(want.end(), head.begin(), head.end());
    };
    page(0);
    want.push_back("");
    // Index 16 is the 17th mark: 16 + 1 + 83 makes the full hundred, and coil 101 starts the next
    // line.
    want.push_back(RefLine("00001", std::string(16, 'o') + "x" + std::string(83, 'o')));
    want.push_back("");
    want.push_back(RefLine("00101", "x"));
    page(1);
    want.push_back("");
    want.push_back(RefLine("10001", "x" + std::string(99, 'o')));
    page(3);
    want.push_back("");
    // Register index 17 less the base 16 is 1, the second mark.
    want.push_back(RefLine("30001", "ox"));
    page(4);
    want.push_back("");
    want.push_back(RefLine("40001", "x"));
    EXPECT_EQ(Lines(h.Printed("LPT1")), want);
    // Of the four records three are counted, and the file name appears as it was typed.
    EXPECT_TRUE(ScreenShows("pump.xds: 3 references marked"));
    EXPECT_TRUE(ScreenShows("pump.xrg: 2 references marked"));
}

TEST_F(UselistTest, BasesFromTheEnvironment) {
    // C = 1920, I = 1024, R = 100: B3 = 192, B4 = 304.
    Environment(1920, 1024, 100, 10);
    Xds({});
    Xrg(Records({{192, 0}, {304, 0}}));
    RunAnswering("PUMP");
    const auto lines = Lines(h.Printed());
    // Gives the first line starting with the label, or an empty string, which then fails the
    // comparison.
    auto lineOf = [&](std::string_view label) {
        for (const std::string &l : lines)
            if (l.rfind(label, 0) == 0) return l;
        return std::string();
    };
    // Fourteen characters are the label, five spaces and the first two marks, enough to show that
    // the base is not off by one.
    EXPECT_EQ(lineOf("30001").substr(0, 14), "30001     x o ");
    EXPECT_EQ(lineOf("40001").substr(0, 14), "40001     x o ");
    EXPECT_EQ(lineOf("00001").substr(0, 14), "00001     o o ");
}

TEST_F(UselistTest, PageHeadingsEvery5000References) {
    Environment(0, 0, 0, 9999);
    Xds({});
    Xrg(Records({{9998, 0}})); // B3 = B4 = 0: 49999
    RunAnswering("PUMP", 1);   // empty listings: a line says so, then a pause
    const auto lines = Lines(h.Printed());
    // The three empty listings are a line end each.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"", "", ""}));
    std::vector<std::string> afterHeadings;
    // k + 11 skips the ten heading lines and the blank line; the loop bound keeps that index
    // inside the listing.
    for (std::size_t k = 0; k + 11 < lines.size(); ++k)
        if (lines[k] == "\f") afterHeadings.push_back(lines[k + 11].substr(0, 5));
    EXPECT_EQ(afterHeadings, (std::vector<std::string>{"40001", "45001"}));
    // 49901 to 49999 are 99 references, so the last line is one mark short of a hundred.
    EXPECT_EQ(lines.back(), RefLine("49901", std::string(98, 'o') + "x"));
    EXPECT_TRUE(ScreenShows("PUMP.evn: no 0xxxx references; that listing is empty"));
}

TEST_F(UselistTest, RecordsOutsideTheirSpaceAndPartialRecordsAreIgnored) {
    Environment(16, 16, 16, 16); // discretes 0-31, registers 16-47
    // Index 32 is the first past the discretes, and 65535 is the highest an index word can hold;
    // only index 0 gets marked.
    auto xds = Records({{0, 0}, {32, 0}, {65535, 0}});
    xds.insert(xds.end(), {1, 2, 3});
    Xds(xds);
    // 15 lies just below the register space and 48 just above it; 47 is the last holding register
    // and must still be marked.
    Xrg(Records({{15, 0}, {48, 0}, {47, 0}}));
    RunAnswering("PUMP", 1);
    const auto lines = Lines(h.Printed());
    EXPECT_EQ(lines[11], RefLine("00001", "x" + std::string(15, 'o')));
    EXPECT_EQ(lines.back(), RefLine("40001", std::string(15, 'o') + "x"));
    EXPECT_TRUE(ScreenShows("PUMP.xds: 2 records outside 0-31 are ignored"));
    EXPECT_TRUE(ScreenShows("PUMP.xds: the last 3 bytes are no whole record and are ignored"));
    EXPECT_TRUE(ScreenShows("PUMP.xrg: 2 records outside 16-47 are ignored"));
}

TEST_F(UselistTest, AMissingCrossReferenceFileMarksNothing) {
    Environment(16, 0, 0, 0);
    Xrg({});
    RunAnswering("PUMP", 1);
    EXPECT_TRUE(ScreenShows("PUMP.xds: file not found; nothing is marked from it"));
    EXPECT_EQ(Lines(h.Printed())[11], RefLine("00001", std::string(16, 'o')));
}

TEST_F(UselistTest, TheListDeviceOfTheSettings) {
    // The fifth line names the list device, and its colon is not part of the name the output is
    // found under.
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB", "PUMP.MNE", "PUMP.INX", "LPT2:"});
    Environment(1, 0, 0, 0);
    Xds({});
    Xrg({});
    RunAnswering("PUMP", 1);
    EXPECT_EQ(h.Printed("LPT1"), "");
    EXPECT_EQ(Lines(h.Printed("LPT2"))[11], RefLine("00001", "o"));
}

TEST_F(UselistTest, WhatCannotBeListedIsSaidAndNothingIsPrinted) {
    struct Case {
        const char *what;
        std::vector<std::string> environment; // none: no file
        std::string typed;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"no environment", {}, "PUMP", {"PUMP.evn: file not found"}},
        {"lines missing and not numbers",
         {" 1 ", " 16 ", "many"},
         "PUMP",
         {"PUMP.evn line 3: not a number", "PUMP.evn line 4: missing", "PUMP.evn line 5: missing"}},
        {"sizes too large",
         {" 1 ", " 8193 ", " 8192 ", " 10000 ", " 9999 "},
         "PUMP",
         {"PUMP.evn: 8193 references 0xxxx is more than 8192",
          "PUMP.evn: 10000 references 3xxxx is more than 9999"}},
        {"an extension",
         {" 1 ", " 1 ", " 1 ", " 1 ", " 1 "},
         "PUMP.EVN",
         {"PUMP.EVN: give the project name without an extension"}},
        {"no name", {}, "  ", {"No project name given"}},
        {"wildcards", {}, "bad*na?e", {"bad*na?e: Invalid File Name"}},
        {"up and out", {}, "..\\PUMP", {"..\\PUMP: Outside Project Directory"}},
        {"a root", {}, "/tmp/PUMP", {"/tmp/PUMP: Outside Project Directory"}},
    };
    for (const Case &c : cases) {
        // A new harness per case keeps files, screen rows and keys of one case out of the next.
        plat::test::Harness run;
        if (!c.environment.empty()) run.files.WriteLines("PUMP.EVN", c.environment);
        // The second Enter answers the pause after the messages.
        run.keys.Type(c.typed, K::Enter, K::Enter);
        const auto r = run.Run(RunUselist, plat::test::Ends::Returned());
        EXPECT_EQ(r.ending, Ending::Returned) << c.what;
        EXPECT_EQ(run.keys.Pending(), 0u) << c.what;
        // The device must not even be opened, so a refused project sends nothing to the printer.
        EXPECT_EQ(run.lists.opens, 0) << c.what;
        // Messages start at row 2 and follow each other without gaps. So 8192 inputs, between the
        // two sizes reported as too large, draws no message.
        for (std::size_t k = 0; k < c.said.size(); ++k)
            EXPECT_EQ(
                run.screen.Text(2 + static_cast<int>(k), 1, static_cast<int>(c.said[k].size())),
                c.said[k])
                << c.what;
    }
}

TEST_F(UselistTest, APathBeforeTheNameFindsTheFilesThere) {
    std::filesystem::create_directory(h.dir + "/PLANT");
    h.files.WriteLines("PLANT/PUMP.EVN", {" 1 ", " 2 ", " 0 ", " 0 ", " 0 "});
    h.files.WriteAll("PLANT/PUMP.XDS", Records({{1, 0}}));
    h.files.WriteAll("PLANT/PUMP.XRG", {});
    // The typed path uses a backslash and small letters, and must still find PLANT/PUMP.
    RunAnswering("plant\\pump", 1);
    EXPECT_EQ(Lines(h.Printed())[11], RefLine("00001", "ox"));
}

TEST(UsedMapTest, BitsMostSignificantFirst) {
    UsedMap m(0);
    // Discretes take words 0 to 1023 and registers start at word 1024, with a minimum of 2049
    // words in all.
    EXPECT_EQ(m.Words().size(), 2049u);
    m.MarkDiscrete(16);
    m.MarkDiscrete(15);
    m.MarkRegister(1);
    EXPECT_EQ(m.Words()[1], 0x8000);
    EXPECT_EQ(m.Words()[0], 0x0001);
    EXPECT_EQ(m.Words()[1024], 0x4000);
    EXPECT_TRUE(m.Discrete(16));
    EXPECT_FALSE(m.Discrete(17));
    EXPECT_TRUE(m.Register(1));
    // Register spaces beyond the 2049 words get room; indexes past the map
    // are never marked.
    UsedMap big(21023);
    // 21023 registers at 16 to a word need 1314 words, the last one partly used.
    EXPECT_EQ(big.Words().size(), 1024u + 1314u);
    big.MarkRegister(21022);
    EXPECT_TRUE(big.Register(21022));
    big.MarkRegister(1 << 20);
    // 16384 is 1024 * 16, the first index past the discretes. Its bit would fall on register 0,
    // which the last check shows is still unmarked.
    big.MarkDiscrete(16384);
    EXPECT_FALSE(big.Register(1 << 20));
    EXPECT_FALSE(big.Discrete(16384));
    EXPECT_FALSE(big.Register(0));
}

} // namespace
} // namespace uselist
