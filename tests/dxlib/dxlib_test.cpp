/*
 * Drives the whole library program through scripted keys and checks both the screen and the
 * library file it leaves behind. Tests put word files into a harness, queue answers with Type and
 * screen checks with Then, and call Run last, which plays the queue in order. Then callbacks
 * therefore see the screen as it stands after the keys queued before them. Files are compared as
 * whole word vectors, so a lost, shifted or altered block shows. Tests that loop over cases build
 * a harness per case, so that no files or keys carry over.
 */
#include "dxlib/dxlib.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/dx.h"
#include "platform/test/harness.h"
#include "platform/text.h"

namespace dxlib {
namespace {

namespace K = plat::keys;
using plat::test::Ending;
using Words = std::vector<uint16_t>;

// A block of one node with a body that tells it apart.
Words Block(const std::string &name, int opCode, std::initializer_list<uint16_t> body) {
    // The 10 and the single node {4, 0} are the same for all blocks built here; only name, op code
    // and body differ.
    return config::EncodeLoadableBlock({name, opCode, 10, {{4, 0}}, body});
}
// Puts the parts back to back and adds no end mark; a test that wants one passes Words{0} as the
// last part.
Words Join(std::initializer_list<Words> parts) {
    Words w;
    for (const Words &p : parts)
        w.insert(w.end(), p.begin(), p.end());
    return w;
}

// The bodies hold two, one, three and two words, so taking out or replacing a block can shift
// those behind it. MOVE is in no library at the start of a test: finding it there proves an
// addition.
const Words kFifo = Block("FIFO", 0x3F, {0x7A01, 0x3C20});
const Words kLifo = Block("LIFO", 0x5F, {0x7A02});
const Words kScal = Block("SCAL", 0xDE, {0x7A03, 0x3C22, 0x1D33});
const Words kMove = Block("MOVE", 0x9F, {0x1111, 0x2222});

// A configuration: the fixed table with the model code and the function
// count, the loadable blocks, their end mark, then a traffic cop.
Words Config(int model, int functions, std::initializer_list<Words> blocks) {
    // The table is 176 words long, so the first loadable block starts at word 176.
    Words w(176, 0);
    w[48] = static_cast<uint16_t>(model);
    w[98] = static_cast<uint16_t>(functions);
    for (const Words &b : blocks)
        w.insert(w.end(), b.begin(), b.end());
    w.push_back(0);
    // Taken after the end mark and before the traffic cop, so word 89 is the index of the cop's
    // first word: 177 without blocks, 177 + n with n words of blocks.
    w[89] = static_cast<uint16_t>(w.size());
    w.insert(w.end(), 8, 0x8000);
    return w;
}

class DxlibTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so files, screen and key queue start fresh.
    plat::test::Harness h;

    void Write(std::string_view name, const Words &words) {
        h.files.WriteAll(name, config::BytesFromWords(words));
    }
    // Goes to the file and not to the screen, so inside Then it also tells whether something has
    // been written yet.
    Words Read(std::string_view name) { return config::ReadWordFile(h.files, name); }
    std::string Text(int row, int col, int n) { return h.screen.Text(row, col, n); }

