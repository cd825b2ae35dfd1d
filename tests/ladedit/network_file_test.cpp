// Networks between the buffer, the program file and the library by keys:
// the dialogs, every operation of the Work, Lib and Spec lines, paging, the
// library's environment check, and what the files hold afterwards.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "ladder/program.h"
#include "project_fixture.h"

namespace ladedit::test {
namespace {

using ladder::Node;

constexpr int kEmpty = 1000; // an empty network: its SON record alone

// Network n: a SON carrying n and n % 3 + 1 columns of one contact each
// (5, 7 or 3 records), so that the networks differ in length and are told
// apart by their SON value.
std::vector<Node> Net(int n) {
    // kEmpty is positive so that Nets takes it for a network, while its SON value is 0, which no
    // numbered network has.
    if (n == kEmpty) return {Rec(4, 0)};
    std::vector<Node> net = {Rec(4, n)};
    // The remainder sets the number of columns: Net(1) has two and 5 records, Net(2) three and 7,
    // Net(3) one and 3.
    for (int i = 0; i <= n % 3; ++i) {
        net.push_back(Rec(0, 1));
        // The contact's value also names the network. The screen shows it one higher, so the first
        // contact of network 3, value 300, reads 00301.
        net.push_back(Rec(8, 100 * n + i));
    }
    return net;
}

// Networks by number, 0 an end-of-segment mark, -k k fill records.
std::vector<Node> Nets(std::initializer_list<int> parts) {
    // Builds a whole file image: {1, 2, 0, -3} gives 5 + 7 + 1 + 3 = 16 records.
    std::vector<Node> out;
    for (int part : parts) {
        if (part > 0) {
            const auto net = Net(part);
            out.insert(out.end(), net.begin(), net.end());
        } else if (part == 0) {
            out.push_back(Rec(5, 1));
        } else {
            out.insert(out.end(), -part, Rec(5, 0));
        }
    }
    return out;
}
// Deleting a network leaves as many fill records as it had, so the expected files below are
// written with this count.
int Size(int n) {
    return static_cast<int>(Net(n).size());
}

// Gives the library the same environment as the program, so library dialogs open unless a test
// changes it. The tests spell the extension both .evn and .EVN and mean one file, so they rely on
// names being found whatever their case.
class NetworkFileTest : public LadeditTest {
protected:
    NetworkFileTest() { ladder::WriteEnvironment(h.files, "PUMPLIB.evn", env); }

