/*
 * Drives a terminal program through the tmux command line: each action becomes a quoted shell
 * command, and what tmux prints is the only thing read back. The constructor settles the
 * directory, the socket path and the configuration file; Start then launches the server that keys,
 * captures and waits talk to, so project files are best written before it. The waits poll the pane
 * until a condition holds or time runs out. The destructor ends the server if one was started.
 */
#include "tmux_session.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

// Inside single quotes only the quote itself is special, so it closes the string, adds an escaped
// quote and reopens: it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

namespace {

// Returns the command's standard output and drops its exit status; it throws only when popen
// itself fails.
std::string Run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

// A variable set to the empty string counts as unset.
std::string EnvOr(const char *name, const std::string &fallback) {
    const char *v = std::getenv(name);
    return v && *v ? v : fallback;
}

} // namespace

std::string TmuxSession::BinDir() {
    return EnvOr("KELDRIN_BIN", KELDRIN_BIN_DIR);
}
std::string TmuxSession::SourceDir() {
    return EnvOr("KELDRIN_SOURCE", KELDRIN_SOURCE_DIR);
}

TmuxSession::TmuxSession(std::string directory) : dir_(std::move(directory)) {
    if (dir_.empty()) {
        scratch_ = std::make_unique<testsupport::ScratchDir>("keldrin-e2e");
        dir_ = scratch_->path;
    }
    // Made absolute because the path goes into the socket name and the commands given to tmux,
    // which must not depend on the current directory.
    dir_ = fs::absolute(dir_).string();
    // A server of its own for every session, even for two sessions on one
    // directory: a second session on the socket of the first would talk to
    // its server, which may still be going away after the first ended.
    static std::atomic<unsigned> sessions{0};
    // The process id separates test processes and the counter separates sessions within one:
    // process 4242 gets .tmux-4242-0, then .tmux-4242-1.
    socket_ = dir_ + "/.tmux-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++);
    std::ofstream conf(dir_ + "/.tmux.conf");
    // Without the status line every row belongs to the program; remain-on-exit keeps the dead pane
    // for WaitForExit and a last Capture.
    conf << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n";
}

TmuxSession::~TmuxSession() {
    // Runs before the members are destroyed, so the kill command still finds the socket in the
    // scratch directory.
    if (started_) Run("tmux -S " + ShellQuote(socket_) + " kill-server >/dev/null 2>&1");
}

// Errors from tmux are discarded, so a failed command shows up as missing output.
std::string TmuxSession::Tmux(const std::string &args) const {
    return Run("tmux -S " + ShellQuote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxSession::WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(dir_ + "/" + std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file; Exists tells
// them apart.
std::string TmuxSession::ReadFile(std::string_view name) const {
    std::ifstream in(dir_ + "/" + std::string(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TmuxSession::Exists(std::string_view name) const {
    return fs::exists(dir_ + "/" + std::string(name));
}

void TmuxSession::CopyHelpFiles() const {
    const fs::path data = fs::path(BinDir()) / ".." / "data";
    for (const char *f : {"SHINX", "SHELP"})
        fs::copy_file(data / f, fs::path(dir_) / f, fs::copy_options::overwrite_existing);
}

bool TmuxSession::LayOutDemo() const {
    CopyHelpFiles();
    std::vector<fs::path> tools;
    for (const auto &tool : fs::directory_iterator(fs::path(BinDir()) / ".." / "tools"))
        if (tool.path().filename().string().rfind("mkdemo_", 0) == 0) tools.push_back(tool.path());
    // directory_iterator promises no order, so the name order has to be made here.
    std::sort(tools.begin(), tools.end());
    for (const auto &tool : tools)
        if (std::system((ShellQuote(tool.string()) + " " + ShellQuote(dir_)).c_str()) != 0)
            return false;
    return true;
}

void TmuxSession::WriteDefaultColours() const {
    std::string ini;
    for (int v : {0,  14, 1,  1, 14, 15, 0,  15, 30, 1, 4,  15, 14, 0, 14, 15, 15, 4,
                  15, 0,  15, 0, 15, 15, 15, 14, 15, 9, 15, 0,  14, 0, 14, 1,  0,  1})
        ini += " " + std::to_string(v) + " \r\n";
    WriteFile("VKT7.INI", ini);
}

void TmuxSession::Start(std::string_view program, int cols, int rows) {
    // Quoted twice: once for the shell that tmux starts in the pane, once for the shell that runs
    // tmux. The exec replaces the pane's shell with the program, so the pane's exit status is the
    // program's own.
    const std::string exe = fs::absolute(fs::path(BinDir()) / std::string(program)).string();
    Run("tmux -S " + ShellQuote(socket_) + " -f " + ShellQuote(dir_ + "/.tmux.conf") +
        " new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c " +
        ShellQuote(dir_) + " " + ShellQuote("exec " + ShellQuote(exe)) + " 2>&1");
    started_ = true;
}

void TmuxSession::Resize(int cols, int rows) {
    Tmux("resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

void TmuxSession::Keys(const std::vector<std::string> &keys) {
    std::string args = "send-keys -t 0";
    for (const auto &k : keys)
        args += " " + ShellQuote(k);
    Tmux(args);
}

void TmuxSession::Type(std::string_view text) {
    // With -l tmux does not look up key names, so "Enter" is typed as five letters.
    Tmux("send-keys -t 0 -l " + ShellQuote(text));
}

std::string TmuxSession::Capture(bool withEscapes) const {
    return Tmux(std::string("capture-pane -p -t 0") + (withEscapes ? " -e" : ""));
}

// Rows count from 1; a row beyond the captured text gives an empty string.
std::string TmuxSession::Row(int row) const {
    std::istringstream s(Capture());
    std::string line;
    for (int r = 1; std::getline(s, line); ++r)
        if (r == row) return line;
    return {};
}

bool TmuxSession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::WaitGone(std::string_view text, int row,
                           std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&] { return (row == 0 ? Capture() : Row(row)).find(text) == std::string::npos; }, timeout);
}

bool TmuxSession::WaitUntil(const std::function<bool()> &condition,
                            std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so the condition is tried at least once even with a zero
        // timeout, and once more after the last sleep.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A running pane prints 0 first and the loop goes on; "1 3" means ended with status 3. The
        // single quotes keep the shell from splitting the format at its space.
        std::istringstream s(Tmux("display-message -p -t 0 '#{pane_dead} #{pane_dead_status}'"));
        int dead = 0, status = 0;
        if (s >> dead && dead == 1) {
            s >> status;
            return status;
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

std::string TmuxSession::CurrentCommand() const {
    std::string c = Tmux("display-message -p -t 0 '#{pane_current_command}'");
    // tmux ends its answer with a newline, which would defeat an exact comparison with a program
    // name.
    while (!c.empty() && (c.back() == '\n' || c.back() == ' '))
        c.pop_back();
    return c;
}

} // namespace e2e
