// PCXFER's transfers against KSIM over its pseudo-terminal: the real link,
// the Linux serial port (counting the requests written) and the project files
// in a scratch directory, as the transfer tests and the fault matrix use them.
#pragma once

#include <string>
#include <vector>

#include "common/frame.h"
#include "common/project_settings.h"
#include "link/link.h"
#include "link/screen_ui.h"
#include "pcxfer/project_files.h"
#include "pcxfer/screens.h"
#include "pcxfer/transfers.h"
#include "platform/cp437.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/support/counting_port.h"
#include "tests/support/fast_line_port.h"
#include "tests/support/ksim_process.h"

namespace pcxfer::test {

using namespace plat::literals;

using testsupport::CountingPort;

// The line at the rate of the settings, or a fast line (FastLinePort) for a
// test that is not about the line time.
enum class Line { AtItsRate, Fast };

struct Station {
    explicit Station(const std::string &dir,
                     std::vector<std::string> ksimArgs = {"--pace", "off", "--reset-ms", "0"},
                     Line line = Line::AtItsRate, plclink::LinkParams params = {})
        : ksim(dir, std::move(ksimArgs)), h(dir), real(clock, dir), fast(real),
          port(line == Line::Fast ? static_cast<plat::SerialPort &>(fast) : real),
          platform{h.screen, h.keys, h.files, h.lists, port, h.launcher},
          frame(platform,
                {.title = "╡ Upload/Download Program ╞"_cp, .titleColumn = 26, .banner = {}}),
          screenUi(platform, {}), ui(screenUi, screenUi.Printer()), link(port, ui, params),
          view(frame, screenUi.Printer()), channel(link, settings),
          files(h.files, frame.Settings()), xfer(channel, view, files) {
        frame.Settings() = common::CompleteSettings("PUMP", "LIB");
    }

    std::string settings = "COM1:19200,E,8,1,cs,ds,cd";
    testsupport::KsimPeer ksim;
    plat::test::Harness h;
    plat::RealPollClock clock;
    plat::LinuxSerialPort real;
    testsupport::FastLinePort fast;
    CountingPort port; // around the real port or the fast line
    plat::Platform platform;
    common::Frame frame;
    plclink::ScreenLinkUi screenUi;
    TransferLinkUi ui;
    plclink::Link link;
    ScreenTransferView view;
    LinkChannel channel;
    DiskProjectFiles files;
    Transfers xfer;

    Bytes File(const std::string &name) {
        return h.files.Exists(name) ? h.files.ReadAll(name) : Bytes{};
    }
    void Put(const std::string &name, const Bytes &b) { h.files.WriteAll(name, b); }
    std::string Row(int row) { return h.screen.Text(row, 1, 80); }
};

} // namespace pcxfer::test
