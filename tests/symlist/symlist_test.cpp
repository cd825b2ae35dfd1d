/*
 * Runs the mnemonic listing program headless and checks the screen it leaves at its pauses. A test
 * builds a file, queues keys and checks in turn, and then starts the program, which works through
 * the queue. A listing goes from the name prompt to the counts, the maps of coils, inputs, input
 * registers and holding registers, the network map and the network comments. Each pause takes one
 * Enter, so the number of Enters in a script must match the pages exactly. Most tests end by
 * checking that no key was left over.
 */
#include "symlist/symlist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mnemonic/mnemonic_io.h"
#include "platform/test/harness.h"

namespace symlist {
namespace {

namespace K = plat::keys;
using mnemonic::Header;
using mnemonic::Image;
using mnemonic::Section;
using plat::test::Ending;

constexpr const char *kPrompt = "enter cr to cont? ";
const std::string kRulerTens = "                1        2          3         4         5";
// The digits start at column 8 because a map row begins with a five-character reference and two
// spaces.
const std::string kRulerUnits = "       12345678901234567890123456789012345678901234567890";

class SymlistTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    // A mnemonic file with a mnemonic on each of the given entries (for
    // networks on their first comment line).
    Image File(const Header &counts, std::vector<mnemonic::Reference> named) {
        Image image(counts);
        for (const auto &r : named) {
            // The result is used unchecked, so the references passed in must lie within the
            // counts.
            const long record = *mnemonic::RecordOf(counts, r);
            // Only the last digit is added, which keeps the name to five characters: entry 51
            // becomes PUMP1 with the comment c51. Entries 1 and 51 thus share a name, and the
            // comment tells them apart.
            image.At(record).SetName("PUMP" + std::to_string(r.number % 10));
            image.At(record).SetComment("c" + std::to_string(r.number));
        }
        return image;
    }
    void Save(const Image &image, std::string_view name = "PUMP.MNE") {
        mnemonic::SaveMnemonicFile(h.files, name, image);
    }

