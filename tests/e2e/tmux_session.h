// Runs a program of the suite in a real terminal: a detached 80x25 tmux
// session on a private server, in a scratch project directory.
//
//   e2e::TmuxSession t;                          // fresh scratch directory
//   t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
//   t.CopyHelpFiles();
//   t.WriteDefaultColours();
//   t.Start("LADEDIT");                          // from $KELDRIN_BIN
//   ASSERT_TRUE(t.WaitFor("Ladder Program"));    // screen text, UTF-8
//   t.Keys({"M-h"});                             // tmux key names
//   t.Type("PUMP");                              // literal text
//   EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
//
// Every session has its own tmux server (a socket in the scratch directory),
// also when two sessions share a directory, so tests run in parallel, never
// touch the user's tmux and never see each other's panes.  The pane stays
// after the program ends so that its last screen and exit status can be read.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace e2e {

class TmuxSession {
public:
    // Without a directory a fresh one is made under $TMPDIR and removed at
    // the end.
    explicit TmuxSession(std::string directory = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    const std::string &Dir() const { return dir_; }
    // $KELDRIN_BIN (build/bin) and $KELDRIN_SOURCE (the repository).
    static std::string BinDir();
    static std::string SourceDir();

    void WriteFile(std::string_view name, std::string_view bytes) const;
    std::string ReadFile(std::string_view name) const;
    bool Exists(std::string_view name) const;
    // SHINX and SHELP from the build (build/data).
    void CopyHelpFiles() const;
    // The demo project as make run lays it out: the help files, then every
    // build/tools/mkdemo_* tool in name order (later tools derive their files
    // from what earlier ones wrote).  False when a tool fails.
    bool LayOutDemo() const;
    // VKT7.INI with the default colour table, so no program stops to say it
    // is missing.
    void WriteDefaultColours() const;

    // Starts build/bin/<program> in the scratch directory, in a terminal of
    // 80x25 unless told otherwise.
    void Start(std::string_view program, int cols = 80, int rows = 25);
    // Resizes the terminal, as a user dragging the window.
    void Resize(int cols, int rows);
    // tmux key names: "Enter", "Escape", "Up", "F1", "PPage", "C-PPage", "M-h", "BTab" ...
    // Escape followed at once by another key reads as an Alt key, as in any
    // terminal: wait for the screen to answer the Escape first.
    void Keys(const std::vector<std::string> &keys);
    // Literal text, typed key by key.
    void Type(std::string_view text);

    // The screen as text (UTF-8, one line a row), or with the SGR sequences.
    std::string Capture(bool withEscapes = false) const;
    // Row 1-25 of the screen.
    std::string Row(int row) const;
    // Waits until the screen shows the text; false after the timeout (generous:
    // a loaded machine may be slow, a passing test never waits it out).
    bool WaitFor(std::string_view text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until the condition holds (a file written, ...); false after the
    // timeout.  Use it where the screen shows the answer before the program
    // has done the work, as a field that echoes what was typed.
    bool WaitUntil(const std::function<bool()> &condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until the text is gone from row `row` (0: the whole screen).
    bool WaitGone(std::string_view text, int row = 0,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Waits until the program has ended; its exit status, or nullopt after
    // the timeout.
    std::optional<int>
    WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The name of the program now running in the pane ("MAINMENU" after a
    // program started the main menu in its place).
    std::string CurrentCommand() const;

private:
    std::string Tmux(const std::string &args) const;

    std::string dir_;
    std::unique_ptr<testsupport::ScratchDir> scratch_; // when the test gave no directory
    std::string socket_;
    bool started_ = false;
};

// Quotes a string for /bin/sh.
std::string ShellQuote(std::string_view s);

} // namespace e2e
