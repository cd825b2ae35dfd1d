/*
 * Checks the text form of stored values in both directions, first one line at a time and then
 * through whole files. Exported lines are read back by the import and must leave the state file
 * byte for byte the same. Lines the import cannot use are counted and passed over, and the lines
 * after them are still taken.
 */
#include "tabed/text_transfer.h"

#include <gtest/gtest.h>

#include "platform/test/harness.h"
#include "state/state_file.h"
#include "tabed/state_table.h"

namespace tabed {
namespace {

// The label is the kind digit and a four-digit number. Registers print as signed, 40000 becoming
// 40000 - 65536 = -25536, after three spaces and one place for the sign; the number itself is not
// padded, so 7 gives a shorter line.
TEST(ExportLine, DiscretesShowStateAndFlagRegistersASignedNumber) {
    EXPECT_EQ(ExportLine(0, 2, kStateBit | kDisableBit), "00002, 11");
    EXPECT_EQ(ExportLine(1, 1, kDisableBit), "10001, 01");
    EXPECT_EQ(ExportLine(4, 1, 40000), "40001,   -25536 ");
    EXPECT_EQ(ExportLine(3, 12, 7), "30012,    7 ");
    EXPECT_EQ(ExportLine(6, 0, 32767), "60000,    32767 ");
}

TEST(ImportLine, BadLinesAreSkipped) {
    ValueSpace space;
    // Sizes are in the order of kinds 0, 1, 3 and 4, so 10032 and 40008 are the last valid
    // references and 00033 and 40009 the first beyond.
    space.sizes = {32, 32, 4, 8};
    struct Case {
        std::string line;
        std::optional<uint16_t> value; // nullopt: skipped
    };
    const Case cases[] = {
        {"00002, 11", 3},
        {"  00002 ,10  ", 1},
        {"10032,01", 2},
        {"40001,   -25536 ", 40000},
        {"40008,65535", 65535},
        {"30001, +12", 12},
        {"60005, 9", 9},
        {"40001 -25536", std::nullopt}, // no comma
        {"4000A, 1", std::nullopt},     // letters
        {"40001, 1x", std::nullopt},
        {"00001, ON", std::nullopt},
        {"20001, 1", std::nullopt}, // kinds 2, 5, 7-9
        {"50001, 1", std::nullopt},
        {"70001, 1", std::nullopt},
        {"90001, 1", std::nullopt},
        {"4001, 1", std::nullopt},  // four digits
        {"40009, 1", std::nullopt}, // beyond the table
        {"00033, 1", std::nullopt},
        {"40001, 65536", std::nullopt}, // outside -32768..65535
        {"40001, -32769", std::nullopt},
        {"40001,", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto item = ParseImportLine(c.line, space);
        // ASSERT ends the test on a mismatch, so *c.value below is not read from an empty
        // optional.
        ASSERT_EQ(item.has_value(), c.value.has_value()) << c.line;
        if (item) {
            EXPECT_EQ(item->value, *c.value) << c.line;
        }
    }
}

TEST(TextTransfer, ExportThenImportChangesNothing) {
    plat::test::Harness h;
    ValueSpace space;
    space.sizes = {32, 16, 0, 4};
    h.files.WriteAll("T.STA", state::EncodeStateFile(state::StateFile::Empty(space.sizes)));
    ValueFiles values(h.files, "T.STA", "T.EXT", space);
    values.Write(0, 2, kStateBit | kDisableBit);
    values.Write(4, 1, 40000);
    values.Write(4, 4, 123);

    EXPECT_EQ(ExportText(h.files, "T.RTX", values, 0, 1, 3), 3);
    EXPECT_EQ(h.files.ReadLines("T.RTX"),
              (std::vector<std::string>{"00001, 00", "00002, 11", "00003, 00"}));
    EXPECT_EQ(ExportText(h.files, "R.RTX", values, 4, 1, 4), 4);
    EXPECT_EQ(h.files.ReadLines("R.RTX")[0], "40001,   -25536 ");

    // Taken after the exports and compared as raw bytes, so a change to a neighbouring value would
    // show too.
    const auto before = h.files.ReadAll("T.STA");
    EXPECT_EQ(ImportText(h.files, "T.RTX", values, space).taken, 3);
    EXPECT_EQ(ImportText(h.files, "R.RTX", values, space).taken, 4);
    EXPECT_EQ(h.files.ReadAll("T.STA"), before);

    // CR LF and LF lines mixed, and bad lines among them.
    const std::string text = "00003, 10\r\nnonsense\n\r\n40002, -1\r\n20001, 1\n";
    // Written as bytes to keep the mixed line ends exactly as given.
    h.files.WriteAll("M.RTX", std::vector<uint8_t>(text.begin(), text.end()));
    const ImportCount n = ImportText(h.files, "M.RTX", values, space);
    // The empty line counts as neither taken nor skipped; "nonsense" and the kind 2 line are the
    // two skipped.
    EXPECT_EQ(n.taken, 2);
    EXPECT_EQ(n.skipped, 2);
    EXPECT_EQ(values.Read(0, 3), kStateBit);
    EXPECT_EQ(values.Read(4, 2), 0xFFFF);
}

} // namespace
} // namespace tabed
