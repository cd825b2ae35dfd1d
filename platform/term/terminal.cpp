/*
 * Puts a terminal into raw mode on the alternate screen, sends it what changed on the attached
 * Screen and decodes its bytes into keys. Screen writes arrive through ScreenChanged, which
 * flushes only when the last flush is old enough; the keyboard flushes through the same Terminal,
 * and taking a key restarts that clock. The signal handlers share g_term with the object: they
 * either restore the terminal before the process dies, or set a flag and write to a pipe that
 * ReadInput polls beside the input. Suspend and Resume go around a child program, and Restore may
 * be called more than once.
 */
#include "platform/term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/errors.h"

namespace plat::term {

namespace {

constexpr char kInitSequence[] = "\x1b[?1049h"      // alternate screen
                                 "\x1b[?7l"         // no autowrap: cell (25,80) never scrolls
                                 "\x1b[?1036;1039s" // save the meta-key modes ...
                                 "\x1b[?1036;1039h" // ... and make Alt send ESC
                                 "\x1b[3 q"         // blinking underline cursor
                                 "\x1b[0m\x1b[2J";
constexpr char kRestoreSequence[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1036;1039r\x1b[?1049l";

// What the signal handlers need to put the terminal back.  A process has one
// terminal, so this lives outside any object.
struct SignalState {
    int inFd = -1;
    int outFd = -1;
    termios saved{};
    bool haveSaved = false;
    // Written by handlers and read by ordinary code, hence volatile sig_atomic_t. While active is
    // 0, RestoreNow does nothing.
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t resized = 0;
    // A pipe written by OnResize, so that a poll without a time limit wakes up for a new window
    // size.
    int wake[2] = {-1, -1};
    std::terminate_handler previousTerminate = nullptr;
};
SignalState g_term;

// Goes on after a partial write or an interruption. A full non-blocking fd is waited for in steps
// of 100 ms; any other error drops the rest silently, as there is nowhere to report it.
void WriteRaw(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe.
void RestoreNow() {
    if (!g_term.active) return;
    // Cleared before the writing starts, so that a second fatal signal in the middle of the
    // restore does not begin it again.
    g_term.active = 0;
    WriteRaw(g_term.outFd, kRestoreSequence, sizeof kRestoreSequence - 1);
    if (g_term.haveSaved) ::tcsetattr(g_term.inFd, TCSANOW, &g_term.saved);
}

// Restores the terminal, then lets the signal take its default effect, so that the parent still
// sees a death by this signal. The raised signal stays blocked until the handler returns.
void OnFatalSignal(int sig) {
    RestoreNow();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnResize(int) {
    // The handler can land between a failed call and the test of its errno, which the write below
    // would overwrite.
    const int saved = errno;
    g_term.resized = 1;
    if (g_term.wake[1] >= 0) {
        const char b = 'w';
        // The result may be ignored: the pipe is non-blocking, and when it is full, the bytes
        // already in it wake the poll.
        [[maybe_unused]] const ssize_t n = ::write(g_term.wake[1], &b, 1);
    }
    errno = saved;
}

void OnTerminate() {
    RestoreNow();
    if (g_term.previousTerminate) g_term.previousTerminate();
    std::abort();
}

void InstallHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnFatalSignal;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = OnResize;
    // Interrupted reads and writes restart by themselves. poll never does: it fails with EINTR,
    // ReadInput returns, and the loop in Wait polls again and finds the wake byte.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, nullptr);
    ::sigaction(SIGCONT, &sa, nullptr);
    sa.sa_handler = SIG_IGN;
    sa.sa_flags = 0;
    ::sigaction(SIGPIPE, &sa, nullptr);
    g_term.previousTerminate = std::set_terminate(OnTerminate);
}

} // namespace

int64_t MonotonicNanos() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Terminal::Terminal(int inFd, int outFd, std::function<int64_t()> clock)
    : in_(inFd), out_(outFd), clock_(std::move(clock)) {
    g_term.inFd = in_;
    g_term.outFd = out_;
    // The pipe is made once per process and kept. If that fails, both ends are -1 and a resize is
    // noticed only at the next Flush.
    if (g_term.wake[0] < 0 && ::pipe2(g_term.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_term.wake[0] = g_term.wake[1] = -1;
    // False when inFd is no terminal: the modes are then left alone, but the escape sequences are
    // still written.
    g_term.haveSaved = ::tcgetattr(in_, &g_term.saved) == 0;
    InstallHandlers();
    // GNU screen erases with the terminal's own background unless told
    // otherwise; every other terminal of the suite's (and tmux, which sets
    // TMUX, inside screen) erases with the pen's.
    renderer_.SetBackColourErase(!(std::getenv("STY") && !std::getenv("TMUX")));
    EnterRaw();
    CheckResize();
}

Terminal::~Terminal() {
    Restore();
}

// Starts from the saved modes, not the current ones, so it can be repeated after a stop or a
// Suspend without piling up changes.
void Terminal::EnterRaw() {
    if (g_term.haveSaved) {
        termios raw = g_term.saved;
        // Like cfmakeraw: Ctrl-O, Ctrl-C and Ctrl-S arrive as bytes.
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                              ICRNL | IXON | IXOFF);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        raw.c_cflag |= CS8;
        // A read returns as soon as one byte is there, with no timer; the time limit for Esc is
        // kept in TakeKey.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(in_, TCSANOW, &raw);
    }
    WriteRaw(out_, kInitSequence, sizeof kInitSequence - 1);
    active_ = true;
    g_term.active = 1;
    renderer_.Invalidate();
}

void Terminal::Attach(Screen *screen) {
    if (screen_) screen_->SetObserver(nullptr);
    screen_ = screen;
    if (screen_) screen_->SetObserver(this);
    renderer_.Invalidate();
}

int Terminal::WakeFd() const {
    return g_term.wake[0];
}

void Terminal::CheckResize() {
    if (g_term.resized) {
        // Cleared before the size is read: a signal that comes later sets it again and is handled
        // by the next Flush, even if its wake byte is drained here.
        g_term.resized = 0;
        char buf[64];
        while (g_term.wake[0] >= 0 && ::read(g_term.wake[0], buf, sizeof buf) > 0) {
        }
        // After a stop and continue the shell may have reset the modes.
        if (active_) EnterRaw();
    }
    winsize ws{};
    if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        renderer_.SetSize(ws.ws_row, ws.ws_col);
    else
        renderer_.SetSize(Screen::kRows, Screen::kCols);
}

void Terminal::Flush() {
    // Restarted even when nothing can be sent, so that FlushIfDue does not come back at every
    // screen write while suspended.
    lastFlush_ = clock_();
    if (!screen_ || !active_) return;
    if (g_term.resized) CheckResize();
    const std::string bytes = renderer_.Render(*screen_);
    if (!bytes.empty()) WriteRaw(out_, bytes.data(), bytes.size());
}

void Terminal::FlushIfDue(int64_t interval) {
    // With the 40 ms of ScreenChanged, writes 10 and 30 ms after a flush only change the Screen;
    // one at 41 ms sends all three.
    if (clock_() - lastFlush_ >= interval) Flush();
}

void Terminal::ScreenChanged() {
    FlushIfDue(kFlushIntervalNanos);
}

void Terminal::Bell() {
    if (active_) WriteRaw(out_, "\a", 1);
}

void Terminal::Suspend() {
    if (!active_) return;
    // Must come before active_ is cleared, since Flush sends nothing while inactive.
    Flush();
    active_ = false;
    g_term.active = 0;
    if (g_term.haveSaved) ::tcsetattr(in_, TCSANOW, &g_term.saved);
}

void Terminal::Resume() {
    restored_ = false;
    EnterRaw();
    CheckResize();
}

void Terminal::Restore() {
    if (restored_) return;
    restored_ = true;
    if (active_ && screen_) Flush();
    active_ = false;
    g_term.active = 1; // RestoreNow runs once more even after a Suspend
    RestoreNow();
}

// ---------------------------------------------------------------- keyboard

void TerminalKeyboard::ReadInput(int timeoutMillis) {
    // Without a wake pipe only the first entry is polled, and the revents of the second stays 0
    // for the test below.
    pollfd fds[2] = {{term_.InFd(), POLLIN, 0}, {term_.WakeFd(), POLLIN, 0}};
    const int n = ::poll(fds, term_.WakeFd() >= 0 ? 2 : 1, timeoutMillis);
    if (n <= 0) return;
    if (fds[1].revents & POLLIN) {
        term_.CheckResize();
        term_.Flush();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t got = ::read(term_.InFd(), buf, sizeof buf);
        if (got > 0) {
            decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)));
            lastByte_ = MonotonicNanos();
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone: nobody is left to answer.
            throw ProgramExit(std::string());
        }
    }
}

// Gives a complete key, or, when a begun sequence has had no new byte for kEscapeMillis, expires
// it and takes what the decoder then yields. This tells a lone Esc from the start of a function
// key.
std::optional<KeyCode> TerminalKeyboard::TakeKey() {
    if (auto k = decoder_.Next()) return k;
    if (decoder_.Incomplete() &&
        MonotonicNanos() - lastByte_ >= KeyDecoder::kEscapeMillis * 1'000'000LL) {
        decoder_.Expire();
        return decoder_.Next();
    }
    return std::nullopt;
}

KeyCode TerminalKeyboard::Wait() {
    if (beforeWait) beforeWait();
    term_.Flush();
    if (peeked_) {
        const KeyCode k = *peeked_;
        peeked_.reset();
        term_.RestartFlushClock();
        return k;
    }
    for (;;) {
        if (auto k = TakeKey()) {
            term_.RestartFlushClock();
            return *k;
        }
        // No limit while nothing is half read; otherwise the time until the sequence expires,
        // rounded up. With 2.3 ms left this gives 3; rounding down would make the last fraction a
        // busy loop of zero timeouts.
        int timeout = -1;
        if (decoder_.Incomplete()) {
            const int64_t left =
                KeyDecoder::kEscapeMillis * 1'000'000LL - (MonotonicNanos() - lastByte_);
            timeout = left <= 0 ? 0 : static_cast<int>(left / 1'000'000) + 1;
        }
        ReadInput(timeout);
    }
}

// Keeps the key it finds in peeked_, where the next Poll, PollBetweenSteps or Wait takes it, so
// checking loses no key.
bool TerminalKeyboard::Available() {
    if (peeked_) return true;
    term_.FlushIfDue(Terminal::kCheckFlushNanos);
    ReadInput(0);
    peeked_ = TakeKey();
    if (peeked_) return true;
    // An empty check never returns sooner than 1 ms after the one before.
    const int64_t now = MonotonicNanos();
    // The second of two empty checks this close together sleeps in poll for up to 1 ms, ending
    // early on input, so a program that spins on the keyboard does not use up the processor.
    if (now - lastEmptyCheck_ < 1'000'000) {
        ReadInput(1);
        peeked_ = TakeKey();
    }
    lastEmptyCheck_ = MonotonicNanos();
    return peeked_.has_value();
}

// Differs from Poll in leaving out the 1 ms sleep after an empty check, so the steps between the
// calls are not slowed down.
std::optional<KeyCode> TerminalKeyboard::PollBetweenSteps() {
    if (!peeked_) {
        term_.FlushIfDue(Terminal::kCheckFlushNanos);
        ReadInput(0);
        peeked_ = TakeKey();
    }
    if (!peeked_) return std::nullopt;
    const KeyCode k = *peeked_;
    peeked_.reset();
    term_.RestartFlushClock();
    return k;
}

void TerminalKeyboard::DiscardTypedAhead() {
    peeked_.reset();
    // Bounded, so that a terminal that never stops sending cannot hold the
    // program here.
    for (int reads = 0; reads < 64; ++reads) {
        // Asked here because ReadInput does not tell whether it read anything. At 4096 bytes a
        // read, at most 262144 bytes are dropped.
        pollfd p{term_.InFd(), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
        ReadInput(0);
    }
    decoder_.Clear();
}

std::optional<KeyCode> TerminalKeyboard::Poll() {
    if (!Available()) return std::nullopt;
    const KeyCode k = *peeked_;
    peeked_.reset();
    term_.RestartFlushClock();
    return k;
}

} // namespace plat::term