    void WriteFile(std::string_view name, const std::vector<Node> &records) {
        // Without the delete, a shorter list would leave the tail of the former file behind.
        // Record numbers start at 1, vector indexes at 0.
        h.files.DeleteIfExists(name);
        ladder::FileRecords file(h.files, name, plat::Create::IfMissing);
        for (std::size_t i = 0; i < records.size(); ++i)
            file.Write(static_cast<int>(i) + 1, records[i]);
    }
    std::vector<Node> ReadFile(std::string_view name) {
        // Create::Never keeps a check from making the very file it looks for.
        ladder::FileRecords file(h.files, name, plat::Create::Never);
        std::vector<Node> out;
        for (int n = 1; n <= file.Count(); ++n)
            out.push_back(file.Read(n));
        return out;
    }
    std::string Status() { return h.screen.Text(25, 2, 78); }
    void TypeKeys(const std::vector<plat::KeyCode> &keys) {
        for (const plat::KeyCode &k : keys)
            h.keys.Type(k);
    }
};

// Keys for line n of a pull-down opened by its hot letter.
std::vector<plat::KeyCode> Menu(char item, int line) {
    std::vector<plat::KeyCode> keys = {K::Char(static_cast<uint8_t>(item))};
    // A pull-down opens on its first line, so line n takes n - 1 steps: Menu('W', 4) is W, Down
    // three times, Enter.
    for (int i = 1; i < line; ++i)
        keys.push_back(K::Down);
    keys.push_back(K::Enter);
    return keys;
}

// Flattens single keys, key lists and text into one script, in argument order. Text is split into
// characters, so "12" becomes two keys; the text branch takes whatever is neither a key nor a key
// list.
template <class... Items> std::vector<plat::KeyCode> Keys(const Items &...items) {
    std::vector<plat::KeyCode> out;
    auto add = [&](const auto &item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, plat::KeyCode>) {
            out.push_back(item);
        } else if constexpr (std::is_same_v<T, std::vector<plat::KeyCode>>) {
            out.insert(out.end(), item.begin(), item.end());
        } else {
            for (char c : std::string_view(item))
                out.push_back(K::Char(static_cast<uint8_t>(c)));
        }
    };
    (add(items), ...);
    return out;
}

// Each case writes both files anew, plays its keys in a run of its own and compares the complete
// files, fill records included. A missing file (nullopt) and an existing file without records (an
// empty vector) are different results.
TEST_F(NetworkFileTest, OperationsLeaveTheseFiles) {
    struct Case {
        const char *what;
        std::optional<std::vector<Node>> program, library; // nullopt: no file
        std::vector<plat::KeyCode> keys;                   // after the start read network 1
        std::optional<std::vector<Node>> programAfter, libraryAfter;
    };
    // The menu lines used here: Work 3 deletes, 4 inserts and 5 replaces; Lib 1 reads, 2 deletes,
    // 3 inserts and 4 replaces; Spec 1 clears the buffer and 5 copies a block.
    const auto work = [](int line) { return Menu('W', line); };
    const auto lib = [](int line) { return Menu('L', line); };
    const auto specLine = [](int line) { return Menu('S', line); };
    const std::vector<Node> four = Nets({1, 2, 3, 4});
    const std::vector<Node> libs = Nets({5, 6});
    // Fill records keep the file from shrinking. Deleting network 2 of {1, 2, 3} moves network 3
    // up and leaves 7 of them, so 5 + 3 + 7 is still 15 records. Writing network 1 over library
    // network 5 leaves 7 - 5 = 2. An insert after the last network uses up the three that were
    // there: 16 records become 5 + 7 + 1 + 5 = 18. A block copy asks for source, amount and
    // destination; from 1, amount 3, destination 2 is refused because 2 lies within 1 to 3.
    const Case cases[] = {
        {"reading beyond the last network changes nothing", Nets({1, 2, 3}), libs,
         Keys(K::F1, "9", K::Enter, K::F1, K::PgDn), Nets({1, 2, 3}), libs},
        {"insert into a missing file: the buffer from record 1, no fill", std::nullopt,
         std::nullopt, Keys(work(4), "1", K::Enter), Nets({kEmpty}), std::nullopt},
        {"insert with Ins as the next network", Nets({1, 2}), libs, Keys(work(4), K::Ins),
         Nets({1, 1, 2}), libs},
        {"insert as network 1 before the first", Nets({1, 2}), libs, Keys(work(4), "1", K::Enter),
         Nets({1, 1, 2}), libs},
        {"insert after the last keeps its end-of-segment mark", Nets({1, 2, 0, -3}), libs,
         Keys(work(4), "7", K::Enter), Nets({1, 2, 0, 1}), libs},
        {"replace network 3 with network 1", Nets({1, 2, 3}), libs, Keys(work(5), "3", K::Enter),
         Nets({1, 2, 1}), libs},
        {"replace a network that does not exist", Nets({1, 2}), libs, Keys(work(5), "3", K::Enter),
         Nets({1, 2}), libs},
        {"Esc in the number field cancels", Nets({1, 2}), libs, Keys(work(4), "3", K::Esc),
         Nets({1, 2}), libs},
        {"delete network 2", Nets({1, 2, 3}), libs, Keys(work(3), "2", K::Enter),
         Nets({1, 3, -Size(2)}), libs},
        {"delete number 0 deletes nothing", Nets({1, 2, 3}), libs, Keys(work(3), "0", K::Enter),
         Nets({1, 2, 3}), libs},
        {"delete range 2-3", four, libs, Keys(work(3), "r", "2", K::Enter, "2", K::Enter),
         Nets({1, 4, -(Size(2) + Size(3))}), libs},
        {"delete a range running past the last", four, libs,
         Keys(work(3), "R", "3", K::Enter, "5", K::Enter), four, libs},
        {"delete all, confirmed: the file is gone", four, libs, Keys(work(3), "a", K::Enter),
         std::nullopt, libs},
        {"delete all, refused", four, libs, Keys(work(3), "A", K::Esc), four, libs},
        {"paging after delete all creates the file empty", four, libs,
         Keys(work(3), "a", K::Enter, K::PgUp), std::vector<Node>{}, libs},
        {"PgUp after a library read writes it over the program network", Nets({1, 2}), libs,
         Keys(K::F2, "1", K::Enter, K::PgUp), Nets({5, 2}), libs},
        {"Ctrl-PgDn writes the program network over the library network", Nets({1, 2}), libs,
         Keys(K::F2, "1", K::Enter, K::F1, "1", K::Enter, K::CtrlPgDn), Nets({1, 2}),
         Nets({1, 6, -(Size(5) - Size(1))})},
        {"Ctrl-PgDn with no library network current writes nothing", Nets({1, 2}), libs,
         Keys(K::CtrlPgDn, K::CtrlPgDn, K::CtrlPgUp), Nets({1, 2}), libs},
        {"insert into the library", Nets({1, 2}), libs, Keys(lib(3), K::Ins), Nets({1, 2}),
         Nets({1, 5, 6})},
        {"replace library network 2", Nets({1, 2}), libs, Keys(lib(4), "2", K::Enter), Nets({1, 2}),
         Nets({5, 1})},
        {"delete library network 1", Nets({1, 2}), libs, Keys(lib(2), "1", K::Enter), Nets({1, 2}),
         Nets({6, -Size(5)})},
        {"library read, then insert it into the program", Nets({1, 2}), libs,
         Keys(lib(1), "2", K::Enter, work(4), "2", K::Enter), Nets({1, 6, 2}), libs},
        {"F3 writes network 1 back and inserts an empty network 2", Nets({1, 2}), libs, Keys(K::F3),
         Nets({1, kEmpty, 2}), libs},
        {"F3 on an empty file inserts the buffer as network 1", std::vector<Node>{}, libs,
         Keys(K::F3), Nets({kEmpty}), libs},
        {"Clear, then PgUp writes the empty network", Nets({1, 2}), libs,
         Keys(specLine(1), K::Enter, K::PgUp), Nets({kEmpty, 2, -(Size(1) - 1)}), libs},
        {"Clear refused keeps the buffer", Nets({1, 2}), libs, Keys(specLine(1), K::Esc, K::PgUp),
         Nets({1, 2}), libs},
        {"block copy of 2-3 before 1", four, libs,
         Keys(specLine(5), "2", K::Enter, "2", K::Enter, "1", K::Enter), Nets({2, 3, 1, 2, 3, 4}),
         libs},
        {"block copy into its own block is refused", four, libs,
         Keys(specLine(5), "1", K::Enter, "3", K::Enter, "2", K::Enter), four, libs},
        {"block copy to a network that does not exist", Nets({1, 2, 3}), libs,
         Keys(specLine(5), "3", K::Enter, "1", K::Enter, "4", K::Enter), Nets({1, 2, 3}), libs},
        {"block copy from network 0", Nets({1, 2, 3}), libs,
         Keys(specLine(5), "0", K::Enter, "2", K::Enter, "3", K::Enter), Nets({1, 2, 3}), libs},
        {"Esc in a block copy field cancels", four, libs, Keys(specLine(5), "2", K::Enter, K::Esc),
         four, libs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go first: the previous case may have left them, and a case with nullopt has
        // to start without the file.
        h.files.DeleteIfExists("PUMP");
        h.files.DeleteIfExists("PUMPLIB");
        if (c.program) WriteFile("PUMP", *c.program);
        if (c.library) WriteFile("PUMPLIB", *c.library);
        // The keys are only queued here; the editor takes them during Run, so the files must be
        // complete before that call.
        TypeKeys(c.keys);
        Run(Ends::Waiting());
        EXPECT_EQ(h.files.Exists("PUMP"), c.programAfter.has_value());
        if (c.programAfter) {
            EXPECT_EQ(ReadFile("PUMP"), *c.programAfter);
        }
        EXPECT_EQ(h.files.Exists("PUMPLIB"), c.libraryAfter.has_value());
        if (c.libraryAfter) {
            EXPECT_EQ(ReadFile("PUMPLIB"), *c.libraryAfter);
        }
    }
}

TEST_F(NetworkFileTest, ReadDialogAndStatusLines) {
    WriteFile("PUMP", Nets({1, 2, 3}));
    WriteFile("PUMPLIB", Nets({5, 6}));
    const common::ColourTable colours = common::DefaultColourTable();
    // PgUp goes to the higher number. From network 1 it reaches 2, so the dialog then offers 3 for
    // PgUp and 1 for PgDn.
    h.keys.Type(K::PgUp, K::F1).Then([&] {
        EXPECT_EQ(h.screen.Text(7, 30, 20), "╔══════════════════╗"_cp);
        EXPECT_EQ(h.screen.Text(8, 30, 20), "║   Read Network   ║"_cp);
        EXPECT_EQ(h.screen.Text(10, 32, 16), "[PgUp] -       3");
        EXPECT_EQ(h.screen.Text(11, 32, 16), "[PgDn] -       1");
        EXPECT_EQ(h.screen.Text(13, 32, 16), "Number -    ????");
        EXPECT_EQ(h.screen.Text(15, 32, 16), "[Esc]  -    Exit");
        EXPECT_EQ(h.screen.Text(17, 30, 20), "╚══════════════════╝"_cp);
        // Column 32 is in the label and column 44 in the number field, which have different colour
        // pairs.
        EXPECT_EQ(h.screen.At(10, 32).attr, plat::MakeAttr(colours[17], colours[16]));
        EXPECT_EQ(h.screen.At(10, 44).attr, plat::MakeAttr(colours[18], colours[3]));
    });
    h.keys.Type("x", K::F9).Then([&] { // ignored
        EXPECT_EQ(h.screen.Text(8, 34, 12), "Read Network");
    });
    // The first digit clears the question marks and stands at the left of the four-character
    // field.
    h.keys.Type("9").Then([&] { EXPECT_EQ(h.screen.Text(13, 44, 4), "9   "); });
    h.keys.Type(K::Enter).Then([&] {
        // Beyond the last network: the last one, with the end of the file.
        EXPECT_EQ(h.screen.Text(8, 30, 20), plat::Utf8ToCp437(Row(8)).substr(29, 20));
        EXPECT_EQ(h.screen.Text(25, 30, 11), "End-of-File");
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    3");
        EXPECT_EQ(CellLine(1, 1, 1), "00301  ");
    });
    // The library: its title, its form of the status line, the cursor kept.
    h.keys.Type(K::Down, K::Right, K::F2).Then([&] {
        EXPECT_EQ(h.screen.Text(8, 31, 18), " Read Net Library "_cp);
        // No library network has been read yet, so paging up would start at 1.
        EXPECT_EQ(h.screen.Text(10, 32, 16), "[PgUp] -       1");
    });
    h.keys.Type(K::PgUp).Then([&] {
        EXPECT_EQ(Status().substr(0, 22), " Library File: PUMPLIB");
        EXPECT_EQ(h.screen.Text(25, 45, 16), "  Lib Net #    1");
        // The program's network number stays at 3 while a library network is on screen; the next
        // program page stores the buffer under that number.
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    3");
        // Cell (r, c) starts at row 3r + 1 and column 7c - 5, so (2, 2) is at 7, 9. Down and Right
        // put the cursor there before F2, and a library read leaves it alone, whereas the program
        // page below returns it to (1, 1).
        EXPECT_EQ(h.screen.At(7, 9).ch, 0xDB); // cell (2, 2)
        EXPECT_EQ(CellLine(1, 1, 1), "00501  ");
    });
    h.keys.Type(K::CtrlPgDn).Then([&] {
        EXPECT_EQ(h.screen.Text(25, 45, 16), "  Lib Net #    2");
    });
    // Paging stores the buffer at 3 before it reads 2. Library network 2 is Net(6) with 3 records,
    // as many as Net(3), so the file check below expects no fill.
    h.keys.Type(K::PgDn).Then([&] {
        EXPECT_EQ(Status().substr(0, 12), "  File: PUMP");
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    2");
        EXPECT_EQ(h.screen.At(4, 2).ch, 0xDB); // cell (1, 1)
    });
    Run(Ends::Waiting());
    // PgDn wrote library network 2 over program network 3.
    EXPECT_EQ(ReadFile("PUMP"), Nets({1, 2, 6}));
}

TEST_F(NetworkFileTest, DeleteAndBlockMoveForms) {
    WriteFile("PUMP", Nets({1, 2, 3, 4}));
    TypeKeys(Menu('W', 3));
    // Then without new keys hangs a check on the end of the script so far. It runs when the editor
    // has taken those keys and before it gets the next one, so it sees that moment's screen.
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(8, 31, 18), "  Delete Network  "_cp);
        EXPECT_EQ(h.screen.Text(11, 32, 16), "[R]ange    [A]ll");
        EXPECT_EQ(h.screen.Text(13, 32, 16), "Number  -   ????");
        EXPECT_EQ(h.screen.Text(15, 32, 16), "[Esc]   -   Exit");
    });
    h.keys.Type("r").Then([&] {
        EXPECT_EQ(h.screen.Text(10, 32, 12), "Delete Range");
        EXPECT_EQ(h.screen.Text(13, 32, 16), "From Net #:     "); // the field is open
        EXPECT_EQ(h.screen.Text(14, 32, 16), "# of Nets:  ????");
    });
    // Esc in the second field drops the whole range, although the first number was accepted. The
    // file check at the end would show a network missing if it had not.
    h.keys.Type("2", K::Enter, K::Esc).Then([&] {
        EXPECT_EQ(h.screen.Text(8, 30, 20), plat::Utf8ToCp437(Row(8)).substr(29, 20));
        EXPECT_EQ(h.screen.Text(7, 30, 1), " "); // the box is gone
    });
    TypeKeys(Menu('S', 5));
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(7, 25, 30), "╔════════════════════════════╗"_cp);
        EXPECT_EQ(h.screen.Text(8, 35, 10), "Block Move");
        EXPECT_EQ(h.screen.Text(10, 28, 24), "From           -        "); // the field is open
        EXPECT_EQ(h.screen.Text(11, 28, 24), "Amount of Nets -    ????");
        EXPECT_EQ(h.screen.Text(13, 28, 24), "Destination    -    ????");
        EXPECT_EQ(h.screen.Text(15, 28, 24), "[Esc]  -            Exit");
    });
    // Enter fixes the number and shows it padded to four digits.
    h.keys.Type("3", K::Enter).Then([&] { EXPECT_EQ(h.screen.Text(10, 48, 4), "0003"); });
    // One network from 3 goes in before 2, and the editor moves to the copy. Despite the title the
    // source stays: 1, 2, 3, 4 becomes 1, 3, 2, 3, 4.
    h.keys.Type("1", K::Enter, "2", K::Enter).Then([&] {
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    2");
        EXPECT_EQ(CellLine(1, 1, 1), "00301  "); // the copy, now network 2
    });
    Run(Ends::Waiting());
    EXPECT_EQ(ReadFile("PUMP"), Nets({1, 3, 2, 3, 4}));
}

