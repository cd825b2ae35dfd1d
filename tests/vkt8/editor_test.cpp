// The on-line ladder editor headless, against a controller that keeps its
// logic in memory: reading, drawing and editing networks, with the requests
// each operation sends and the logic it leaves.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "mnemonic/mnemonic_io.h"
#include "online_controller.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "platform/text.h"
#include "vkt8/vkt8.h"

namespace plclink {
void PrintTo(const LinkNode &n, std::ostream *os) {
    *os << int{n.type} << ":" << n.value;
}
} // namespace plclink

namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;
using plclink::LinkNode;
using vkt8::test::Bytes;

class Vkt8Editor : public ::testing::Test {
protected:
    void SetUp() override {
        vkt8::test::WriteColours(h);
        // Log in, leave the status screen, open the editor menu.
        h.keys.Type(K::Enter, " ", "e", K::Enter);
    }
    std::string Row2() { return vkt8::test::Row2(h.screen); }
    void ExpectMessage(std::string text) {
        h.keys
            .Then(
                [this, text] { EXPECT_EQ(Row2(), text.substr(0, text.find_last_not_of(' ') + 1)); })
            .Type(K::Enter);
    }
    // The requests from now on.
    void Mark() {
        h.keys.Then([this] { mark = plc.requests.size(); });
    }
    std::vector<Bytes> SinceMark() const {
        return {plc.requests.begin() + static_cast<long>(mark), plc.requests.end()};
    }
    // Prev to the top menu, Quit, Exit to DOS.
    void Leave() { h.keys.Type("p", K::Enter, K::Esc, K::Enter); }
    void Run(plat::test::Where where = plat::test::Where::Here()) {
        h.Run(vkt8::RunVkt8, Ends::ToOs(), where);
    }
    // Cell picture line of network row r, column c.
    std::string Cell(int r, int c, int line = 0) {
        return h.screen.Text(3 * r + 1 + line, 7 * c - 5, 7);
    }

    plat::test::Harness h;
    vkt8::test::OnlineController plc{h.serial};
    size_t mark = 0;
};

// A network of 20 nodes: column 1 with a contact on 10001 over a coil's
// column, column 2 a two-node timer in rows 1-2, and so on.
std::vector<LinkNode> TwentyNodes() {
    std::vector<LinkNode> n = {{4, 0}};
    n.push_back({0, 0x0003}); // column 1: rows 1 and 2
    n.push_back({8, 256});    // 10001
    n.push_back({9, 4});      // 00005
    n.push_back({0, 0x0083}); // column 2: rows 1-2, a link below row 1
    n.push_back({16, 100});   // a constant preset
    n.push_back({21, 48});    // T1.0 on 40001
    for (int c = 3; c <= 10; ++c)
        n.push_back({0, 0x0001}), n.push_back({7, 0});
    n.push_back({0, 0x0001}); // column 11
    n.push_back({12, 0});
    n.resize(20);
    return n;
}

TEST_F(Vkt8Editor, ReadsANetworkInReadsOfEightAndDrawsIt) {
    std::vector<LinkNode> net = TwentyNodes();
    plc.SetLogic(net);
    Mark();
    h.keys.Type("r", K::Enter, "1", K::Enter);
    h.keys.Then([&] {
        std::vector<Bytes> sent = SinceMark();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], (Bytes{1, 13, 3, 23, 0, 1}));
        EXPECT_EQ(sent[1], (Bytes{1, 13, 5, 6, 8, 0, 0x10, 0x00}));
        EXPECT_EQ(sent[2], (Bytes{1, 13, 5, 6, 8, 0, 0x10, 0x08}));
        EXPECT_EQ(sent[3], (Bytes{1, 13, 5, 6, 4, 0, 0x10, 0x10}));
        EXPECT_EQ(h.screen.Text(25, 2, 41), " NETWORK     1  NODE COUNT 20  SEGMENT  1");
        EXPECT_EQ(Cell(1, 1), "──┤ ├──"_cp);
        // The cursor: the cell's first character in reversed colours.
        EXPECT_EQ(h.screen.At(4, 2).attr, plat::MakeAttr(1, 14));
        EXPECT_EQ(h.screen.At(4, 3).attr, plat::MakeAttr(14, 1));
        EXPECT_EQ(h.screen.Text(5, 3, 5), "10001");
        EXPECT_EQ(Cell(2, 1), "──┤/├──"_cp);
        EXPECT_EQ(h.screen.Text(8, 3, 5), "00005");
        EXPECT_EQ(Cell(1, 2), "┤    ├┬"_cp);
        EXPECT_EQ(h.screen.Text(5, 10, 4), "0100");
        EXPECT_EQ(Cell(2, 2), "┤     ┴"_cp); // nothing to its right: no output
        EXPECT_EQ(h.screen.Text(8, 10, 5), "40001");
        EXPECT_EQ(h.screen.Text(6, 10, 4), "T1.0"); // the name above the function node
        EXPECT_EQ(Cell(1, 3), "───────"_cp);
        EXPECT_EQ(Cell(1, 11), "       "); // beyond the 20 nodes read
    });
    // PgDn on network 1 stays on network 1.
    h.keys.Type(K::PgDn);
    h.keys.Then([&] { EXPECT_EQ(SinceMark()[4], (Bytes{1, 13, 3, 23, 0, 1})); });
    Leave();
    Run();
}

