// The on-line network editor against KSIM over its pseudo-terminal: logged in
// with the module's own sequence, its menus driven by the scripted keyboard,
// and KSIM's logic, coil-usage table and trace read through its control
// socket.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/frame.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/fast_line_port.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"
#include "vkt8/editor.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"

namespace plclink {
// Nodes in failure messages as "type:value".
inline void PrintTo(const LinkNode &n, std::ostream *os) {
    *os << int{n.type} << ":" << n.value;
}
} // namespace plclink

namespace vkt8::test {

// One network of KSIM's logic listing.
struct KsimNetwork {
    int number = 0, segment = 0;
    uint32_t start = 0, end = 0;
    // From the start-of-network node on; column starts as the link carries them.
    std::vector<plclink::LinkNode> nodes;
    std::vector<uint32_t> columns; // the addresses of the column starts
};

struct KsimLogic {
    std::vector<KsimNetwork> networks;
    std::vector<uint16_t> coils; // the value of every coil and latched coil node
    // What keeps the logic from being a well-formed sequence of networks.
    std::vector<std::string> faults;
};

// Reads KSIM's "dump logic" listing.
KsimLogic ParseLogicListing(const std::string &listing);

// The nodes of the editor's network in controller order, from its start node.
std::vector<plclink::LinkNode> NodesOf(const Network &net);

// The sub-function of a programming request in hex ("010D0317..." is 23);
// -1 for another function.
int SubFunctionOf(const std::string &hex);

class KsimEditor;
// Fails the test unless the network the editor shows is the one KSIM holds at
// its start address: number, segment, end, every node and column address.
void ExpectShownAsKsim(KsimEditor &k, const KsimLogic &logic);

// A ladder file of these nodes (column starts with their header as value),
// for KSIM's --ladder; its path.
std::string WriteLadder(const std::string &dir, const std::vector<plclink::LinkNode> &nodes);

class KsimEditor {
public:
    explicit KsimEditor(std::vector<std::string> ksimArgs = {});

    // Logs in as the module does; false (and a test failure) when it did not.
    bool LogIn();
    // Escape from whatever menu the keys so far end in until the editor menu
    // is left.
    void Leave();
    // The editor menu with the keys typed so far, until it is left by Prev.
    void RunEditorMenu(plat::test::Where where = plat::test::Where::Here());

    KsimLogic Logic();
    // The coils KSIM's coil-usage table marks, by index from 0.
    std::set<int> MarkedCoils();
    // The requests of KSIM's recent trace, in hex without their check values.
    std::vector<std::string> Requests();
    // The sub-functions of the programming requests (function 13) from
    // request `from` of Requests() on.
    std::vector<int> SubFunctionsSince(size_t from);
    std::string Row2() const;

    testsupport::ScratchDir dir;
    testsupport::KsimPeer ksim;
    plat::test::Harness h{dir.path};
    plat::RealPollClock clock;
    plat::LinuxSerialPort real{clock, dir.path};
    testsupport::FastLinePort port{real};
    plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};
    common::Frame frame{platform, {}};
    Screens screens{frame};
    OnlineLink link{port, screens};
    ControllerDescription controller;
    std::string mnemonicFile; // none unless a test names one
    bool stopped = true;
    // The reference and message editors are not there: their items redraw.
    NetworkEditor editor{{screens, link, controller, mnemonicFile, h.files, stopped, [] {}, [] {}}};
};

} // namespace vkt8::test
