#include "platform/serial_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace plat {

namespace {

constexpr int64_t kSecond = 1'000'000'000;
// Bytes read from the driver but not yet in the queue; a peer that sends more
// than this without pause loses the rest, as it would lose it in the queue.
constexpr size_t kMaxPending = 4096;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The next comma-separated field of `rest`, consumed.
std::string_view TakeField(std::string_view &rest) {
    size_t comma = rest.find(',');
    std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    return Trim(field);
}

// The line-control register of the PC's UART, per port.
constexpr uint16_t kLineControlCom1 = 0x3FB;
constexpr uint16_t kLineControlCom2 = 0x2FB;

} // namespace

std::optional<PortOpenString> ParsePortOpenString(std::string_view s) {
    PortOpenString p;
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view port = Trim(s.substr(0, colon));
    if (EqualIgnoringCase(port, "COM1"))
        p.portNumber = 1;
    else if (EqualIgnoringCase(port, "COM2"))
        p.portNumber = 2;
    else
        return std::nullopt;

    std::string_view rest = s.substr(colon + 1);
    std::string baudText(TakeField(rest));
    char *end = nullptr;
    double baud = std::strtod(baudText.c_str(), &end);
    if (baudText.empty() || *end != '\0' || !(baud >= 1 && baud <= 4'000'000)) return std::nullopt;
    p.format.baud = baud;

    // Missing fields take the port's defaults: even parity, 7 data bits, 1 stop bit.
    std::string_view parity = TakeField(rest);
    char letter = parity.empty() ? 'E' : UpperAscii(parity.substr(0, 1))[0];
    if (std::string_view("NEOSM").find(letter) == std::string_view::npos) return std::nullopt;
    p.format.parity = letter;

    std::string_view data = TakeField(rest);
    p.format.dataBits = data.empty() ? 7 : data[0] - '0';
    if (data.size() > 1 || p.format.dataBits < 5 || p.format.dataBits > 8) return std::nullopt;

    std::string_view stop = TakeField(rest);
    p.format.stopBits = stop.empty() ? 1 : stop[0] - '0';
    if (stop.size() > 1 || (p.format.stopBits != 1 && p.format.stopBits != 2)) return std::nullopt;

    // Options: the modem lines are never waited for; RS keeps RTS off.  The
    // others (CSn, DSn, CDn, OPn, TBn, RBn, LF, BIN, ASC, PE) change nothing here.
    while (!rest.empty()) {
        std::string_view option = TakeField(rest);
        if (EqualIgnoringCase(option, "RS")) p.format.rts = false;
    }
    return p;
}

LinuxSerialPort::LinuxSerialPort(PollClock &clock, std::string workingDirectory,
                                 std::function<void()> onPoll)
    : clock_(clock), dir_(std::move(workingDirectory)), onPoll_(std::move(onPoll)) {}

LinuxSerialPort::~LinuxSerialPort() {
    Close();
}

std::string LinuxSerialPort::ResolveDevice(int portNumber) const {
    std::string name = portNumber == 2 ? "COM2" : "COM1";
    std::string found;
    if (DIR *d = opendir(dir_.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string_view entry = e->d_name;
            // The exact spelling wins; otherwise the first in byte order.
            if (entry == name) {
                found = entry;
                break;
            }
            if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found)) found = entry;
        }
        closedir(d);
    }
    if (found.empty()) return portNumber == 2 ? "/dev/ttyS1" : "/dev/ttyS0";
    return dir_ + "/" + found;
}

void LinuxSerialPort::Open(std::string_view openString) {
    Close();
    std::optional<PortOpenString> parsed = ParsePortOpenString(openString);
    if (!parsed) throw IoError(EINVAL, "open", std::string(openString));
    std::string path = ResolveDevice(parsed->portNumber);

    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw IoError(errno, "open", path);
    int failure = 0;
    if (!isatty(fd))
        failure = ENOTTY;
    else if (!serial::TakeExclusive(fd))
        failure = EBUSY;
    if (failure == 0) {
        try {
            serial::ApplyLineFormat(fd, parsed->format);
        } catch (const IoError &e) {
            failure = e.code;
        }
    }
    if (failure != 0) {
        if (failure != EBUSY && failure != ENOTTY) serial::ReleaseExclusive(fd);
        ::close(fd);
        throw IoError(failure, "open", path);
    }
    serial::AssertModemLines(fd, parsed->format.rts);
    serial::FlushBoth(fd);
    serial::TryLowLatency(fd);

    fd_ = fd;
    portNumber_ = parsed->portNumber;
    format_ = parsed->format;
    queue_.clear();
    pending_.clear();
    lastRelease_ = 0;
    errorBaseline_ = serial::ReceiveErrorCount(fd);
    fault_ = false;
    breakOn_ = false;
    hungUp_ = false;
}