// The check compares the library's environment with the program's before a library dialog opens.
// Each kind of library environment is tried through the four ways in: F2 and the Read, Insert and
// Replace lines.
TEST_F(NetworkFileTest, LibraryEnvironmentCheck) {
    WriteFile("PUMP", Nets({1}));
    WriteFile("PUMPLIB", Nets({5}));
    ladder::EnvironmentFile other = env;
    // One differing range is enough for a mismatch.
    other.ranges.inputRegisters = 512;
    struct Case {
        const char *what;
        std::function<void()> prepare;
        // An empty string here means that the place is not checked, not that it must be blank.
        std::string row2Left, row2Right, row23; // what shows before the key
        bool passes;
    };
    // An empty environment file passes as if the sizes agreed, but one that breaks off after two
    // values counts as a mismatch. A missing file is a different failure, with an error box in
    // place of the prompt.
    const Case cases[] = {
        {"same sizes", [] {}, "", "", "", true},
        {"empty file", [&] { h.files.WriteAll("PUMPLIB.EVN", {}); }, "", "", "", true},
        {"missing", [&] { h.files.DeleteIfExists("PUMPLIB.EVN"); }, "", "", "Library File Missing",
         false},
        {"other sizes", [&] { ladder::WriteEnvironment(h.files, "PUMPLIB.evn", other); },
         "cr to cont", "lib file evn<> ", "", false},
        {"short file",
         [&] {
             h.files.WriteLines("PUMPLIB.evn", {" 1 ", " 8192 "});
         },
         "cr to cont", "lib file evn<> ", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the matching environment first, so that prepare describes one change and
        // nothing carries over from the case before.
        ladder::WriteEnvironment(h.files, "PUMPLIB.evn", env);
        c.prepare();
        for (const auto &opening : {Keys(K::F2), Menu('L', 1), Menu('L', 3), Menu('L', 4)}) {
            TypeKeys(opening);
            h.keys.Then([&] {
                if (!c.row2Left.empty()) {
                    EXPECT_EQ(h.screen.Text(2, 5, 10), c.row2Left);
                }
                if (!c.row2Right.empty()) {
                    EXPECT_EQ(h.screen.Text(2, 45, 15), c.row2Right);
                }
                if (!c.row23.empty()) {
                    EXPECT_EQ(h.screen.Text(23, 10, 20), c.row23);
                }
                // The top left corner of the dialog box is at row 7, column 30; it is there just
                // when the check let the dialog open.
                EXPECT_EQ(h.screen.Text(7, 30, 1) == "╔"_cp, c.passes);
            });
            // The error box takes one key and is gone, so the steps for the prompt would send
            // their keys to the editor itself.
            if (!c.row23.empty()) {
                h.keys.Type(K::Enter); // any key closes the error box
                continue;
            }
            // Only Enter ends the mismatch prompt; in a dialog x is ignored.
            h.keys.Type("x");
            h.keys.Then([&] {
                if (!c.row2Right.empty()) {
                    EXPECT_EQ(h.screen.Text(2, 45, 15), c.row2Right);
                }
            });
            // A dialog that opened is left with Esc so that it changes nothing; the mismatch
            // prompt takes Enter. Either way the message area must be blank again before the next
            // way in is tried.
            h.keys.Type(c.passes ? K::Esc : K::Enter);
            h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 45, 15), std::string(15, ' ')); });
        }
        // Paging the library needs no check.
        h.keys.Type(K::CtrlPgDn).Then([&] {
            EXPECT_EQ(h.screen.Text(25, 45, 16), "  Lib Net #    1");
        });
        Run(Ends::Waiting());
        // None of the openings was carried through, so the library must still hold its one
        // network.
        EXPECT_EQ(ReadFile("PUMPLIB"), Nets({5}));
    }
}