    // The two names, then the answers; choice 1 at the end.  Asserts that
    // the program ended by itself with every key used.
    template <class... Keys> void Run(const char *library, const char *config, Keys... keys) {
        // All keys are queued before h.Run starts. The comma fold below adds the answers from left
        // to right, each with its own Enter.
        h.keys.Type(library, K::Enter, config, K::Enter);
        (h.keys.Type(keys, K::Enter), ...);
        h.keys.Type("1", K::Enter);
        const auto r = h.Run(RunDxlib, plat::test::Ends::Returned());
        EXPECT_EQ(r.ending, Ending::Returned);
        // A key left over means that the dialogue asked for fewer answers than expected, even if
        // the file came out right.
        EXPECT_EQ(h.keys.Pending(), 0u);
    }
};

TEST_F(DxlibTest, DialogueAndBothMaps) {
    Write("DXK16", Join({kFifo, kLifo, kScal}));
    Write("PUMP.CFG", Config(0x0911, 21, {kMove}));
    // Small letters find DXK16 and PUMP.CFG, and the headings repeat the names as typed. The keys
    // at the end are 7, which is no choice, then both views and 1 to quit.
    h.keys.Type("dxk16", K::Enter)
        .Then([&] {
            EXPECT_EQ(Text(1, 1, 29), "LOADABLE DX LIBRARY FUNCTIONS");
            EXPECT_EQ(Text(2, 1, 41), "SELECT THE LIBRARY FILE TO CHANGE OR VIEW");
            EXPECT_EQ(Text(3, 1, 46), "ENTER FILE NAME TYP.. DXK16  OR DXK12? dxk16  ");
            EXPECT_EQ(Text(4, 1, 59),
                      "ENTER THE NAME OF THE CONFIG FILE WITH NEW FUNCTIONS TO ADD");
            EXPECT_EQ(Text(5, 1, 27), "ENTER FILE NAME XXXXX.CFG? ");
        })
        .Type("pump.cfg", K::Enter)
        .Then([&] {
            EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));
            EXPECT_EQ(Text(3, 25, 35), "pump.cfg   functions in config file");
            // A place takes nine columns and a row holds eight of them: 1 to 8 are on row 5, 9 to
            // 15 on row 6, where 7 * 9 gives the 63 columns compared.
            EXPECT_EQ(Text(5, 1, 20), "1-MOVE   2-       3-");
            EXPECT_EQ(Text(6, 1, 63),
                      "9-       10-      11-      12-      13-      14-      15-      ");
            // Rows 7 and 15 carry the notes on the two files; blank means that there is nothing to
            // report.
            EXPECT_EQ(Text(7, 1, 10), "          ");
            EXPECT_EQ(Text(9, 25, 33), "dxk16   functions in library file");
            EXPECT_EQ(Text(10, 1, 30), "1-FIFO   2-LIFO   3-SCAL   4- ");
            // Place 40 is the eighth on the fifth library row: row 10 + 39 / 8 = 14, column 1 + 9
            // * (39 % 8) = 64.
            EXPECT_EQ(Text(14, 64, 7), "40-    ");
            EXPECT_EQ(Text(15, 1, 10), "          ");
            EXPECT_EQ(Text(20, 1, 48), "1- QUIT  2- VIEW CONFIG MAP  3- VIEW LIBRARY MAP");
            EXPECT_EQ(Text(21, 1, 43), "4- DELETE FUNCTION FROM LIBRARY  THEN REMAP");
            EXPECT_EQ(Text(22, 1, 55), "5- ADD FUNCTION TO LIBRARY  THEN REMAP  6- select files");
            EXPECT_EQ(Text(23, 1, 14), "enter choice? ");
        })
        .Type("7", K::Enter, "3", K::Enter, "2", K::Enter, "1", K::Enter);
    const auto r = h.Run(RunDxlib, plat::test::Ends::Returned());
    EXPECT_EQ(r.ending, Ending::Returned);
    EXPECT_EQ(h.keys.Pending(), 0u);
    EXPECT_EQ(Read("DXK16"), Join({kFifo, kLifo, kScal})); // viewing changes nothing
}

// Place 2 is marked, 0 ends the marking and the last 2 has the library written. NONE.CFG does not
// exist, which does not stop the dialogue.
TEST_F(DxlibTest, DeletingPlaceTwoLeavesTheOthersBackToBack) {
    Write("DXK16", Join({kFifo, kLifo, kScal}));
    Run("DXK16", "NONE.CFG", "4", "2", "0", "2");
    EXPECT_EQ(Read("DXK16"), Join({kFifo, kScal}));
    EXPECT_EQ(Text(10, 1, 21), "1-FIFO   2-SCAL   3- "); // mapped again
}

// After 5 come the place in the configuration, the place in the library, 0 to end and 2 to write.
// Places 1 and 2 are taken, so MOVE replaces what is there; 4 is the first free place behind three
// blocks, so MOVE is appended.
TEST_F(DxlibTest, AnAdditionReplacesOrAppends) {
    struct Case {
        const char *place;
        Words library;
    };
    // MOVE's body is one word longer than LIFO's, so SCAL has to move up and must not be
    // overwritten.
    const Case cases[] = {{"2", Join({kFifo, kMove, kScal})},
                          {"4", Join({kFifo, kLifo, kScal, kMove})},
                          {"1", Join({kMove, kLifo, kScal})}};
    for (const Case &c : cases) {
        plat::test::Harness run;
        run.files.WriteAll("DXK16", config::BytesFromWords(Join({kFifo, kLifo, kScal})));
        run.files.WriteAll("PUMP.CFG", config::BytesFromWords(Config(0x0911, 21, {kMove})));
        run.keys.Type("DXK16", K::Enter, "PUMP.CFG", K::Enter, "5", K::Enter, "1", K::Enter,
                      c.place, K::Enter, "0", K::Enter, "2", K::Enter, "1", K::Enter);
        EXPECT_EQ(run.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned)
            << c.place;
        EXPECT_EQ(config::ReadWordFile(run.files, "DXK16"), c.library) << c.place;
    }
}

