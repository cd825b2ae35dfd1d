// The terminal backend as a user meets it: PLATDEMO in a real terminal under
// tmux, keys sent with send-keys, the screen read with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string &command) {
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class TerminalSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Shell("command -v tmux").empty()) << "tmux is not installed (scripts/deps.sh)";
        demo_ = fs::path(Shell("readlink -f /proc/" + std::to_string(::getpid()) + "/exe"))
                    .parent_path() /
                "PLATDEMO";
        demo_ = fs::path(demo_.string().substr(0, demo_.string().find('\n')));
        ASSERT_TRUE(fs::exists(demo_)) << demo_;
        scratch_ = std::make_unique<testsupport::ScratchDir>("keldrin-smoke");
        dir_ = scratch_->path;
        tmux_ = "tmux -L keldrin-smoke-" + std::to_string(::getpid()) + " ";
    }
    void TearDown() override {
        if (!tmux_.empty()) Shell(tmux_ + "kill-server 2>/dev/null");
        scratch_.reset();
    }
    // Starts `command` in an 80x25 terminal in the scratch directory.
    void Start(const std::string &command, int cols = 80, int rows = 25) {
        Shell(tmux_ + "new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
              " -c " + dir_.string() + " '" + command + "'");
    }
    void Keys(const std::string &keys) { Shell(tmux_ + "send-keys " + keys); }
    std::string Row(int row) {
        std::string screen = Shell(tmux_ + "capture-pane -p");
        size_t pos = 0;
        for (int r = 1; r < row && pos != std::string::npos; ++r) {
            pos = screen.find('\n', pos);
            if (pos != std::string::npos) ++pos;
        }
        if (pos == std::string::npos) return {};
        return screen.substr(pos, screen.find('\n', pos) - pos);
    }
    // Polls the terminal until the condition holds (20 s at most: a loaded
    // machine may be slow to start a program; a passing test never waits that long).
    bool WaitFor(const std::function<bool()> &condition) {
        for (int i = 0; i < 1000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }
    bool RowHas(int row, const std::string &text) {
        return WaitFor([&] { return Row(row).find(text) != std::string::npos; });
    }

    std::unique_ptr<testsupport::ScratchDir> scratch_;
    fs::path demo_, dir_;
    std::string tmux_;
};

TEST_F(TerminalSmoke, GlyphsKeysProgramStartAndRestore) {
    // The shell records the terminal modes after the program ends.
    Start(demo_.string() + "; stty -a > modes.txt; sleep 30");
    ASSERT_TRUE(RowHas(1, "╔═╡ Platform demo ╞═╗ █ √ ◄═╛ ░▒▓")) << Row(1);
    EXPECT_TRUE(RowHas(1, "start 1"));

    const struct {
        const char *key;
        const char *code;
    } keys[] = {
        {"F1", "00 3B"},  {"F10", "00 44"},  {"C-PPage", "00 84"}, {"C-NPage", "00 76"},
        {"M-h", "00 23"}, {"BTab", "00 0F"}, {"End", "00 4F"},     {"DC", "00 53"},
        {"Escape", "1B"}, {"C-o", "0F"},     {"BSpace", "08"},
    };
    for (const auto &k : keys) {
        Keys(k.key);
        EXPECT_TRUE(RowHas(20, std::string("Last key: ") + k.code)) << k.key << ": " << Row(20);
    }

    // Blink and colours arrive as SGR.
    const std::string escapes = Shell(tmux_ + "capture-pane -p -e");
    EXPECT_NE(escapes.find("\x1b[5m"), std::string::npos);
    EXPECT_NE(escapes.find("\x1b[97m\x1b[44m"), std::string::npos);

    // A printer that is a file in the working directory.
    std::ofstream(dir_ / "LPT1").close();
    Keys("p");
    EXPECT_TRUE(WaitFor([&] { return fs::file_size(dir_ / "LPT1") > 0; }));

    // Program start replaces the running program.
    Keys("x");
    EXPECT_TRUE(RowHas(1, "start 2")) << Row(1);

    // A child program gets the terminal and gives it back repainted.
    Keys("c");
    EXPECT_TRUE(RowHas(1, "start 3")) << Row(1);
    Keys("q");
    EXPECT_TRUE(RowHas(23, "child ended 0")) << Row(23);
    EXPECT_TRUE(RowHas(1, "start 2")) << Row(1);

    // Too small a terminal shows the message, enlarged it repaints.
    Shell(tmux_ + "resize-window -x 70 -y 20");
    EXPECT_TRUE(RowHas(1, "Terminal too small: need 80x25")) << Row(1);
    Shell(tmux_ + "resize-window -x 80 -y 25");
    EXPECT_TRUE(RowHas(1, "start 2")) << Row(1);

    Keys("q");
    ASSERT_TRUE(WaitFor(
        [&] { return fs::exists(dir_ / "modes.txt") && fs::file_size(dir_ / "modes.txt") > 0; }));
    std::ifstream in(dir_ / "modes.txt");
    const std::string modes((std::istreambuf_iterator<char>(in)), {});
    for (const char *mode : {"-icanon", "-echo ", "-isig", "-icrnl", "-opost", "-ixon"})
        EXPECT_EQ(modes.find(mode), std::string::npos) << mode << " left behind: " << modes;
}

TEST_F(TerminalSmoke, StartingAMissingProgramSaysSoAndFails) {
    Start(demo_.string() + " 2> err.txt; echo $? > status.txt; sleep 30");
    ASSERT_TRUE(RowHas(1, "Platform demo"));
    Keys("n");
    ASSERT_TRUE(WaitFor(
        [&] { return fs::exists(dir_ / "status.txt") && fs::file_size(dir_ / "status.txt") > 0; }));
    std::ifstream status(dir_ / "status.txt"), err(dir_ / "err.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(status)), {}), "127\n");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(err)), {}),
              "NOSUCHPROGRAM: No such file or directory\n");
}

TEST_F(TerminalSmoke, TerminateSignalRestoresTheTerminal) {
    Start(demo_.string() + "; stty -a > modes.txt; sleep 30");
    ASSERT_TRUE(RowHas(1, "Platform demo"));
    // The pane's shell runs the demo as its only child.
    const std::string shell = Shell(tmux_ + "list-panes -F '#{pane_pid}'");
    const std::string demo = Shell("pgrep -P " + shell.substr(0, shell.find('\n')));
    ASSERT_FALSE(demo.empty());
    Shell("kill -TERM " + demo.substr(0, demo.find('\n')));
    ASSERT_TRUE(WaitFor(
        [&] { return fs::exists(dir_ / "modes.txt") && fs::file_size(dir_ / "modes.txt") > 0; }));
    std::ifstream in(dir_ / "modes.txt");
    const std::string modes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
}

} // namespace
