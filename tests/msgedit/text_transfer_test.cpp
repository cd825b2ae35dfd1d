/*
 * Checks the conversion between a message file and its text lines in both directions. Export turns
 * each message into a number line and a text line; import reads such pairs back, skips faulty ones
 * and reports them by line, and the last test chains the two.
 */
#include "msgedit/text_transfer.h"

#include <gtest/gtest.h>

namespace msgedit {
namespace {

using message::Bytes;
using message::ToBytes;
using message::Words;

TEST(MessageExport, NumbersAndTextsInFileOrder) {
    // The first header gives 5 words and the second 4, so the next header is looked for at word
    // 10; the zero there ends the export without a bad record.
    const Bytes file = ToBytes(Words{0x8005, 3, 0, 0x0201, 0x4100, 0x8004, 12, 1, 0x1000, 0, 0});
    const ExportResult r = ExportMessages(file);
    EXPECT_EQ(r.lines, (std::vector<std::string>{" 3 ", "'A',", " 12 ", "A,"}));
    EXPECT_EQ(r.badRecord, 0);
    // A record that starts no message ends the export there, and says where.
    const ExportResult bad = ExportMessages(ToBytes(Words{0x8003, 3, 0, 0x0300, 0x8003, 4, 0}));
    EXPECT_EQ(bad.lines.size(), 2u);
    // Words are counted from 1: the first message fills words 1 to 3, so 0x0300 is word 4.
    EXPECT_EQ(bad.badRecord, 4);
    EXPECT_EQ(ExportMessages(ToBytes(Words{0x8009, 3, 0})).badRecord, 1);
}

TEST(MessageImport, PairsTranslatedOneAfterAnother) {
    const ImportResult r = ImportMessages({" 3 ", "'A',", "12", "A,"});
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.messages, 2);
    EXPECT_EQ(r.file, ToBytes(Words{0x8005, 3, 0, 0x0201, 0x4100, 0x8004, 12, 1, 0x1000}));
}

TEST(MessageImport, FaultyPairsAreReportedAndSkipped) {
    const std::vector<std::string> lines = {
        "5",     "X,",                        // imported
        "x",     "X,",                        // not a number
        "0",     "X,",                        // below 1
        "65536", "X,",                        // above 65535
        "5",     "X,",                        // not ascending
        "6",     std::string(1200, 'X'),      // too long
        "7",     "[0d],",                     // does not translate
        "8",     std::string(1199, ' ') + "", // the longest text: imported (empty)
        "9",                                  // no text line
    };
    const ImportResult r = ImportMessages(lines);
    EXPECT_EQ(r.messages, 2);
    EXPECT_EQ(r.file, ToBytes(Words{0x8004, 5, 0, 0x0300, 0x8003, 8, 0}));
    std::vector<int> at;
    for (const auto &p : r.problems)
        at.push_back(p.line);
    EXPECT_EQ(at, (std::vector<int>{3, 5, 7, 9, 11, 13, 17}));
    EXPECT_EQ(r.problems[5].reason, "MESSAGE 7 ERROR AT  1   NOT VALID HEX");
}

TEST(MessageTextFile, ExportThenImportGivesTheSameBytes) {
    const Bytes file = ToBytes(Words{0x8009, 1, 2, 0x0203, 0x4142, 0x4300, 0x0B02, 0x0602, 0x0300,
                                     0x8006, 2, 6, 0x0403, 0x0C00, 0x0500});
    const ExportResult e = ExportMessages(file);
    const ImportResult i = ImportMessages(e.lines);
    EXPECT_EQ(i.file, file);
    EXPECT_EQ(ExportMessages(i.file).lines, e.lines);
}

} // namespace
} // namespace msgedit