    std::string Row(int row, int n = 80) { return h.screen.Text(row, 1, n); }
    // A row's text without its trailing spaces.
    std::string Trimmed(int row) {
        std::string s = Row(row);
        // In a row of spaces nothing is found, npos + 1 wraps to 0, and the whole string is
        // erased.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    void ExpectRulers() {
        EXPECT_EQ(Trimmed(1), kRulerTens);
        EXPECT_EQ(Trimmed(2), kRulerUnits);
    }
    void ExpectPromptAt(int row) {
        EXPECT_EQ(Row(row, 18), kPrompt);
        // The cursor must wait on the prompt's own row.
        EXPECT_EQ(h.screen.CursorRow(), row);
    }
    void ExpectEndedQuietly(const plat::test::RunResult &r) {
        EXPECT_EQ(r.ending, Ending::Returned);
        // A key left over would mean that the program paused less often than the script expects.
        EXPECT_EQ(h.keys.Pending(), 0u);
    }
};

TEST_F(SymlistTest, CountsThenOneMapPerSectionAndTheNetworkList) {
    // 64 coils of which only 00003 carries a mnemonic.
    Save(File({64, 0, 0, 0, 0}, {{Section::Coils, 3}}));
    h.keys.Type("pump", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(6, 7, 42),
                      "File:      " + std::string("pump.mne") + std::string(23, ' '));
            EXPECT_EQ(h.screen.Text(8, 7, 13), "0xxxx's:  64 ");
            EXPECT_EQ(h.screen.Text(9, 7, 13), "1xxxx's:  0  ");
            EXPECT_EQ(h.screen.Text(10, 7, 12), "3xxxx's:  0 ");
            EXPECT_EQ(h.screen.Text(11, 7, 12), "4xxxx's:  0 ");
            EXPECT_EQ(h.screen.Text(13, 7, 12), "Networks: 0 ");
            ExpectPromptAt(15);
        })
        .Type(K::Enter)
        .Then([&] {
            ExpectRulers();
            // A row shows 50 entries: two unused, the x of 00003 and 47 more. The other 14 of the
            // 64 coils follow in the next row.
            EXPECT_EQ(Trimmed(3), "00001  oox" + std::string(47, 'o'));
            EXPECT_EQ(Trimmed(4), "00051  " + std::string(14, 'o'));
            ExpectPromptAt(5);
        });
    // Inputs, both register sections and the network map have no entries:
    // rulers and the prompt.
    for (int empty = 0; empty < 4; ++empty)
        h.keys.Type(K::Enter).Then([&] {
            ExpectRulers();
            ExpectPromptAt(3);
        });
    // The network comment list of no networks asks once more.
    h.keys.Type(K::Enter).Then([&] { ExpectPromptAt(4); }).Type(K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

TEST_F(SymlistTest, APauseBeforeEntry501) {
    Save(File({0, 501, 0, 0, 0}, {{Section::Inputs, 500}, {Section::Inputs, 501}}));
    // These Enters give the name and leave the counts, which brings up the map of no coils.
    h.keys.Type("PUMP", K::Enter, K::Enter)
        .Then([&] {}) // the empty coil map
        .Type(K::Enter)
        .Then([&] {
            ExpectRulers();
            EXPECT_EQ(Trimmed(3), "10001  " + std::string(50, 'o'));
            // Ten rows of 50 fill rows 3 to 12, so entry 500 is the last mark of row 12. The pause
            // comes before entry 501, which follows below the prompt without new rulers.
            EXPECT_EQ(Trimmed(12), "10451  " + std::string(49, 'o') + "x");
            ExpectPromptAt(13);
        })
        .Type(K::Enter)
        .Then([&] {
            EXPECT_EQ(Trimmed(14), "10501  x");
            ExpectPromptAt(15);
        })
        .Type(K::Enter, K::Enter, K::Enter, K::Enter, K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

TEST_F(SymlistTest, NetworkMapAndCommentListWithAFormFeedEvery50) {
    Image file = File({0, 0, 0, 0, 51}, {{Section::Networks, 1}, {Section::Networks, 51}});
    // A comment on the second line of network 2 does not count.
    file.At(*mnemonic::NetworkLineRecord(file.Counts(), 2, 2)).SetComment("second line");
    Save(file);
    // After the name, five Enters pass the counts and the four empty section maps.
    h.keys.Type("PUMP", K::Enter, K::Enter, K::Enter, K::Enter, K::Enter, K::Enter)
        .Then([&] {
            ExpectRulers();
            // Network 2 is marked unused although its second line has a comment: the map looks at
            // the first line only.
            EXPECT_EQ(Trimmed(3), "N0001  x" + std::string(49, 'o'));
            EXPECT_EQ(Trimmed(4), "N0051  x");
            ExpectPromptAt(5);
        })
        .Type(K::Enter)
        .Then([&] { ExpectPromptAt(6); }) // asked again before the form feed
        .Type(K::Enter)
        .Then([&] {
            // After the form feed, 50 lines scrolled the first one away.
            EXPECT_EQ(Trimmed(1), "N0027");
            EXPECT_EQ(Trimmed(24), "N0050");
            ExpectPromptAt(25);
        })
        .Type(K::Enter)
        .Then([&] {
            EXPECT_EQ(Trimmed(1), "N0051  PUMP1c51");
            EXPECT_EQ(Row(1, 60), "N0051  PUMP1c51" + std::string(45, ' '));
            ExpectPromptAt(2);
            EXPECT_EQ(Trimmed(3), "");
        })
        .Type(K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

TEST_F(SymlistTest, TheFirstCommentLineOfANetworkIsListedWhole) {
    Image file(Header{0, 0, 0, 0, 2});
    mnemonic::Record &line = file.At(*mnemonic::NetworkLineRecord(file.Counts(), 2, 1));
    // Control bytes are shown as their glyphs: no form feed, no line end.
    line.SetLine("START\f\n" + std::string(45, '-') + "|");
    Save(file);
    h.keys.Type("PUMP");
    // One Enter for the name, one for the counts, four for the section maps, one for the network
    // map and one for the question before the list.
    for (int k = 0; k < 8; ++k)
        h.keys.Type(K::Enter);
    h.keys.Then([&] {
        EXPECT_EQ(Trimmed(1), "N0001");
        EXPECT_EQ(Trimmed(2), "N0002  START\f\n" + std::string(45, '-') + "|");
        ExpectPromptAt(3);
    });
    h.keys.Type(K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

// Faults of the file or of the answer: one clear line each.
TEST_F(SymlistTest, BadFilesAndNamesAreSaid) {
    struct Case {
        const char *what;
        std::string bytes; // the file PUMP.MNE; empty: none
        std::string typed;
        std::string said;     // the first line below the prompts
        bool listing = false; // the maps follow
    };
    // The header counts 100 coils, but only it and the first 10 coil records are kept: 11 of 101.
    const std::string cut = Image(Header{100, 0, 0, 0, 0}).ToBytes().substr(0, 53 * 11);
    mnemonic::Record letters;
    letters.SetComment("  1x ");
    const mnemonic::Record huge = mnemonic::EncodeHeader(Header{12000, 0, 0, 0, 0});
    const Case cases[] = {
        {"missing", "", "PUMP", "PUMP.mne: file not found"},
        {"an extension", cut, "PUMP.MNE", "PUMP.MNE: give the name without an extension"},
        {"no name", cut, " ", "No file name given"},
        {"wildcards", cut, "bad*na?e", "bad*na?e: Invalid File Name"},
        {"up and out", cut, "..\\PUMP", "..\\PUMP: Outside Project Directory"},
        {"a root", cut, "/tmp/PUMP", "/tmp/PUMP: Outside Project Directory"},
        {"no header", std::string(20, ' '), "PUMP", "PUMP.mne: no header record"},
        {"short", cut, "PUMP",
         "The file holds 11 of the 101 records its header counts; the missing ones", true},
        {"letters", std::string(letters.Line()), "PUMP",
         "The header's 0xxxx's count is not a number: it reads 0", true},
        {"huge", std::string(huge.Line()), "PUMP",
         "0xxxx's: 12000 is more than 9999; the map shows the first 9999", true},
    };
    for (const Case &c : cases) {
        // A harness for each case keeps the file and screen of one from reaching the next.
        plat::test::Harness run;
        if (!c.bytes.empty())
            run.files.WriteAll(
                "PUMP.MNE",
                std::span(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()));
        run.keys.Type(c.typed, K::Enter).Then([&] {
            // A refused name or file is reported directly below the name prompt; a fault that
            // still allows a listing is reported below the counts, in row 15.
            const int row = c.listing ? 15 : 2;
            EXPECT_EQ(run.screen.Text(row, 1, static_cast<int>(c.said.size())), c.said) << c.what;
        });
        // Enough answers for the pauses of every map; that run may end first.
        for (int k = 0; k < (c.listing ? 60 : 1); ++k)
            run.keys.Type(K::Enter);
        // The pauses differ from case to case, from a few for short maps to many for 9999 entries,
        // so a listing may end before it has used the 60 Enters.
        run.Run(RunSymlist,
                c.listing ? plat::test::Ends::Returned().EarlyEnd() : plat::test::Ends::Returned());
    }
}

TEST_F(SymlistTest, AShortFileCountsItsMissingRecordsAsUnused) {
    Image full = File({100, 0, 0, 0, 0}, {{Section::Coils, 10}, {Section::Coils, 60}});
    // The 31 records are the header and 30 coils, so the name on coil 10 survives and the one on
    // coil 60 is cut off.
    const std::string bytes = full.ToBytes().substr(0, 53 * 31); // coils 1-30
    h.files.WriteAll("PUMP.MNE",
                     std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    h.keys.Type("PUMP", K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(Trimmed(3), "00001  " + std::string(9, 'o') + "x" + std::string(40, 'o'));
        // Coil 60 would be the tenth mark of this row; without its record it shows as unused, and
        // the row keeps its full 50 marks.
        EXPECT_EQ(Trimmed(4), "00051  " + std::string(50, 'o'));
    });
    for (int k = 0; k < 6; ++k)
        h.keys.Type(K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

TEST_F(SymlistTest, APathBeforeTheName) {
    // The directory has to exist before Save can put a file into it.
    std::filesystem::create_directory(h.dir + "/PLANT");
    Save(File({1, 0, 0, 0, 0}, {{Section::Coils, 1}}), "PLANT/PUMP.MNE");
    // The typed path is in lower case with a backslash, yet it finds PLANT/PUMP.MNE; the screen
    // shows it as typed, with the extension added.
    h.keys.Type("plant\\pump", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(6, 18, 14), "plant\\pump.mne"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(Trimmed(3), "00001  x"); });
    // Six pauses remain: the four section maps, the network map and the comment list.
    for (int k = 0; k < 6; ++k)
        h.keys.Type(K::Enter);
    ExpectEndedQuietly(h.Run(RunSymlist, plat::test::Ends::Returned()));
}

} // namespace
} // namespace symlist
