/*
 * Runs the on-line network editor against a live KSIM and compares what the editor shows with what
 * KSIM holds. A menu test constructs the object, which sets up KSIM, logs in, types keys into the
 * harness script, ends it with Leave and then calls RunEditorMenu, which plays the script.
 * Afterwards KSIM's logic listing is parsed into the same node form that NodesOf gives for the
 * editor's own network, so the two compare directly.
 */
#include "ksim_editor.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>

#include "common/colour_table.h"
#include "tests/support/ksim_ladder.h"
#include "tests/support/ksim_trace.h"
#include "vkt8/session.h"

namespace vkt8::test {

namespace {

// From 28 up, the low five bits decide: 60 & 31 is 28 and passes, 33 & 31 is 1 and does not.
bool KnownType(int type) {
    return (type >= node::Null && type <= node::Div) || (type >= 28 && (type & 31) >= 28);
}

} // namespace

KsimLogic ParseLogicListing(const std::string &listing) {
    KsimLogic logic;
    std::istringstream in(listing);
    KsimNetwork *net = nullptr;
    int columnRows = -1, nodesInColumn = 0;
    bool ended = false;
    // A fault is noted with its address and the reading goes on, so one listing can report
    // several.
    auto fault = [&](uint32_t at, const std::string &what) {
        logic.faults.push_back(std::to_string(at) + ": " + what);
    };
    auto closeColumn = [&](uint32_t at) {
        // Each set bit of the row mask needs one node: rows 5, binary 101, wants two. -1 means no
        // column is open, which differs from an open column with mask 0.
        if (columnRows >= 0 && nodesInColumn != std::popcount(static_cast<unsigned>(columnRows)))
            fault(at, "a column with " + std::to_string(nodesInColumn) + " nodes for rows " +
                          std::to_string(columnRows));
        columnRows = -1;
        nodesInColumn = 0;
    };
    auto closeNetwork = [&](uint32_t at) {
        closeColumn(at);
        // A network's end is known only when the next marker arrives: it is the address just
        // before it.
        if (net) net->end = at - 1;
        net = nullptr;
    };
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        uint32_t at = 0;
        std::string kind;
        if (!(words >> at >> kind)) continue;
        if (ended) fault(at, "logic after the end of logic");
        if (kind == "END") {
            closeNetwork(at);
            ended = true;
        } else if (kind == "SEGMENT") {
            closeNetwork(at);
        } else if (kind == "NETWORK") {
            closeNetwork(at);
            KsimNetwork n;
            std::string word;
            words >> n.number >> word >> n.segment;
            n.start = at;
            n.nodes.push_back({node::NetworkStart, 0});
            logic.networks.push_back(n);
            // The pointer is good until the next push_back, which may move the networks;
            // closeNetwork clears it before that.
            net = &logic.networks.back();
        } else if (kind == "COLUMN") {
            closeColumn(at);
            std::string rowsWord, linksWord;
            unsigned rows = 0, links = 0;
            words >> rowsWord >> std::hex >> rows >> linksWord >> links;
            if (!net) {
                fault(at, "a column outside a network");
                continue;
            }
            // Testing for equality reports the excess once, as the column is added all the same.
            if (net->columns.size() == kColumns) fault(at, "a twelfth column");
            net->columns.push_back(at);
            // Rows fill the low seven bits and links begin at bit 7: rows 0 with links 1 gives
            // 0x80, a link under row 1.
            net->nodes.push_back(ColumnStart(static_cast<uint16_t>(rows | links << 7)));
            columnRows = static_cast<int>(rows);
        } else if (kind == "NODE") {
            int type = 0;
            unsigned value = 0;
            words >> type >> value;
            if (!KnownType(type)) fault(at, "node type " + std::to_string(type));
            if (!net || columnRows < 0) {
                fault(at, "a node outside a column");
                continue;
            }
            ++nodesInColumn;
            net->nodes.push_back({static_cast<uint8_t>(type), static_cast<uint16_t>(value)});
            if (IsCoil(static_cast<uint8_t>(type)))
                logic.coils.push_back(static_cast<uint16_t>(value));
        }
    }
    if (!ended) logic.faults.push_back("no end of logic");
    return logic;
}

std::vector<plclink::LinkNode> NodesOf(const Network &net) {
    std::vector<plclink::LinkNode> nodes = {{node::NetworkStart, 0}};
    for (int c = 1; c <= net.LastColumn(); ++c) {
        const Column &col = net.At(c);
        // A column without nodes still gives its start, as it does in KSIM's listing.
        nodes.push_back(ColumnStart(col.header));
        for (int r = 1; r <= kRows; ++r)
            if (col.Occupied(r)) nodes.push_back(col.rows[static_cast<size_t>(r)]);
    }
    return nodes;
}