void LinuxSerialPort::Close() {
    if (fd_ < 0) return;
    if (breakOn_) serial::SetBreak(fd_, false);
    serial::ReleaseExclusive(fd_);
    ::close(fd_);
    fd_ = -1;
    portNumber_ = 0;
    queue_.clear();
    pending_.clear();
}

void LinuxSerialPort::Write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) throw IoError(EBADF, "write", "serial port");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) throw IoError(ETIMEDOUT, "write", "serial port");
        } else if (n < 0 && errno != EINTR) {
            throw IoError(errno, "write", "serial port");
        }
    }
}

int64_t LinuxSerialPort::CharacterNanos() const {
    return static_cast<int64_t>(format_.BitsPerCharacter() * double(kSecond) / format_.baud);
}

// Takes what the driver holds and gives each byte its time in the queue: no
// sooner than 0.95 characters after the one before.  Bytes found after the
// port looked away from the line may have come at any time since it last
// looked: the last of them is taken to have come now and those before it at
// the line rate before it.  The number of bytes found.
size_t LinuxSerialPort::Drain(int64_t now, bool lookedAway) {
    if (fd_ < 0) return 0;
    drained_.clear();
    uint8_t buffer[512];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        drained_.insert(drained_.end(), buffer, buffer + n);
        // A short read took everything the driver had.
        if (static_cast<size_t>(n) < sizeof buffer) break;
    }
    const int64_t look = lastLook_;
    lastLook_ = now;
    if (drained_.empty()) return 0;
    const int64_t spacing = CharacterNanos() * 95 / 100;
    const int64_t found = static_cast<int64_t>(drained_.size());
    for (int64_t i = 0; i < found && pending_.size() < kMaxPending; ++i) {
        const int64_t came = lookedAway ? std::max(look, now - (found - 1 - i) * spacing) : now;
        const int64_t release = std::max(came, lastRelease_ + spacing);
        pending_.push_back({drained_[static_cast<size_t>(i)], release});
        lastRelease_ = release;
    }
    return drained_.size();
}

void LinuxSerialPort::Release(int64_t now) {
    while (!pending_.empty() && pending_.front().release <= now) {
        if (queue_.empty()) frontRelease_ = pending_.front().release;
        if (queue_.size() < static_cast<size_t>(kQueueSize))
            queue_.push_back(pending_.front().byte);
        pending_.pop_front();
    }
}

void LinuxSerialPort::CheckErrorCounters() {
    if (!errorBaseline_) return;
    std::optional<uint64_t> count = serial::ReceiveErrorCount(fd_);
    if (count && *count != *errorBaseline_) {
        fault_ = true;
        errorBaseline_ = count;
    }
}

int LinuxSerialPort::BytesWaiting() {
    return Inspect(1);
}

// The poll looks at the queue when it is due; the driver is read only when
// it has bytes (or a signal came), and then at the poll's time.
int LinuxSerialPort::Inspect(int polls) {
    const int64_t due = clock_.CountPolls(polls);
    if (onPoll_) onPoll_();
    const bool readable = WaitReadable(due);
    clock_.SleepUntil(due);
    if (readable) Drain(due);
    Release(due);
    return static_cast<int>(queue_.size());
}