// Which configurations show their loadable blocks.
TEST(DxlibConfigMap, ModelsFunctionCountsAndShortFiles) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes; // empty: no file
        std::string places;         // row 5 from column 1
        std::string note;           // row 7
    };
    auto file = [](int model, int functions) {
        return config::BytesFromWords(Config(model, functions, {kMove}));
    };
    const std::string shown = "1-MOVE   2-    ", none = "1-       2-    ";
    std::vector<uint8_t> ten(10, 0), nine(9, 0);
    // The cases sit on both sides of each limit: 18 and 19 functions for a K12, 20 and 21 for a
    // K16, 9 and 10 bytes for the file. Ten bytes are only five words, so word 98 is still out of
    // reach and another note says so.
    const Case cases[] = {
        {"K12, 18", file(0x0044, 18), none, "P.CFG: WORD 98 HOLDS 18: NO LOADABLE FUNCTIONS"},
        {"K12, 19", file(0x0044, 19), shown, ""},
        {"K16A-Q235, 20", file(0x0911, 20), none,
         "P.CFG: WORD 98 HOLDS 20: A K16 SHOWS NO LOADABLE FUNCTIONS BELOW 21"},
        {"K16A-Q235, 21", file(0x0911, 21), shown, ""},
        {"R model, 21", file(0x0801, 21), none, "P.CFG: AN R MODEL HAS NO LOADABLE FUNCTIONS"},
        {"9 bytes", nine, none, "P.CFG IS SHORTER THAN 10 BYTES: NO FUNCTIONS"},
        {"10 bytes", ten, none, "P.CFG: TOO SHORT FOR A CONFIGURATION: NO FUNCTIONS"},
        {"missing", {}, none, "P.CFG NOT FOUND: NO FUNCTIONS"},
        {"word 98 promises more", file(0x0911, 23), shown,
         "P.CFG: WORD 98 COUNTS 23 FUNCTIONS BUT 1 LOADABLE BLOCKS ARE THERE"},
    };
    for (const Case &c : cases) {
        plat::test::Harness h;
        if (!c.bytes.empty() || std::string(c.what) == "10 bytes")
            h.files.WriteAll("P.CFG", c.bytes);
        h.keys.Type("DXK12", K::Enter, "P.CFG", K::Enter)
            .Then([&] {
                EXPECT_EQ(h.screen.Text(5, 1, static_cast<int>(c.places.size())), c.places)
                    << c.what;
                // The two blanks catch a note that runs on; for an empty note they check that the
                // row starts blank.
                EXPECT_EQ(h.screen.Text(7, 1, static_cast<int>(c.note.size()) + 2), c.note + "  ")
                    << c.what;
            })
            .Type("1", K::Enter);
        EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned) << c.what;
    }
}

// Answering 1 in place of 2 after the marking drops the marks on places 1 and 3. If they survived,
// the addition that follows, which does write, would take out FIFO and SCAL too.
TEST_F(DxlibTest, AnAbortedDeletionIsNotCarriedOutByALaterAddition) {
    const Words library = Join({kFifo, kLifo, kScal});
    Write("DXK16", library);
    Write("PUMP.CFG", Config(0x0911, 21, {kMove}));
    h.keys
        .Type("DXK16", K::Enter, "PUMP.CFG", K::Enter, "4", K::Enter, "1", K::Enter, "3", K::Enter)
        .Then([&] { EXPECT_EQ(Text(10, 1, 27), "1-       2-LIFO   3-       "); })
        .Type("0", K::Enter, "1", K::Enter)
        .Then([&] {
            // The marked places were empty on the map only; the file was never touched.
            EXPECT_EQ(Read("DXK16"), library);
            EXPECT_EQ(Text(10, 1, 27), "1-FIFO   2-LIFO   3-SCAL   ");
        })
        .Type("5", K::Enter, "1", K::Enter, "4", K::Enter, "0", K::Enter, "2", K::Enter, "1",
              K::Enter);
    EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned);
    EXPECT_EQ(Read("DXK16"), Join({library, kMove}));
}