void ExpectShownAsKsim(KsimEditor &k, const KsimLogic &logic) {
    const Network &net = k.editor.Shown();
    ASSERT_TRUE(net.Shown()) << "no network shown";
    const KsimNetwork *held = nullptr;
    for (const KsimNetwork &n : logic.networks)
        if (n.start == net.start) held = &n;
    ASSERT_NE(held, nullptr) << "no network starts at " << net.start;
    EXPECT_EQ(net.number, held->number);
    EXPECT_EQ(net.segment, held->segment);
    EXPECT_EQ(net.end, held->end);
    EXPECT_EQ(NodesOf(net), held->nodes);
    // Columns beyond the last one KSIM holds must show address 0.
    for (size_t c = 1; c <= kColumns; ++c)
        EXPECT_EQ(net.address[c], c <= held->columns.size() ? held->columns[c - 1] : 0u)
            << "column " << c;
}

std::string WriteLadder(const std::string &dir, const std::vector<plclink::LinkNode> &nodes) {
    const std::string path = dir + "/LADDER";
    testsupport::WriteKsimLadder(path, nodes);
    return path;
}

// The lambda is called on the spot because ksim needs its full argument list while the members are
// being initialised. The caller's arguments come after the fixed ones.
KsimEditor::KsimEditor(std::vector<std::string> ksimArgs)
    : ksim(dir.path, [&] {
          std::vector<std::string> args = {"--pace", "off", "--reset-ms", "0"};
          args.insert(args.end(), ksimArgs.begin(), ksimArgs.end());
          return args;
      }()) {
    frame.Colours() = common::DefaultColourTable();
}

bool KsimEditor::LogIn() {
    EXPECT_TRUE(ksim.Ready()) << ksim.Output();
    if (!ksim.Ready()) return false;
    ConnectionSettings settings;
    const bool in = Login(link, settings, controller) == LoginOutcome::Done;
    EXPECT_TRUE(in) << "log-in to KSIM";
    return in;
}

void KsimEditor::Leave() {
    // The menu line is read when the script gets here, not when Leave is called. Each pass types
    // one Esc and, unless that left the editor menu, queues another check.
    h.keys.Then([this] {
        const bool editorMenu = h.screen.Text(1, 1, 20) == "Rd/net Newnet Ins/dl";
        h.keys.Type(plat::keys::Esc);
        if (!editorMenu) Leave();
    });
}

void KsimEditor::RunEditorMenu(plat::test::Where where) {
    h.Run(
        [&](plat::Platform &) {
            // These members draw through this object's own platform, whose port leads to KSIM, so
            // the lambda's argument goes unused.
            screens.DrawEditorScreen();
            editor.Draw();
            editor.RunEditorMenu();
        },
        plat::test::Ends::Returned(), where);
}

KsimLogic KsimEditor::Logic() {
    return ParseLogicListing(ksim.Command("dump logic"));
}

std::set<int> KsimEditor::MarkedCoils() {
    std::set<int> marked;
    // Word 76 gives the table's length in words and word 77 its address. The top bit is the lowest
    // coil: 0x2000 in the second word is 16 * 1 + 2, coil 18.
    const long words = ksim.Word(0, 76), table = ksim.Word(0, 77);
    for (long w = 0; w < words; ++w) {
        const long bits = ksim.Word(0, static_cast<int>(table + w));
        for (int b = 0; b < 16; ++b)
            if (bits & (0x8000 >> b)) marked.insert(static_cast<int>(16 * w + b));
    }
    return marked;
}

std::vector<std::string> KsimEditor::Requests() {
    std::istringstream trace(ksim.Command("trace"));
    return testsupport::TraceRequests(trace);
}

int SubFunctionOf(const std::string &hex) {
    // The length test comes first, since substr would throw on a very short request.
    // "010D050608000A91" gives 6.
    return hex.size() >= 8 && hex.rfind("010D", 0) == 0 ? std::stoi(hex.substr(6, 2), nullptr, 16)
                                                        : -1;
}

std::vector<int> KsimEditor::SubFunctionsSince(size_t from) {
    const std::vector<std::string> requests = Requests();
    std::vector<int> subs;
    // The index fits only while the trace still begins with the same request as when it was taken.
    for (size_t i = from; i < requests.size(); ++i)
        if (int sub = SubFunctionOf(requests[i]); sub >= 0) subs.push_back(sub);
    return subs;
}

std::string KsimEditor::Row2() const {
    std::string row = h.screen.Text(2, 1, 80);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

} // namespace vkt8::test