// A write that fails (the file size limit stands in for a full disk) ends in
// the failure handler and leaves the program file as it was.
TEST_F(NetworkFileTest, AFailedWriteIsReportedAndTheFileKeepsItsNetworks) {
    // The 200 networks make 1002 records of 8 bytes, 8016 bytes in all, well above the 4096-byte
    // limit set below, so rewriting the file has to fail part of the way.
    std::vector<Node> big;
    for (int n = 1; n <= 200; ++n) {
        const auto net = Net(n);
        big.insert(big.end(), net.begin(), net.end());
    }
    WriteFile("PUMP", big);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
    // instead, which is what the editor is meant to meet.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    h.keys.Type(K::F3).Then([&] {
        EXPECT_EQ(h.screen.Text(23, 10, 16), "Line Error: 112 ");
        EXPECT_EQ(h.screen.Text(23, 30, 9), "Type: 27 ");
        EXPECT_EQ(h.screen.Text(23, 60, 18), "│  Fatal Error   │"_cp);
    });
    h.keys.Type(K::Enter);
    struct rlimit small = old;
    // Just the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 4096;
    // The limit holds for the whole process. It is set after the large file has been written and
    // lifted straight after the run, before anything else writes.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Run(Ends::MainMenu());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(ReadFile("PUMP"), big);
}