TEST_F(DxlibTest, AnAbortedAdditionChangesNothing) {
    Write("DXK16", Join({kFifo}));
    Write("PUMP.CFG", Config(0x0911, 21, {kMove}));
    // The last 1 here abandons the addition, and Run adds another to quit. Carried out, it would
    // have put MOVE in FIFO's place.
    Run("DXK16", "PUMP.CFG", "5", "1", "1", "0", "1");
    EXPECT_EQ(Read("DXK16"), Join({kFifo}));
}

TEST_F(DxlibTest, NothingMarkedWritesNothing) {
    // A 0 as the first place ends the deletion, and later the addition, with nothing marked. NEW16
    // does not exist, so even an empty file would give a write away.
    Run("NEW16", "NONE.CFG", "4", "0", "2", "5", "0", "2");
    EXPECT_FALSE(h.files.Exists("NEW16"));
}

TEST_F(DxlibTest, SelectFilesKeepsANameAnsweredEmpty) {
    Write("DXK16", Join({kFifo}));
    Write("DXK12", Join({kLifo}));
    Write("A.CFG", Config(0x0911, 21, {kMove}));
    // After 6 the library name is asked for first, then the configuration. The second round names
    // a missing configuration, so MOVE has to vanish from the map.
    h.keys.Type("DXK16", K::Enter, "A.CFG", K::Enter, "6", K::Enter, K::Enter, K::Enter)
        .Then([&] {
            EXPECT_EQ(Text(9, 25, 5), "DXK16");
            EXPECT_EQ(Text(10, 1, 6), "1-FIFO");
            EXPECT_EQ(Text(3, 25, 5), "A.CFG");
            EXPECT_EQ(Text(5, 1, 6), "1-MOVE");
        })
        .Type("6", K::Enter, "DXK12", K::Enter, "NONE.CFG", K::Enter)
        .Then([&] {
            EXPECT_EQ(Text(9, 25, 5), "DXK12");
            EXPECT_EQ(Text(10, 1, 6), "1-LIFO");
            EXPECT_EQ(Text(5, 1, 6), "1-    ");
        })
        .Type("1", K::Enter);
    EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned);
    EXPECT_EQ(h.keys.Pending(), 0u);
}

// A library function that CFGEDIT's writer copied into a configuration goes
// back into the library word for word.
TEST_F(DxlibTest, RoundTripThroughAConfigurationOfTheEditor) {
    const Words library = Join({kFifo, kLifo, kScal, Words{0}}); // with its end mark
    Write("DXK16", library);
    config::ControllerConfig c;
    // The model comes first because c.model is handed to CatalogueLibrary below.
    config::SelectModel(c, config::kK16AQ235);
    config::SetSegments(c, 1);
    config::FunctionCatalogue cat;
    config::CatalogueLibrary(Read("DXK16"), cat, c.model);
    c.dxSlots[3] = 3; // the extended functions, as Select switches them on
    c.dxSlots[4] = 4;
    c.dxSlots[config::SlotOfOpCode(0xDE)] = 7; // SCAL, the last library place
    ASSERT_EQ(config::WriteConfiguration(h.files, "PUMP.CFG", c, cat).error, config::kAllocated);
    // 21 is the lowest count at which a K16 shows loadable functions, so SCAL can be picked as
    // configuration place 1.
    ASSERT_EQ(Read("PUMP.CFG")[98], 21);
    h.files.WriteAll("COPY", config::BytesFromWords(library));

    // An addition replaces or appends: the last function goes back where it was.
    Run("COPY", "PUMP.CFG", "4", "3", "0", "2", "5", "1", "3", "0", "2");
    // With SCAL deleted, place 3 is the first free one. The file matches only if SCAL goes back in
    // front of the end mark.
    EXPECT_EQ(Read("COPY"), library);
}

