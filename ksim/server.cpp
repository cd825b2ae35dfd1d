// The process: pseudo-terminal, link in the project directory, control
// socket, signals, and one poll() loop that moves bytes at their time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "ksim/image.h"
#include "ksim/ksim.h"
#include "platform/serial_line.h"

namespace ksim {
namespace {

// Least time in seconds between a save and the next one caused by a change, so that a burst of
// changes is gathered into one.
constexpr double kSaveInterval = 0.25;

// Seconds on a clock that setting the system time does not move, as deadlines are compared with
// it.
double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::runtime_error SystemError(const std::string &what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

struct BaudRate {
    speed_t speed;
    int baud;
};
constexpr BaudRate kBaudRates[] = {
    {B50, 50},       {B75, 75},         {B110, 110},   {B134, 134},     {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},   {B1200, 1200},   {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
    {B57600, 57600}, {B115200, 115200},
};

// termios hands out coded speeds, not plain numbers, so the rate is looked up; a code outside the
// table counts as 9600.
int BaudOf(speed_t s) {
    for (const BaudRate &b : kBaudRates)
        if (b.speed == s) return b.baud;
    return 9600;
}

// The pseudo-terminal: the master is ours, the slave stays open here too so
// that the client may close and reopen the port without a hang-up.
struct Pty {
    int master = -1, slave = -1;
    std::string slaveName;

    void Open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw SystemError("pseudo-terminal");
        slaveName = ptsname(master);
        slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) throw SystemError("open " + slaveName);
        termios t;
        tcgetattr(slave, &t);
        // Raw mode keeps binary frames unchanged; with echo left on, the terminal would send our
        // own replies back to the master as if they were requests.
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(slave, TCSANOW, &t);
        // ReadLine reads until nothing is left and would hang there on a blocking master.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    // The rate the client set, any rate included (2000, 3600 and 7200 have
    // no standard setting).
    int Baud() const {
        if (std::optional<uint32_t> speed = plat::serial::DeviceSpeed(slave); speed && *speed > 0)
            return static_cast<int>(*speed);
        termios t;
        if (tcgetattr(slave, &t) != 0) return 9600;
        return BaudOf(cfgetospeed(&t));
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// COM1 in the project directory points at the slave; made under a
// temporary name and renamed, removed at exit if it is still ours.
struct PortLink {
    std::string path, target;
    void Create(const std::string &dir, const std::string &port, const std::string &slave) {
        std::string wanted = dir + "/" + port;
        // An entry that leads anywhere but to a pseudo-terminal is the user's
        // port (a link to the adapter): it is never replaced.
        struct stat st;
        // lstat looks at the link itself, so one whose terminal is gone is still seen. A link to
        // /dev/pts/7 may be replaced; one to /dev/ttyUSB0, or a plain file, stops the start.
        if (lstat(wanted.c_str(), &st) == 0) {
            char buffer[512];
            ssize_t n =
                S_ISLNK(st.st_mode) ? readlink(wanted.c_str(), buffer, sizeof buffer - 1) : -1;
            if (n <= 0 || std::string(buffer, n).rfind("/dev/pts/", 0) != 0)
                throw std::runtime_error(wanted + " exists and is not a simulator's link; "
                                                  "remove it or use --port");
        }
        path = wanted;
        target = slave;
        std::string temporary = dir + "/." + port + ".ksim" + std::to_string(getpid());
        // A leftover of an earlier process with the same number would make symlink fail. The
        // rename below then swaps the link in one step, so a client finds either the old link or
        // the new one.
        unlink(temporary.c_str());
        if (symlink(slave.c_str(), temporary.c_str()) != 0) throw SystemError("link " + temporary);
        if (rename(temporary.c_str(), path.c_str()) != 0) {
            unlink(temporary.c_str());
            throw SystemError("link " + path);
        }
    }
    ~PortLink() {
        if (path.empty()) return;
        char buffer[512];
        // A link that has since been pointed elsewhere has another target and stays.
        ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (n > 0 && std::string(buffer, n) == target) unlink(path.c_str());
    }
};

// One simulator per project directory: two would share the link and the
// image.  The lock is held for the process's life, so one left by a process
// that has ended is free again.
struct DirectoryLock {
    int fd = -1;
    void Take(const std::string &dir) {
        std::string path = dir + "/.KSIM.lock";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw SystemError("lock " + path);
        // Fails at once instead of waiting for the other process to end. The number read from the
        // file serves the message alone; the lock itself decides.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            char text[32] = {};
            ssize_t n = pread(fd, text, sizeof text - 1, 0);
            std::string pid = n > 0 ? std::string(text, static_cast<size_t>(n)) : "?";
            while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
                pid.pop_back();
            throw std::runtime_error("a simulator is already running in " + dir + " (process " +
                                     pid + ")");
        }
        std::string me = std::to_string(getpid()) + "\n";
        // Emptied first: writing 99 over 12345 would otherwise leave 45 behind on a line of its
        // own.
        if (ftruncate(fd, 0) != 0 || pwrite(fd, me.data(), me.size(), 0) < 0)
            throw SystemError("lock " + path);
    }
    ~DirectoryLock() {
        if (fd >= 0) close(fd);
    }
};

struct ControlClient {
    int fd;
    std::string input;
};

// Owns the controller, the line and the control socket and serves them in turn: Run sets up, Loop
// waits and hands out the work, Save writes the image.
class Server {
public:
    Server(Options options)
        : options_(std::move(options)), controller_(options_.controller),
          traceFile_(options_.trace.empty() ? nullptr : std::fopen(options_.trace.c_str(), "a")),
          trace_(traceFile_, options_.verbose),
          station_(controller_, faults_, trace_, options_.timing) {
        if (!options_.trace.empty() && !traceFile_) throw SystemError("trace " + options_.trace);
    }
    ~Server() {
        for (auto &[fd, client] : clients_)
            close(fd);
        if (listener_ >= 0) {
            close(listener_);
            unlink(options_.control.c_str());
        }
        if (signals_ >= 0) close(signals_);
        if (traceFile_) std::fclose(traceFile_);
    }

    int Run() {
        epoch_ = Now();
        // The lock comes before the controller is prepared and the link made, so a second
        // simulator stops before it reaches either step.
        lock_.Take(options_.dir);
        trace_.Line(0, PrepareController(options_, controller_));
        for (const std::string &rule : options_.faults)
            station_.ArmFault(rule, 0);
        pty_.Open();
        station_.SetBaud(pty_.Baud());
        link_.Create(options_.dir, options_.port, pty_.slaveName);
        OpenSignals();
        if (!options_.control.empty()) OpenControl();
        // Printed when the port, the signals and the socket are ready, and flushed at once, since
        // a parent reading through a pipe would otherwise wait on the output buffer.
        std::printf("KSIM ready %s %s\n", link_.path.c_str(), pty_.slaveName.c_str());
        std::fflush(stdout);
        Loop();
        Save();
        trace_.Line(Time(), "EXIT");
        return 0;
    }

private:
    double Time() const { return Now() - epoch_; }

    void OpenSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, s);
        // The signals must be blocked for signalfd to get them; otherwise their default action
        // would end the process before Save.
        sigprocmask(SIG_BLOCK, &set, nullptr);
        signals_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (signals_ < 0) throw SystemError("signalfd");
        signal(SIGPIPE, SIG_IGN);
    }

    void OpenControl() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (options_.control.size() >= sizeof address.sun_path)
            throw std::runtime_error("control socket path too long");
        std::strcpy(address.sun_path, options_.control.c_str());
        // bind refuses a path that exists, so a socket file left by an earlier run is removed
        // first.
        unlink(options_.control.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0)
            throw SystemError("control socket " + options_.control);
    }