TEST_F(Vkt8Editor, PagingStopsAtTheLastNetworkNumber) {
    plc.SetLogic({{4, 0}});
    plc.networkOffset = 9998;
    h.keys.Type("r", K::Enter, "9999", K::Enter);
    Mark();
    h.keys.Type(K::PgUp);
    h.keys.Then([&] {
        ASSERT_FALSE(SinceMark().empty());
        EXPECT_EQ(SinceMark()[0], (Bytes{1, 13, 3, 23, 0x27, 0x0F}));
    });
    Leave();
    Run();
}

std::vector<LinkNode> Nodes(std::initializer_list<std::pair<int, int>> nodes) {
    std::vector<LinkNode> n;
    for (auto [type, value] : nodes)
        n.push_back({static_cast<uint8_t>(type), static_cast<uint16_t>(value)});
    return n;
}

// A new network on an empty controller, a contact on 10001 in column 1 and a
// coil on 00001 in column 11, byte by byte.
TEST_F(Vkt8Editor, NewNetworkWithAContactAndACoil) {
    h.keys.Type("n", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "ENTER NETWORK :"); });
    Mark();
    h.keys.Type(K::Enter);
    h.keys.Then([&] {
        std::vector<Bytes> sent = SinceMark();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], (Bytes{1, 13, 3, 23, 0, 1})); // empty: start of logic
        EXPECT_EQ(sent[1], (Bytes{1, 13, 8, 8, 1, 0, 0x10, 0x00, 4, 0, 0})); // the network start
        EXPECT_EQ(sent[2], (Bytes{1, 13, 3, 23, 0, 1}));
        EXPECT_EQ(sent[3], (Bytes{1, 13, 5, 6, 1, 0, 0x10, 0x00}));
        EXPECT_EQ(h.screen.Text(25, 2, 41), " NETWORK     1  NODE COUNT  1  SEGMENT  1");
    });
    Mark();
    h.keys.Type("l", K::Enter, K::Enter, K::Enter); // Ledit, Relay, the contact
    h.keys.Then([&] { EXPECT_EQ(Row2(), "ENTER REFERENCE :"); });
    h.keys.Type("10001", K::Enter);
    h.keys.Then([&] {
        std::vector<Bytes> sent = SinceMark();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Bytes{1, 13, 8, 8, 1, 0, 0x10, 0x01, 0, 0, 0}));
        EXPECT_EQ(sent[1],
                  (Bytes{1, 13, 14, 12, 0, 0x10, 0x01, 0, 0, 1, 1, 0, 0x10, 0x02, 8, 1, 0}));
        EXPECT_EQ(Cell(1, 1), "──┤ ├──"_cp);
        EXPECT_EQ(h.screen.Text(5, 3, 5), "10001");
        EXPECT_EQ(h.screen.At(4, 9).attr, plat::MakeAttr(1, 14)); // the cursor moved right
    });
    Mark();
    for (int i = 0; i < 9; ++i)
        h.keys.Type(K::Right);
    for (int i = 0; i < 5; ++i)
        h.keys.Type(K::Tab);
    h.keys.Type(K::Enter, "00001", K::Enter);
    h.keys.Then([&] {
        std::vector<Bytes> sent = SinceMark();
        ASSERT_EQ(sent.size(), 11u);
        for (int c = 2; c <= 11; ++c)
            EXPECT_EQ(sent[static_cast<size_t>(c - 2)],
                      (Bytes{1, 13, 8, 8, 1, 0, 0x10, static_cast<uint8_t>(c + 1), 0, 0, 0}));
        EXPECT_EQ(sent[10],
                  (Bytes{1, 13, 13, 17, 0, 0x10, 0x0C, 0, 0, 1, 0, 0x10, 0x0D, 12, 0, 0}));
        EXPECT_EQ(Cell(1, 11), "──( )──"_cp);
        EXPECT_EQ(h.screen.Text(5, 73, 5), "00001");
        EXPECT_EQ(h.screen.Text(25, 2, 41), " NETWORK     1  NODE COUNT 14  SEGMENT  1");
    });
    h.keys.Type("p", K::Enter, "p", K::Enter); // Relay, group menu back to the editor menu
    Leave();
    Run();
    std::vector<LinkNode> expected = Nodes({{4, 0}, {0, 1}, {8, 256}});
    for (int c = 2; c <= 10; ++c)
        expected.push_back({0, 0});
    expected.push_back({0, 1});
    expected.push_back({12, 0});
    EXPECT_EQ(plc.Logic(), expected);
}