// Faults of the files and of the answers: each said in one line, the library
// never left half written.
TEST_F(DxlibTest, DamagedLibrariesAreMappedAsFarAsTheyAreSound) {
    struct Case {
        const char *what;
        Words library;
        std::string places; // row 10
        std::string note;   // row 15
    };
    // The first word of a block is its length in words, the high byte of the second its number of
    // nodes. Five words are 10 bytes, three too few.
    Words tooShort = {5, 0x0100, 0, 0, 0}; // one node needs 13 bytes
    Words fourNodes = Block("FOUR", 0x3F, {1, 2, 3, 4});
    // Sets the high byte to 4 and keeps the low byte.
    fourNodes[1] = static_cast<uint16_t>(0x0400 | (fourNodes[1] & 0xFF));
    // The map stops at the first bad block, so a sound one behind it is not shown. The first case
    // claims 40 words where 8 are left.
    const Case cases[] = {
        {"runs past", Join({kFifo, kLifo, Words{40, 0x0100, 0, 0, 0, 0, 0, 0}}),
         "1-FIFO   2-LIFO   3-    ",
         "DXK16: BLOCK AT WORD " + std::to_string(kFifo.size() + kLifo.size()) +
             " RUNS PAST THE END (40 WORDS)"},
        {"too short", Join({kFifo, tooShort, kLifo}), "1-FIFO   2-    ",
         "DXK16: BLOCK AT WORD " + std::to_string(kFifo.size()) + " IS TOO SHORT TO HOLD ITS NAME"},
        {"four nodes", Join({fourNodes, kFifo}), "1-       ", "DXK16: BLOCK AT WORD 0 HAS 4 NODES"},
    };
    for (const Case &c : cases) {
        plat::test::Harness run;
        run.files.WriteAll("DXK16", config::BytesFromWords(c.library));
        run.keys.Type("DXK16", K::Enter, "X.CFG", K::Enter)
            .Then([&] {
                EXPECT_EQ(run.screen.Text(10, 1, static_cast<int>(c.places.size())), c.places)
                    << c.what;
                EXPECT_EQ(run.screen.Text(15, 1, static_cast<int>(c.note.size()) + 2),
                          c.note + "  ")
                    << c.what;
            })
            .Type("1", K::Enter);
        EXPECT_EQ(run.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned)
            << c.what;
        // Looking at a damaged library and quitting must neither cut nor mend it.
        EXPECT_EQ(config::ReadWordFile(run.files, "DXK16"), c.library) << c.what;
    }
}

TEST_F(DxlibTest, FortyPlacesAtMost) {
    Words library;
    // One block more than there are places. Two digits keep the names at four characters; k = 39
    // gives 39 % 26 = 13, the letter N, so place 40 reads FN39.
    for (int k = 0; k < 41; ++k) {
        const std::string name = "F" + std::string(1, static_cast<char>('A' + k % 26)) +
                                 std::to_string(k / 10) + std::to_string(k % 10);
        const Words b = Block(name, 0x3F, {static_cast<uint16_t>(k)});
        library.insert(library.end(), b.begin(), b.end());
    }
    Write("DXK16", library);
    h.keys.Type("DXK16", K::Enter, "X.CFG", K::Enter)
        .Then([&] {
            EXPECT_EQ(Text(14, 64, 7), "40-FN39");
            EXPECT_EQ(Text(15, 1, 39), "DXK16: MORE THAN 40 BLOCKS: BLOCK AT WO");
        })
        .Type("1", K::Enter);
    EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned);
}

// One addition with wrong answers along the way. A sign makes -1 no number, but the blanks around
// 2 do no harm. 16 is past the 15 configuration places and 41 past the 40 library places. The
// first 0 does not end the addition, since the 3 after it still counts as a library place; the
// next 0 does. Then 9 is refused, 2 writes and 1 quits.
TEST_F(DxlibTest, BadAnswersAreSaidAndAskedAgain) {
    Write("DXK16", Join({kFifo, kLifo}));
    Write("PUMP.CFG", Config(0x0911, 22, {kMove, kScal}));
    h.keys.Type("DXK16", K::Enter, "PUMP.CFG", K::Enter, "x", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 13), "ANSWER 1 TO 6"); })
        .Type("5", K::Enter, "-1", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 16), "NOT A NUMBER: -1"); })
        .Type("16", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 26), "NO PLACE 16: ANSWER 0 TO 1"); })
        .Type("3", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 40), "CONFIG PLACE 3 IS EMPTY: NOTHING TO ADD "); })
        .Type(" 2 ", K::Enter, "a\\b", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 17), "NOT A NUMBER: a\\b"); })
        .Type("41", K::Enter, "0", K::Enter, "3", K::Enter)
        .Then([&] { EXPECT_EQ(Text(18, 1, 22), "LIBRARY PLACE 3 TAKES "); })
        .Type("0", K::Enter, "9", K::Enter, "2", K::Enter, "1", K::Enter);
    EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned);
    EXPECT_EQ(h.keys.Pending(), 0u);
    EXPECT_EQ(Read("DXK16"), Join({kFifo, kLifo, kScal}));
}

