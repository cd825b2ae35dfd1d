// The demo project as make run lays it out: its ladder program goes into the
// simulated controller that make run starts beside it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/support/ksim_process.h"
#include "tmux_session.h"

namespace {

std::string Output(const std::string &command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), n);
    return out;
}

// The lines of a text without the blanks at their ends (a name line of the
// installation's definitions may carry one that the controller drops).
std::string WithoutTrailingBlanks(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        out += c;
    }
    return out;
}

std::string Ksim() {
    return e2e::ShellQuote(e2e::TmuxSession::BinDir() + "/KSIM");
}

// KSIM started from the memory image in the directory, answering at once.
class Simulator {
public:
    explicit Simulator(const e2e::TmuxSession &t) {
        ok = process.Start(t.Dir(), {"--pace", "off", "--reset-ms", "200"});
    }
    // Ends KSIM, which saves its memory in KSIM.IMG and removes COM1.
    void Stop() { process.Terminate(); }
    testsupport::KsimProcess process;
    bool ok = false;
};

TEST(DemoE2e, TheDemoLadderDownloadsIntoTheControllerOfMakeRun) {
    e2e::TmuxSession t;
    // Not on a terminal, run-demo.sh lays the project out, starts KSIM and
    // stops it again, which leaves the controller's memory in KSIM.IMG.
    const std::string layout =
        "DEMO_DIR=" + e2e::ShellQuote(t.Dir()) + " bash " +
        e2e::ShellQuote(e2e::TmuxSession::SourceDir() + "/scripts/run-demo.sh") + " " +
        e2e::ShellQuote(e2e::TmuxSession::BinDir() + "/..") + " </dev/null >" +
        e2e::ShellQuote(t.Dir() + "/run-demo.log") + " 2>&1";
    ASSERT_EQ(std::system(layout.c_str()), 0) << t.ReadFile("run-demo.log");
    ASSERT_TRUE(t.Exists("KSIM.IMG"));
    ASSERT_TRUE(t.Exists("DEMO"));

    Simulator ksim(t);
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("Upload/Download Program"));
    t.Keys({"d"});
    ASSERT_TRUE(t.WaitFor("Complete"));
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("DOWNLOAD      LADDER"));
    // The box's only word is that the download is complete.
    ASSERT_TRUE(t.WaitFor("Download Complete")) << t.Capture();
    EXPECT_EQ(t.Capture().find("Environment mismatch"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("DOWNLOAD")) << t.Capture();

    // The demo's environment is the controller's own: an environment upload
    // writes DEMO.EVN again, definition for definition as it was.
    const std::string environment = t.ReadFile("DEMO.EVN");
    t.Keys({"u"});
    ASSERT_TRUE(t.WaitFor("Environment"));
    t.Keys({"Up", "Enter"});
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("UPLOAD")) << t.Capture();
    EXPECT_EQ(WithoutTrailingBlanks(t.ReadFile("DEMO.EVN")), WithoutTrailingBlanks(environment));
    ksim.Stop();

    // LADEDIT opens the demo program on that environment.
    e2e::TmuxSession editor(t.Dir());
    editor.Start("LADEDIT");
    ASSERT_TRUE(editor.WaitFor("START")) << editor.Capture();
    EXPECT_EQ(editor.Capture().find("Error"), std::string::npos) << editor.Capture();

    const std::string logic =
        Output("cd " + e2e::ShellQuote(t.Dir()) + " && " + Ksim() + " --dump KSIM.IMG logic");
    EXPECT_NE(logic.find("NETWORK 3"), std::string::npos) << logic;
    EXPECT_NE(logic.find("END OF LOGIC"), std::string::npos) << logic;
}

} // namespace