// Paging over a file that may not be written says so and keeps the network
// on screen where it was, unstored; the file keeps its networks.
TEST_F(NetworkFileTest, PagingOverAReadOnlyFileSaysSoAndStays) {
    WriteFile("PUMP", Nets({1, 2}));
    ASSERT_EQ(::chmod((h.files.Root() + "/PUMP").c_str(), 0444), 0);
    // Filled by a callback during the run and compared by later ones, so these must outlive Run.
    std::string status, messageRow;
    // Clears the buffer first, so that it differs from the stored network 1 and paging away has
    // something to store.
    TypeKeys(Keys(Menu('S', 1), K::Enter));
    h.keys.Then([&] {
        status = Status();
        messageRow = Row(2);
    });
    h.keys.Type(K::PgUp).Then([&] {
        EXPECT_EQ(h.screen.Text(2, 5, 23), "File is read-only: PUMP");
        EXPECT_EQ(Status(), status);
    });
    // Enter takes the message away and brings the former row 2 back; the unchanged status line
    // shows that the editor did not move on to network 2.
    h.keys.Type(K::Enter).Then([&] {
        EXPECT_EQ(Row(2), messageRow);
        EXPECT_EQ(Status(), status);
    });
    Run(Ends::Waiting());
    EXPECT_EQ(ReadFile("PUMP"), Nets({1, 2}));
}