// NODIR does not exist, so the library starts out empty and the failure comes with the write. MOVE
// must then leave the map again, as it never reached a file.
TEST_F(DxlibTest, ALibraryThatCannotBeWrittenStaysAsItWas) {
    Write("PUMP.CFG", Config(0x0911, 21, {kMove}));
    h.keys
        .Type("NODIR\\DXK16", K::Enter, "PUMP.CFG", K::Enter, "5", K::Enter, "1", K::Enter, "1",
              K::Enter, "0", K::Enter, "2", K::Enter)
        .Then([&] {
            EXPECT_NE(Text(18, 1, 80).find("NODIR\\DXK16 NOT WRITTEN: No such file or directory; "
                                           "LIBRARY UNCHANGED"),
                      std::string::npos)
                << Text(18, 1, 80);
            EXPECT_EQ(Text(10, 1, 7), "1-     ");
        })
        .Type("1", K::Enter);
    EXPECT_EQ(h.Run(RunDxlib, plat::test::Ends::Returned()).ending, Ending::Returned);
    EXPECT_EQ(h.keys.Pending(), 0u);
}

// Names that cannot be used are refused at each prompt for a file name: at
// the start the prompt asks again, Select files keeps the files there were.
// A read-only library is said so and stays as it was.
TEST_F(DxlibTest, NamesAndFilesThatCannotBeUsedAreRefused) {
    Write("DXK16", Join({kFifo}));
    Write("PUMP.CFG", Config(0x0911, 21, {kMove}));
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e", "Invalid File Name"},
        {"..\\DXK16", "Outside Project Directory"},
        {"/tmp/DXK16", "Outside Project Directory"},
    };
    // Looks through all 25 rows, so the checks at the start do not depend on where a refusal
    // appears.
    auto shown = [&](const std::string &text) {
        for (int row = 1; row <= 25; ++row)
            if (h.screen.Text(row, 1, 80).find(text) != std::string::npos) return true;
        return false;
    };
    for (const char *good : {"DXK16", "PUMP.CFG"}) {
        for (const auto &[name, message] : bad)
            h.keys.Type(name, K::Enter).Then([&, name = name, message = message] {
                // Runs during h.Run, when the loop is long over, so name and message are copied
                // into the lambda. What it takes by reference lives until the test ends.
                EXPECT_TRUE(shown(std::string(message) + ": " + name)) << name;
            });
        h.keys.Type(good, K::Enter);
    }
    for (const auto &[name, message] : bad) {
        // First a bad library name with the configuration left empty, then the other way round.
        h.keys.Type("6", K::Enter, name, K::Enter, K::Enter)
            .Then([&, name = name, message = message] {
                EXPECT_EQ(Text(18, 1, 80), plat::Fit(std::string(message) + ": " + name, 80))
                    << name;
            });
        h.keys.Type("6", K::Enter, K::Enter, name, K::Enter)
            .Then([&, name = name, message = message] {
                EXPECT_EQ(Text(18, 1, 80), plat::Fit(std::string(message) + ": " + name, 80))
                    << name;
            });
    }
    // The mode changes while the program runs, after DXK16 has been selected, so it is the write
    // that meets the read-only file. A failing ASSERT_EQ leaves only the lambda, not the test.
    h.keys.Then([&] { ASSERT_EQ(::chmod((h.files.Root() + "/DXK16").c_str(), 0444), 0); });
    h.keys.Type("5", K::Enter, "1", K::Enter, "1", K::Enter, "0", K::Enter, "2", K::Enter)
        .Then([&] {
            EXPECT_NE(Text(18, 1, 80).find("File is read-only: DXK16; LIBRARY UNCHANGED"),
                      std::string::npos)
                << Text(18, 1, 80);
        })
        .Type("1", K::Enter);
    h.Run(RunDxlib, plat::test::Ends::Returned());
    EXPECT_EQ(Read("DXK16"), Join({kFifo}));
}

} // namespace
} // namespace dxlib
