// The real terminal: raw mode, the alternate screen, the screen renderer and
// the keyboard.  The terminal is restored on every way out: normal end,
// SIGTERM, SIGHUP, SIGINT, a crash signal and std::terminate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/term/key_decoder.h"
#include "platform/term/renderer.h"

namespace plat::term {

int64_t MonotonicNanos();

class Terminal : public ScreenObserver {
public:
    static constexpr int64_t kFlushIntervalNanos = 40'000'000;
    // Keyboard checks flush at most this often (a blocking wait always does).
    static constexpr int64_t kCheckFlushNanos = 16'000'000;

    // Raw mode on inFd (when it is a terminal), init sequence to outFd.
    // The clock times the flushes (tests pass their own).
    explicit Terminal(int inFd = 0, int outFd = 1, std::function<int64_t()> clock = MonotonicNanos);
    // Full restore (leaves the alternate screen).
    ~Terminal() override;
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void Attach(Screen *screen);

    void ScreenChanged() override;
    void FlushScreen() override { Flush(); }
    void Bell() override;
    // Sends what changed, in one write.
    void Flush();
    // Flushes when the last flush is at least `interval` old.
    void FlushIfDue(int64_t interval);
    // A key has been taken: the work it starts gets a full interval before
    // a screen write flushes, so a quick answer to a key goes out whole at
    // the next wait instead of its first line on its own.
    void RestartFlushClock() { lastFlush_ = clock_(); }

    // Back to the saved terminal modes, staying in the alternate screen
    // (before exec or a child program).
    void Suspend();
    // Raw mode and the init sequence again; the next flush repaints all.
    void Resume();
    // Full restore: modes, cursor, autowrap, main screen.
    void Restore();

    int InFd() const { return in_; }
    int WakeFd() const;
    // Looks for a resize (or a continue after stop) and repaints.
    void CheckResize();

private:
    void EnterRaw();
    int in_, out_;
    bool active_ = false;
    bool restored_ = false;
    Screen *screen_ = nullptr;
    Renderer renderer_;
    std::function<int64_t()> clock_;
    int64_t lastFlush_ = 0;
};

// The keyboard of the terminal.  Wait() and the checks flush the screen.
class TerminalKeyboard : public Keyboard {
public:
    explicit TerminalKeyboard(Terminal &terminal) : term_(terminal) {}
    bool Available() override;
    std::optional<KeyCode> Poll() override;
    std::optional<KeyCode> PollBetweenSteps() override;
    KeyCode Wait() override;
    // Reads and drops everything the terminal has sent, a sequence begun
    // included.
    void DiscardTypedAhead() override;
    // Runs before every Wait() (the list devices submit print jobs there).
    std::function<void()> beforeWait;

private:
    // Reads what the terminal has, waiting up to timeoutMillis (-1 = no
    // limit, 0 = not at all).
    void ReadInput(int timeoutMillis);
    std::optional<KeyCode> TakeKey();

    Terminal &term_;
    KeyDecoder decoder_;
    std::optional<KeyCode> peeked_;
    int64_t lastByte_ = 0;
    int64_t lastEmptyCheck_ = 0;
};

} // namespace plat::term