// Sleeps until the driver has bytes (or, when not forBytes, only until the
// time comes); true when it may have bytes.  A signal (a resized terminal) ends the wait as bytes
// do, so that the caller looks again.  A port that reports an error or a hang-up ends the wait at
// once.
bool LinuxSerialPort::WaitReadable(int64_t until, bool forBytes) {
    if (fd_ < 0) return false;
    const int64_t left = std::max<int64_t>(0, until - clock_.Now());
    pollfd p{fd_, static_cast<short>(forBytes ? POLLIN : 0), 0};
    timespec ts{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    // A far end that went away may leave bytes to read (POLLIN with POLLHUP):
    // they are taken, and the wait still ends.
    if (n > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) hungUp_ = true;
    return (n > 0 && (p.revents & POLLIN)) || (n < 0 && errno == EINTR);
}

// The polls of the wait are not each woken for.  The count can change only
// when a pending byte is due (its time is known) or the driver has new bytes
// (ppoll says when), so the port sleeps in one ppoll until the first of these
// or the end of the budget, and then counts the polls that passed: the poll
// that would have seen the change, or the whole budget.  Each poll still
// stands for 100 microseconds, so a wait that sees nothing lasts its budget
// exactly, and bytes that came in a burst still enter the queue at the line
// rate.
SerialPort::PollResult LinuxSerialPort::PollUntilChange(int waiting, int maxPolls) {
    PollResult r{0, static_cast<int>(queue_.size())};
    if (maxPolls < 1) return r;
    if (onPoll_) onPoll_();
    const int64_t last = clock_.LastPoll();
    const int64_t end = last + int64_t{maxPolls} * PollClock::kPollNanos;
    auto pollOf = [last, maxPolls](int64_t time) {
        const int64_t after = (time - last + PollClock::kPollNanos - 1) / PollClock::kPollNanos;
        return std::clamp<int64_t>(after, 1, maxPolls);
    };
    int counted = 0;
    bool drained = false; // nothing new in the driver since it was last looked at
    for (;;) {
        const int64_t now = clock_.Now();
        int64_t polls = maxPolls, wake = end;
        if (static_cast<int>(queue_.size()) != waiting) {
            polls = 1;
            wake = now;
        } else if (!pending_.empty() && pending_.front().release < end) {
            wake = pending_.front().release;
            polls = pollOf(wake);
        }
        if (hungUp_) {
            polls = std::min(polls, pollOf(now));
        } else if (wake > now) {
            drained = !WaitReadable(wake);
            if (!drained) {
                Drain(clock_.Now());
                drained = true;
                continue;
            }
        } else if (!drained) {
            Drain(now);
            drained = true;
            continue;
        }
        r.polls = static_cast<int>(std::max<int64_t>(polls, counted));
        Release(clock_.CountPolls(r.polls - counted));
        counted = r.polls;
        r.waiting = static_cast<int>(queue_.size());
        if (r.waiting != waiting || r.polls >= maxPolls || hungUp_) return r;
    }
}

SerialPort::PollResult LinuxSerialPort::PollUntilQuiet(int waiting, int quietPolls) {
    return AwaitFrame(waiting, 0, quietPolls);
}

SerialPort::PollResult LinuxSerialPort::PollUntilCount(int waiting, int count, int quietPolls) {
    if (waiting >= count) return {0, static_cast<int>(queue_.size())};
    return AwaitFrame(waiting, count, quietPolls);
}

// The bytes already read enter the queue at known polls, so a frame is not
// woken for byte by byte: the port computes the poll at which the queue holds
// `count` bytes (when a count is given), or else that of the last change
// before a silence of quietPolls, and sleeps until then, waking earlier only
// when the driver has new bytes.  A count is certain once the byte that makes
// it has entered the queue: the port does not wait on for the poll that sees
// it, which the next wait counts from.  The silence, which ends the frame, is
// waited for to its last poll.
//
// Bytes of a count that are still on the line cannot all be in before the
// line has carried them, a character time each: the port sleeps without
// looking at the line until then, and looks again for each byte only when
// such a sleep brought none (a peer slower than the line, or one that fell
// silent).  The bytes found enter the queue at the line rate as ever.  A port
// error or a hang-up ends the sleep at once.
SerialPort::PollResult LinuxSerialPort::AwaitFrame(int waiting, int count, int quietPolls) {
    PollResult r{0, static_cast<int>(queue_.size())};
    if (quietPolls < 1) return r;
    if (onPoll_) onPoll_();
    const int64_t last = clock_.LastPoll();
    auto pollOf = [last](int64_t time) {
        const int64_t after = (time - last + PollClock::kPollNanos - 1) / PollClock::kPollNanos;
        return std::max<int64_t>(after, 1);
    };
    const bool counting = count > 0;
    const size_t wanted = static_cast<size_t>(std::max(count, 0));
    int64_t counted = 0;
    bool drained = false;
    bool lookAway = counting;
    for (;;) {
        // The poll at which the queue holds the count, or else that of the
        // last change before a silence of quietPolls.
        int64_t changed = static_cast<int>(queue_.size()) != waiting ? 1 : 0;
        size_t held = queue_.size();
        bool reached = counting && held >= wanted, silence = false;
        int64_t reachedAt = 0; // when the byte that makes the count enters the queue
        for (auto p = pending_.begin(); !reached && p != pending_.end(); ++p) {
            const int64_t at = pollOf(p->release);
            if ((silence = at > changed + quietPolls)) break;
            changed = std::max(changed, at);
            reached = counting && ++held >= wanted;
            reachedAt = p->release;
        }
        const int64_t end = std::max(reached ? changed : changed + quietPolls, counted);
        const int64_t due = last + end * PollClock::kPollNanos, now = clock_.Now();
        int64_t polls = end;
        if (hungUp_) {
            polls = std::clamp<int64_t>(pollOf(now), counted, end);
        } else if (reached) {
            if (reachedAt > now) {
                WaitReadable(reachedAt, false);
                continue;
            }
        } else if (lookAway && !silence && LineCarried(wanted) > now) {
            WaitReadable(LineCarried(wanted), false);
            lookAway = Drain(clock_.Now(), true) > 0;
            drained = true;
            continue;
        } else if (due > now) {
            drained = !WaitReadable(due);
            if (!drained) {
                Drain(clock_.Now());
                drained = true;
                lookAway = counting;
                continue;
            }
        } else if (!drained) {
            Drain(now);
            drained = true;
            continue;
        }
        // A wait that woke late lets in only what was due by its last poll:
        // bytes that came after the silence it saw are no part of the frame
        // that silence ended, and enter the queue at the next poll.
        clock_.CountPolls(static_cast<int>(polls - counted));
        Release(last + polls * PollClock::kPollNanos);
        counted = polls;
        r.polls = static_cast<int>(polls);
        r.waiting = static_cast<int>(queue_.size());
        if (polls >= end || hungUp_) return r;
    }
}

// When the line can have carried `wanted` bytes: a character time for each
// byte after the oldest waiting (a reference that late wakes do not move on),
// or after the last byte held when none is waiting.
int64_t LinuxSerialPort::LineCarried(size_t wanted) const {
    const int64_t character = CharacterNanos();
    if (!queue_.empty()) return frontRelease_ + static_cast<int64_t>(wanted - 1) * character;
    const size_t have = pending_.size();
    return lastRelease_ + static_cast<int64_t>(wanted - std::min(have, wanted)) * character;
}

// The bytes waiting, then those read from the driver that are still to enter
// the queue.
std::vector<uint8_t> LinuxSerialPort::Peek(int n) {
    std::vector<uint8_t> bytes;
    for (auto b = queue_.begin(); b != queue_.end() && static_cast<int>(bytes.size()) < n; ++b)
        bytes.push_back(*b);
    for (auto p = pending_.begin(); p != pending_.end() && static_cast<int>(bytes.size()) < n; ++p)
        bytes.push_back(p->byte);
    return bytes;
}

std::vector<uint8_t> LinuxSerialPort::Read(int n) {
    std::vector<uint8_t> bytes;
    while (n-- > 0 && !queue_.empty()) {
        bytes.push_back(queue_.front());
        queue_.pop_front();
    }
    return bytes;
}

// When the port holds nothing and the driver has nothing, the poll could
// only find an empty queue or a byte that comes within its 100 microseconds,
// and such a byte is no different from one that comes just after the
// request: the poll is counted without being waited for.
bool LinuxSerialPort::DiscardWaiting() {
    if (fd_ < 0 || !queue_.empty() || !pending_.empty() || WaitReadable(0) || hungUp_)
        return SerialPort::DiscardWaiting();
    clock_.CountPolls(1);
    if (onPoll_) onPoll_();
    Discard();
    return false;
}

void LinuxSerialPort::Discard() {
    if (fd_ >= 0) {
        serial::FlushInput(fd_);
        uint8_t buffer[512];
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
        CheckErrorCounters();
    }
    queue_.clear();
    pending_.clear();
    lastRelease_ = 0;
    fault_ = false;
}

bool LinuxSerialPort::TakeReceiveFault() {
    if (fd_ >= 0) CheckErrorCounters();
    bool fault = fault_;
    fault_ = false;
    return fault;
}

// Bits 0-1 data bits 5-8, bit 2 two stop bits, bit 3 parity, bit 4 even
// parity, bit 5 stick parity, bit 6 break; bit 7 (divisor access) is never set
// by the programs and is ignored.
void LinuxSerialPort::PortOut(uint16_t ioAddress, uint8_t value) {
    int port = ioAddress == kLineControlCom1 ? 1 : ioAddress == kLineControlCom2 ? 2 : 0;
    if (port == 0 || port != portNumber_ || fd_ < 0) return;
    serial::LineFormat f = format_;
    f.dataBits = 5 + (value & 3);
    f.stopBits = (value & 4) ? 2 : 1;
    if (!(value & 8))
        f.parity = 'N';
    else if (value & 32)
        f.parity = (value & 16) ? 'S' : 'M';
    else
        f.parity = (value & 16) ? 'E' : 'O';
    serial::ApplyLineFormat(fd_, f);
    format_ = f;
    bool brk = (value & 64) != 0;
    if (brk != breakOn_) serial::SetBreak(fd_, brk);
    breakOn_ = brk;
}

void LinuxSerialPort::BusyWait(int passes) {
    if (passes > 0) clock_.SleepUntil(clock_.Now() + int64_t{passes} * PollClock::kBusyPassNanos);
}

} // namespace plat