    void Loop() {
        while (!quit_) {
            std::vector<pollfd> fds{{pty_.master, POLLIN, 0}, {signals_, POLLIN, 0}};
            // Asked for while bytes wait; a terminal with room for output would otherwise wake the
            // loop at once on each pass.
            if (!unwritten_.empty()) fds[0].events |= POLLOUT;
            if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
            for (auto &[fd, client] : clients_)
                fds.push_back({fd, POLLIN, 0});

            // The earliest of reply byte or silence, save and scan. An infinite value leaves limit
            // null and ppoll waits without a time limit; one already past gives a wait of 0.
            double wake = std::min({station_.NextDeadline(), saveDue_, NextScan()});
            timespec timeout{};
            timespec *limit = nullptr;
            if (std::isfinite(wake)) {
                double wait = std::max(0.0, wake - Time());
                timeout.tv_sec = static_cast<time_t>(wait);
                timeout.tv_nsec = static_cast<long>((wait - timeout.tv_sec) * 1e9);
                limit = &timeout;
            }
            if (ppoll(fds.data(), fds.size(), limit, nullptr) < 0 && errno != EINTR)
                throw SystemError("poll");

            if (fds[1].revents & POLLIN) return TakeSignal();
            if (fds[0].revents & POLLIN) ReadLine();
            if (Time() >= NextScan()) {
                controller_.Scan(Time());
                // Counts from the planned time to keep the period, yet late scans are not made up:
                // with a period of 0.02, due at 1.00 and finished at 1.05, the next is due at
                // 1.05, not 1.02.
                nextScan_ = std::max(nextScan_ + options_.controller.scanPeriod, Time());
            }
            station_.Advance(Time());
            WriteLine();
            // Works on the fds of this pass: ServeClient may erase from clients_, and a new client
            // is polled from the next pass on.
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                if (fds[i].fd == listener_)
                    Accept();
                else
                    ServeClient(fds[i].fd);
            }
            // The first change fixes the time and later ones do not move it: last saved at 10.00,
            // a change at 10.10 is saved at 10.25, one at 11.00 at once.
            if (controller_.TakeChanged() && !std::isfinite(saveDue_))
                saveDue_ = std::max(Time(), lastSave_ + kSaveInterval);
            if (Time() >= saveDue_) Save();
        }
    }

