/*
 * Checks the text form of a mnemonic file: ExportLines turns an Image into lines, and ImportLines
 * applies such lines to an Image and reports what it skipped. The two must be inverse, so exported
 * lines read into a blank image of the same counts give the same bytes. An import works line by
 * line: a bad line is listed with its number and reason, changes nothing, and does not stop the
 * lines after it.
 */
#include "mnemonic/mnemonic_text.h"

#include <gtest/gtest.h>

namespace mnemonic {
namespace {

std::string Pad(std::string s, std::size_t n) {
    // Longer text is cut to n as well, so the expected strings must fit their fields.
    s.resize(n, ' ');
    return s;
}

TEST(MnemonicExport, ReferenceAndNetworkLines) {
    Image file({20, 0, 2, 0, 3});
    Record &coil = *file.Find({Section::Coils, 17});
    coil.SetName("VALVE");
    coil.SetComment("MAIN");
    file.Find({Section::InputRegisters, 2})->SetComment("only a comment");
    file.At(*NetworkLineRecord(file.Counts(), 2, 3)).SetLine("START of the main sequence");
    // Blank entries are left out: only coil 17 of 20 appears, and networks 1 and 3 are missing. A
    // network with one used line is written with all five. A blank name keeps its five columns, so
    // that the comment begins at the same place.
    const std::vector<std::string> want = {
        "00017 VALVE " + Pad("MAIN", 48),
        "30002       " + Pad("only a comment", 48),
        "N0002:1 " + std::string(53, ' '),
        "N0002:2 " + std::string(53, ' '),
        "N0002:3 " + Pad("START of the main sequence", 53),
        "N0002:4 " + std::string(53, ' '),
        "N0002:5 " + std::string(53, ' '),
    };
    EXPECT_EQ(ExportLines(file), want);
}

TEST(MnemonicImport, SetsMnemonicAndComment) {
    Image file({2, 0, 4, 0, 2});
    const ImportResult r =
        ImportLines(file, {"30002 LEVEL tank", "N0002:4 PUMPS on line 4\r", "", "; a note"});
    // The carriage return of a CR LF line end must not become part of the text. Empty lines and
    // lines that begin with a semicolon count neither as applied nor as skipped.
    EXPECT_EQ(r.applied, 2);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(file.Find({Section::InputRegisters, 2})->Name(), "LEVEL");
    EXPECT_EQ(file.Find({Section::InputRegisters, 2})->Comment(), Pad("tank", 48));
    EXPECT_EQ(file.At(*NetworkLineRecord(file.Counts(), 2, 4)).Line(), Pad("PUMPS on line 4", 53));
}

TEST(MnemonicImport, ExportThenImportGivesTheSameFile) {
    Image file({30, 12, 5, 40, 4});
    file.Find({Section::Coils, 1})->SetName("PUMP1");
    // A full comment without a name, a name with bytes above 0x7F and a network line of all 53
    // characters are the limits that text has to carry unchanged.
    file.Find({Section::Coils, 30})->SetComment(std::string(48, '#'));
    file.Find({Section::Inputs, 12})->SetName("LS\x80\x9a ");
    file.Find({Section::HoldingRegisters, 40})->SetName("SP");
    file.Find({Section::HoldingRegisters, 40})->SetComment("set point, degrees");
    file.At(*NetworkLineRecord(file.Counts(), 4, 5)).SetLine(std::string(53, 'z'));
    file.At(*NetworkLineRecord(file.Counts(), 1, 1)).SetLine("first");

    Image copy(file.Counts());
    const ImportResult r = ImportLines(copy, ExportLines(file));
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(copy.ToBytes(), file.ToBytes());
    // Importing into the file itself changes nothing either.
    EXPECT_TRUE(ImportLines(file, ExportLines(file)).skipped.empty());
    // The names just imported were already in the file, each at its own reference, so the search
    // for duplicates must pass over the entry being set.
    EXPECT_EQ(copy.ToBytes(), file.ToBytes());
}

TEST(MnemonicImport, BadLinesAreReportedAndLeaveTheFileAlone) {
    Image file({10, 0, 0, 5, 1});
    file.Find({Section::Coils, 1})->SetName("PUMP1");
    file.Find({Section::Coils, 2})->SetComment("keep me");
    file.Find({Section::HoldingRegisters, 4})->SetName("OLD");
    file.Find({Section::HoldingRegisters, 4})->SetComment("old comment");
    const std::string header(file.At(1).Line());

    const std::vector<std::string> lines = {
        "00000 ZERO  number 0 would hit the header",                 // 1
        "00011 OVER  past the section",                              // 2
        "20001 TWO   no such type",                                  // 3
        "00002 TOOLONG name",                                        // 4
        "40004",                                                     // 5 padded: blanks both
        "00003 pump1 duplicate of coil 1",                           // 6
        "00002 " + std::string(5, 'M') + " " + std::string(49, 'c'), // 7 comment too long
        "4001 SHORT four digits",                                    // 8
        "N0002:1 no network 2",                                      // 9
        "N0001:6 line 6",                                            // 10
        "N0001",                                                     // 11
        "40005 LAST  fine\r",                                        // 12
        "40005 AGAIN second line for 40005",                         // 13
        "00004 LAST  duplicate of 40005",                            // 14
        "00001 PUMP2 renames coil 1",                                // 15
        "00003 PUMP1 now free",                                      // 16
    };
    const ImportResult r = ImportLines(file, lines);
    std::vector<int> skipped;
    for (const ImportProblem &p : r.skipped)
        skipped.push_back(p.line);
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14}));
    EXPECT_EQ(r.applied, 4);
    EXPECT_EQ(r.skipped[0].reason, "Illegal Reference Number");
    EXPECT_EQ(r.skipped[3].reason, "Mnemonic Too Long");
    EXPECT_EQ(r.skipped[4].reason, "Duplicate Mnemonic");
    EXPECT_EQ(r.skipped[5].reason, "Comment Too Long");
    EXPECT_EQ(r.skipped[9].reason, "Missing Fields");
    EXPECT_TRUE(file.Find({Section::HoldingRegisters, 4})->IsBlank());

    // Coil n is record 1 + n, so an unchecked 00000 would have overwritten record 1.
    EXPECT_EQ(std::string(file.At(1).Line()), header);
    EXPECT_EQ(file.Find({Section::Coils, 1})->Name(), "PUMP2");
    EXPECT_EQ(file.Find({Section::Coils, 2})->Comment(), Pad("keep me", 48));
    EXPECT_EQ(file.Find({Section::Coils, 3})->Name(), "PUMP1");
    EXPECT_EQ(file.Find({Section::HoldingRegisters, 5})->Name(), "LAST ");
    EXPECT_TRUE(file.Find({Section::Coils, 4})->IsBlank());
    EXPECT_EQ(file.Records(), 1 + 10 + 5 + 5);
}

} // namespace
} // namespace mnemonic