// Every dialog that writes the program file says a read-only file is
// read-only, and the file stays as it was.
TEST_F(NetworkFileTest, DialogsOverAReadOnlyFileSaySoAndStay) {
    WriteFile("PUMP", Nets({1, 2}));
    ASSERT_EQ(::chmod((h.files.Root() + "/PUMP").c_str(), 0444), 0);
    // Each script goes as far as the write itself, confirmations included, because the message
    // appears there and not when the dialog opens.
    const std::vector<std::pair<const char *, std::vector<plat::KeyCode>>> writes = {
        {"New net", Menu('W', 2)},
        {"F3", {K::F3}},
        {"Delete net", Keys(Menu('W', 3), "1", K::Enter)},
        {"Delete all", Keys(Menu('W', 3), "A", K::Enter)},
        {"Insert net", Keys(Menu('W', 4), "2", K::Enter)},
        {"Replace net", Keys(Menu('W', 5), "1", K::Enter)},
        {"Block", Keys(Menu('S', 5), "1", K::Enter, "1", K::Enter, "2", K::Enter)},
    };
    for (const auto &[what, keys] : writes) {
        TypeKeys(keys);
        // The callbacks run in Run, after this loop has ended, so the name is copied into each
        // one.
        h.keys.Then([&, what = what] {
            EXPECT_EQ(h.screen.Text(2, 5, 23), "File is read-only: PUMP") << what;
        });
        // Closes the message, so that the next script starts from the editor and not inside it.
        h.keys.Type(K::Enter);
    }
    Run(Ends::Waiting());
    EXPECT_EQ(ReadFile("PUMP"), Nets({1, 2}));
}

TEST_F(NetworkFileTest, APartialRecordAtTheEndDoesNotDisturbTheNetworks) {
    WriteFile("PUMP", Nets({1, 2}));
    std::vector<uint8_t> bytes = h.files.ReadAll("PUMP");
    // Three bytes after 12 whole records: the file is 99 bytes long and its last record is
    // incomplete.
    bytes.insert(bytes.end(), {4, 0, 0});
    h.files.WriteAll("PUMP", bytes);
    h.keys.Type(K::PgUp).Then([&] { EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    2"); });
    // A second page up finds nothing after network 2; the odd bytes must not pass for a third
    // network.
    h.keys.Type(K::PgUp).Then([&] { EXPECT_EQ(h.screen.Text(25, 30, 11), "End-of-File"); });
    TypeKeys(Menu('W', 3));
    h.keys.Type("1", K::Enter);
    Run(Ends::Waiting());
    // The file is back to 12 whole records, 7 of network 2 and 5 of fill, so its length is 96
    // bytes and the partial record is gone.
    EXPECT_EQ(ReadFile("PUMP"), Nets({2, -Size(1)}));
    EXPECT_EQ(*h.files.Length("PUMP") % 8, 0);
}

} // namespace
} // namespace ladedit::test