    // Scans run on the real clock while the controller runs; stopped, the
    // loop sleeps until the line or the socket has something.
    double NextScan() {
        if (options_.controller.virtualClock || !controller_.state().running) {
            // Forgets the plan, so that after a start the first scan is due at once instead of at
            // an old time.
            nextScan_ = -1;
            return Station::kNever;
        }
        if (nextScan_ < 0) nextScan_ = Time();
        return nextScan_;
    }

    void TakeSignal() {
        signalfd_siginfo info;
        if (read(signals_, &info, sizeof info) == sizeof info)
            trace_.Line(Time(), "SIGNAL " + std::to_string(info.ssi_signo));
    }

    void ReadLine() {
        uint8_t buffer[512];
        for (;;) {
            ssize_t n = read(pty_.master, buffer, sizeof buffer);
            if (n <= 0) break;
            // The client may change the rate between requests, so it is asked for with each block.
            station_.SetBaud(pty_.Baud());
            station_.Receive(Time(), std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
        }
    }

    void WriteLine() {
        std::vector<uint8_t> due = station_.TakeDue(Time());
        unwritten_.insert(unwritten_.end(), due.begin(), due.end());
        while (!unwritten_.empty()) {
            ssize_t n = write(pty_.master, unwritten_.data(), unwritten_.size());
            // The terminal takes no more now; the rest stays in order and Loop asks for POLLOUT.
            if (n <= 0) break;
            unwritten_.erase(unwritten_.begin(), unwritten_.begin() + n);
        }
    }

    void Accept() {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) clients_[fd] = ControlClient{fd, {}};
    }

    void ServeClient(int fd) {
        char buffer[1024];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            close(fd);
            clients_.erase(fd);
            return;
        }
        ControlClient &client = clients_[fd];
        client.input.append(buffer, static_cast<size_t>(n));
        // A read may bring several commands or part of one, so an unfinished line stays in input
        // until its end arrives.
        for (size_t end; (end = client.input.find('\n')) != std::string::npos;) {
            std::string line = client.input.substr(0, end);
            client.input.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            bool save = false;
            std::string out;
            for (const std::string &reply :
                 ControlCommand(line, controller_, station_, trace_, Time(), save, quit_))
                out += reply + "\n";
            // Done before the reply goes out, so that a client which has its answer need not wait
            // for the image.
            if (save) Save();
            for (size_t sent = 0; sent < out.size();) {
                ssize_t w = write(fd, out.data() + sent, out.size() - sent);
                if (w < 0 && errno == EAGAIN) {
                    pollfd p{fd, POLLOUT, 0};
                    poll(&p, 1, 1000);
                    continue;
                }
                if (w <= 0) break;
                sent += static_cast<size_t>(w);
            }
        }
    }

    void Save() {
        // Cleared even when no image is kept; a due time left in the past would make the loop run
        // without pause.
        saveDue_ = Station::kNever;
        if (options_.image == "none") return;
        SaveImage(options_.image, controller_);
        lastSave_ = Time();
    }

    // The order matters: the constructor's initialisers use members declared above them, and
    // destruction runs backwards, so the link goes before the terminal closes and the directory
    // lock is given up after both.
    Options options_;
    Controller controller_;
    FaultEngine faults_;
    FILE *traceFile_;
    Trace trace_;
    Station station_;
    DirectoryLock lock_;
    Pty pty_;
    PortLink link_;
    int signals_ = -1, listener_ = -1;
    std::map<int, ControlClient> clients_;
    std::vector<uint8_t> unwritten_;
    double epoch_ = 0, lastSave_ = -1, saveDue_ = Station::kNever, nextScan_ = -1;
    bool quit_ = false;
};

int Dump(const Options &o) {
    Controller c(o.controller);
    if (!LoadImage(o.dump->first, c)) {
        std::fprintf(stderr, "KSIM: no image %s\n", o.dump->first.c_str());
        return 1;
    }
    std::fputs(DumpListing(c, o.dump->second).c_str(), stdout);
    return 0;
}

} // namespace

// Returns 0 after a normal end, 1 when the image to dump cannot be loaded and 2 on an exception.
// One thrown out of Run destroys the server first, so the link and the lock are given up before
// the message is printed.
int RunKsim(int argc, char **argv) {
    try {
        bool help = false;
        Options o = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), help);
        if (help) {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (o.dump) return Dump(o);
        Server server(std::move(o));
        return server.Run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "KSIM: %s\n", e.what());
        return 2;
    }
}

} // namespace ksim