// While the controller runs, the idle pass asks for the shown network's power
// flow and paints the column edges that carry power in entry 36 and the others
// in entry 37 (a colour table of 36 entries takes their defaults).
TEST_F(Vkt8Editor, PowerFlowColoursTheEdges) {
    plc.stopped = false;
    plc.SetLogic(Nodes({{4, 0}, {0, 1}, {8, 256}, {0, 1}, {7, 0}}));
    plc.power = {0x80, 0x80, 0x00};
    bool asked = false;
    plc.fault = [&](size_t, const Bytes &r) -> std::optional<Bytes> {
        if (r.size() > 3 && r[3] == 33 && !asked) {
            asked = true;
            EXPECT_EQ(r, (Bytes{1, 13, 3, 33, 0, 1}));
            h.keys.Then([&] {
                const uint8_t powered = 28, unpowered = 23;
                EXPECT_EQ(h.screen.At(4, 1).attr, powered); // the rail, row 1
                EXPECT_EQ(h.screen.At(5, 1).attr, powered);
                EXPECT_EQ(h.screen.At(4, 8).attr, powered); // right of column 1
                EXPECT_EQ(h.screen.At(4, 9).attr, powered);
                EXPECT_EQ(h.screen.At(6, 8).attr, powered);
                EXPECT_EQ(h.screen.At(4, 2).attr, plat::MakeAttr(1, 14)); // the cursor stays
                EXPECT_EQ(h.screen.At(7, 1).attr, unpowered);             // row 2
                EXPECT_EQ(h.screen.At(4, 15).attr, unpowered);            // right of column 2
                EXPECT_EQ(h.screen.Text(4, 8, 2), "──"_cp);               // characters unchanged
            });
            h.keys.Type("p", K::Enter, K::Esc, K::Enter);
        }
        return std::nullopt;
    };
    h.keys.Type("r", K::Enter, "1", K::Enter);
    h.Run(vkt8::RunVkt8, Ends::ToOs());
    EXPECT_TRUE(asked);
}

// Snode takes the contact under the cursor as the key; NextS finds it from the
// start of logic, then one node after the last found, then no more.
TEST_F(Vkt8Editor, SearchForTheNodeUnderTheCursor) {
    plc.SetLogic(Nodes({{4, 0}, {0, 1}, {8, 256}, {4, 0}, {0, 3}, {9, 4}, {8, 256}}));
    h.keys.Type("r", K::Enter, "1", K::Enter, "l", K::Enter, "s", K::Enter); // Ledit, Specil
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(1, 1, 53), " Sref  Sfunc  Mnedit Netcom ClearS NextS  Snode  Prev");
    });
    h.keys.Type("s", "s", K::Enter); // Snode
    h.keys.Then([&] { EXPECT_EQ(Row2(), "REFERENCE= 10001  FUNCTION= ] [-"); });
    h.keys.Type(K::Enter, "n", "n"); // NextS
    Mark();
    h.keys.Type(K::Enter);
    h.keys.Then([&] {
        ASSERT_FALSE(SinceMark().empty());
        EXPECT_EQ(SinceMark()[0], (Bytes{1, 13, 10, 20, 0, 0x10, 0x00, 8, 1, 0, 255, 255, 255}));
        EXPECT_EQ(h.screen.Text(25, 2, 14), " NETWORK     1");
    });
    Mark();
    h.keys.Type(K::Enter);
    h.keys.Then([&] {
        ASSERT_FALSE(SinceMark().empty());
        EXPECT_EQ(SinceMark()[0], (Bytes{1, 13, 10, 20, 0, 0x10, 0x03, 8, 1, 0, 255, 255, 255}));
        EXPECT_EQ(h.screen.Text(25, 2, 14), " NETWORK     2");
        EXPECT_EQ(h.screen.At(7, 2).attr, plat::MakeAttr(1, 14)); // the cursor on row 2
    });
    h.keys.Type(K::Enter);
    ExpectMessage("NOT FOUND");
    h.keys.Type(K::Esc, K::Esc); // the search menu, the element group menu
    Leave();
    Run();
}

// F1 steps to the next reference and shows its mnemonic record; F2 shows the
// network's comment lines in turn.
TEST_F(Vkt8Editor, MnemonicsAndCommentsOnRow2) {
    mnemonic::Image file(mnemonic::Header{8, 8, 0, 8, 2});
    file.Find({mnemonic::Section::Coils, 5})->SetName("VALVE");
    file.Find({mnemonic::Section::Coils, 5})->SetComment("INLET VALVE");
    file.At(*mnemonic::NetworkLineRecord(file.Counts(), 1, 2)).SetLine("SECOND LINE");
    mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", file);
    std::vector<std::string> cfg(13, "X");
    cfg[2] = "PUMP.MNE";
    cfg[11] = "COM1:9600,E,8,1";
    h.files.WriteLines("VKT7.CFG", cfg);
    plc.SetLogic(Nodes({{4, 0}, {0, 3}, {8, 256}, {9, 4}}));
    h.keys.Type("r", K::Enter, "1", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(9, 3, 5), "VALVE"); }); // the mnemonic line
    h.keys.Type(K::F1);
    h.keys.Then([&] {
        EXPECT_EQ(Row2(), "REF=00005 MNE=VALVE COMMENT=INLET VALVE");
        EXPECT_EQ(h.screen.At(7, 2).attr, plat::MakeAttr(1, 14)); // on row 2
    });
    h.keys.Type(K::F1); // no more: back to row 1, column 1
    h.keys.Then([&] { EXPECT_EQ(h.screen.At(4, 2).attr, plat::MakeAttr(1, 14)); });
    h.keys.Type(K::Tab, K::F2, K::F2);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "NETWORK    1 COMMENT 2  SECOND LINE"); });
    h.keys.Type(K::F2, K::F2, K::F2, K::F2);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "NETWORK    1 COMMENT 1"); }); // after line 5, line 1
    // Mnedit: the record shown, the mnemonic and the comment edited in place.
    h.keys.Type("l", K::Enter, "s", K::Enter, "m", K::Enter, "00005", K::Enter);
    h.keys.Then([&] { EXPECT_EQ(Row2(), "REF=00005 MNE=VALVE COMMENT=INLET VALVE"); });
    h.keys.Type("PUMPS", K::Enter, K::End, "OUTLET", K::Enter);
    h.keys.Then([&] {
        auto record = mnemonic::ReadReference(h.files, "PUMP.MNE", {mnemonic::Section::Coils, 5});
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Name(), "PUMPS");
        EXPECT_EQ(plat::Trim(record->Comment()), "OUTLET");
        EXPECT_EQ(h.screen.Text(9, 3, 5), "PUMPS"); // the network shows the new mnemonic
    });
    h.keys.Type(K::Esc, K::Esc);
    Leave();
    Run();
}

// Mnedit and Netcom over a read-only mnemonic file say so, and the file
// stays as it was.
TEST_F(Vkt8Editor, AReadOnlyMnemonicFileIsSaidSo) {
    mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE",
                               mnemonic::Image(mnemonic::Header{8, 8, 0, 8, 2}));
    std::vector<std::string> cfg(13, "X");
    cfg[2] = "PUMP.MNE";
    cfg[11] = "COM1:9600,E,8,1";
    h.files.WriteLines("VKT7.CFG", cfg);
    ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.MNE").c_str(), 0444), 0);
    const auto before = h.files.ReadAll("PUMP.MNE");
    plc.SetLogic(Nodes({{4, 0}, {0, 3}, {8, 256}, {9, 4}}));
    h.keys.Type("r", K::Enter, "1", K::Enter);
    h.keys.Type("l", K::Enter, "s", K::Enter, "m", K::Enter, "00005", K::Enter);
    h.keys.Type("PUMPS", K::Enter, K::Enter);
    ExpectMessage("File is read-only: PUMP.MNE");
    h.keys.Type("n", K::Enter, "1", K::Enter, "X", K::Enter, K::Enter, K::Enter, K::Enter,
                K::Enter);
    ExpectMessage("File is read-only: PUMP.MNE");
    h.keys.Type(K::Esc, K::Esc);
    Leave();
    Run();
    EXPECT_EQ(h.files.ReadAll("PUMP.MNE"), before);
}

struct EditCase {
    const char *what;
    std::vector<LinkNode> logic;    // network 1 before
    std::vector<std::string> keys;  // after the network was read
    std::string message;            // then on row 2 ("" none)
    std::vector<std::string> after; // keys after the message
    std::vector<LinkNode> expected; // the logic at the end (empty: unchanged)
    std::function<void(vkt8::test::OnlineController &)> setUp = {};
};

// The keys of a case: single-character strings are typed, names are keys.
void TypeKeys(plat::test::ScriptedKeyboard &keys, const std::vector<std::string> &names) {
    for (const std::string &k : names) {
        if (k == "Down")
            keys.Type(K::Down);
        else if (k == "Up")
            keys.Type(K::Up);
        else if (k == "Left")
            keys.Type(K::Left);
        else if (k == "Right")
            keys.Type(K::Right);
        else if (k == "Tab")
            keys.Type(K::Tab);
        else if (k == "Enter")
            keys.Type(K::Enter);
        else if (k == "F10")
            keys.Type(K::F10);
        else if (k == "F9")
            keys.Type(K::F9);
        else
            keys.Type(k);
    }
}

const std::vector<std::string> kRelay = {"l", "Enter", "Enter"};
const std::vector<std::string> kMath = {"l", "Enter", "m", "Enter"};
const std::vector<std::string> kTimers = {"l", "Enter", "t", "Enter"};
const std::vector<std::string> kBack = {"p", "Enter", "p", "Enter"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(Vkt8EditorCases, PlacingDeletingAndRefusals) {
    const std::vector<LinkNode> empty = Nodes({{4, 0}});
    const std::vector<LinkNode> contact = Nodes({{4, 0}, {0, 1}, {8, 256}});
    const EditCase cases[] = {
        {"a 3-node ADD at row 6",
         empty,
         Join({{"Down", "Down", "Down", "Down", "Down"}, kMath, {"Enter"}}),
         "ROW BLOCK ",
         kBack,
         {}},
        {"a 3-node ADD at row 5",
         empty,
         Join({{"Down", "Down", "Down", "Down"},
               kMath,
               {"Enter", "Enter", "Enter", "Enter"},
               kBack}),
         "",
         {},
         Nodes({{4, 0}, {0, 0x70}, {17, 0}, {17, 0}, {24, 0}})},
        {"a contact in column 11",
         empty,
         Join({{"Left"}, kRelay, {"Enter"}}),
         "NOT ALLOWED IN COLUMN 11",
         kBack,
         {}},
        {"a coil whose row a link touches", empty,
         Join({{"Right", "Right", "Right", "Right"},
               kRelay,
               {"v", "Enter", "p", "Enter", "Left", "Left"},
               {"Enter", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}}),
         "ROW BLOCK ", kBack, Nodes({{4, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0x80}})},
        {"a timer preset of 1000 with constants up to 999", empty,
         Join({kTimers, {"Enter", "1000", "Enter"}}), "BAD REFERENCE",
         Join({{"Enter", "Enter"}, kBack}), Nodes({{4, 0}, {0, 3}, {17, 0}, {23, 0}})},
        {"a timer preset of 9999 with constants up to 9999",
         empty,
         Join({kTimers, {"Enter", "9999", "Enter", "40001", "Enter"}, kBack}),
         "",
         {},
         Nodes({{4, 0}, {0, 3}, {16, 9999}, {23, 48}}),
         [](vkt8::test::OnlineController &c) { c.words[101] = 0x0040; }},
        {"a discrete block at coil 18", empty,
         Join({{"l", "Enter", "d", "Enter", "Enter", "00018", "Enter"}}), "BAD REFERENCE",
         Join({{"00017", "Enter", "Enter"}, kBack}), Nodes({{4, 0}, {0, 3}, {18, 16}, {28, 0}}),
         [](vkt8::test::OnlineController &c) {
             c.words[98] = 1;
             c.descriptors = {{2, 0x40, 0x01, 0x01, 0x00, 28, 0, 0x00, 0x10, 'M', 'O', 'V', 'E'}};
         }},
        {"a link under row 7",
         empty,
         Join({{"Down", "Down", "Down", "Down", "Down", "Down"}, kRelay, {"v", "Enter"}}),
         "VERTICAL SHORT BLOCKED ",
         kBack,
         {}},
        {"a link under row 1",
         empty,
         Join({kRelay, {"v", "Enter"}, kBack}),
         "",
         {},
         Nodes({{4, 0}, {0, 0x80}})},
        {"F10 on the only contact", contact, {"F10"}, "", {}, Nodes({{4, 0}})},
        {"F10 on nothing", empty, {"F10"}, "NO ELEMENT", {}, {}},
        {"a refused coil", empty,
         Join({{"Left"}, kRelay, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter", "00001", "Enter"}}),
         "COIL USED ",
         // The column starts that went in before the coil was refused are
         // taken out again.
         kBack, empty,
         [](vkt8::test::OnlineController &c) {
             c.refuse = {{17, 6}};
         }},
        {"Inscol before column 1",
         contact,
         {"i", "Enter", "Enter", "p", "Enter"},
         "",
         {},
         Nodes({{4, 0}, {0, 0}, {0, 1}, {8, 256}})},
        {"Inscol beyond the last column",
         contact,
         {"Right", "Right", "i", "Enter", "Enter", "p", "Enter"},
         "",
         {},
         {}},
        {"Delcol", contact, {"i", "Enter", "d", "Enter", "p", "Enter"}, "", {}, Nodes({{4, 0}})},
        {"Insrow at row 1",
         contact,
         {"i", "Enter", "i", "Enter", "p", "Enter"},
         "",
         {},
         Nodes({{4, 0}, {0, 2}, {8, 256}})},
        {"Delrow over an empty row 1",
         Nodes({{4, 0}, {0, 2}, {8, 256}}),
         {"i", "Enter", "d", "d", "Enter", "p", "Enter"},
         "",
         {},
         Nodes({{4, 0}, {0, 1}, {8, 256}})},
        {"Delrow leaves a row with an element",
         contact,
         {"i", "Enter", "d", "d", "Enter", "p", "Enter"},
         "",
         {},
         {}},
        {"Clear and delete the network",
         Nodes({{4, 0}, {0, 1}, {8, 256}, {4, 0}}),
         {"c", "Enter", "Enter", "Enter"},
         "",
         {},
         Nodes({{4, 0}})},
        {"Clear keeping the network start",
         contact,
         {"c", "Enter", "Enter", "n"},
         "",
         {},
         Nodes({{4, 0}})},
        {"a damaged reply to the contact's insert", empty,
         Join({kRelay, {"Enter", "10001", "Enter"}}), "COMMUNICATION ERROR", kBack,
         // Inserted once by the controller, never sent again.
         Nodes({{4, 0}, {0, 1}, {8, 256}}),
         [](vkt8::test::OnlineController &c) { c.damageSub = 12; }},
        {"a refused contact", empty, Join({kRelay, {"Enter", "10001", "Enter"}}), "ERROR CODE  12",
         kBack, empty,
         [](vkt8::test::OnlineController &c) {
             c.refuse = {{12, 12}};
         }},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.what);
        plat::test::Harness h;
        vkt8::test::WriteColours(h);
        vkt8::test::OnlineController plc{h.serial};
        plc.SetLogic(c.logic);
        if (c.setUp) c.setUp(plc);
        h.keys.Type(K::Enter, " ", "e", K::Enter, "r", K::Enter, "1", K::Enter);
        TypeKeys(h.keys, c.keys);
        h.keys.Then([&] {
            EXPECT_EQ(vkt8::test::Row2(h.screen),
                      c.message.substr(0, c.message.find_last_not_of(' ') + 1));
        });
        if (!c.message.empty()) h.keys.Type(K::Enter);
        TypeKeys(h.keys, c.after);
        h.keys.Type("p", K::Enter, K::Esc, K::Enter);
        h.Run(vkt8::RunVkt8, Ends::ToOs());
        EXPECT_EQ(plc.Logic(), c.expected.empty() ? c.logic : c.expected);
    }
}

} // namespace
