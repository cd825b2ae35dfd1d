/*
 * Starts KSIM with posix_spawn, keeps its output in memory files and talks to it over a Unix
 * socket. Start polls the kept output for the ready line. Running, Wait and Terminate all go
 * through Reap, the one place where the child is collected and its status stored. KsimPeer adds
 * the directory and socket arguments, and each of its commands opens a connection of its own.
 */
#include "tests/support/ksim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char **environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long a loaded machine may take to start or stop KSIM, or to answer a
// control command.
constexpr auto kPatience = std::chrono::seconds(20);

int Connect(const std::string &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The address was zeroed and the copy stops one byte early, so the path stays terminated.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The last complete line is an "OK" or "ERR" line.
bool ReplyDone(const std::string &reply) {
    if (reply.empty() || reply.back() != '\n') return false;
    // The search starts before the final line break. In "a\nOK 5\n" it finds the break after "a",
    // and the tail is "OK 5\n"; with a single line it finds none and takes the whole reply.
    const auto last = reply.rfind('\n', reply.size() >= 2 ? reply.size() - 2 : 0);
    const std::string tail = reply.substr(last == std::string::npos ? 0 : last + 1);
    return tail.rfind("OK", 0) == 0 || tail.rfind("ERR", 0) == 0;
}

std::string ReadAll(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buf[4096];
    for (off_t at = 0;;) {
        // KSIM's descriptors are duplicates of this one and share its file offset. pread leaves
        // that offset alone, where a seek and read would move the place KSIM writes to next.
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

} // namespace

std::string KsimPath() {
    namespace fs = std::filesystem;
    if (const char *bin = std::getenv("KELDRIN_BIN"); bin && *bin)
        return fs::absolute(fs::path(bin) / "KSIM").string();
    // Tests and benchmarks live in build/tests and build/bench, KSIM in build/bin.
    std::error_code ec;
    // Two steps up from build/tests/name is build, the folder that holds bin.
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
    if (!ec && fs::exists(beside / "bin" / "KSIM", ec)) return (beside / "bin" / "KSIM").string();
    return fs::absolute("build/bin/KSIM").string();
}

std::string ControlCommand(const std::string &socket, const std::string &line) {
    const int fd = Connect(socket);
    if (fd < 0) return "ERR no socket";
    const std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        close(fd);
        return "ERR write";
    }
    std::string reply;
    const auto deadline = Clock::now() + kPatience;
    while (!ReplyDone(reply) && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The short time-out brings the loop back to check the deadline while nothing arrives.
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // After a time-out or a closed connection this may be an incomplete reply or an empty one.
    return reply;
}

KsimProcess::~KsimProcess() {
    if (Running()) {
        kill(pid_, SIGTERM);
        if (Wait() < 0) {
            kill(pid_, SIGKILL);
            // A blocking wait collects the killed child, so no zombie stays behind.
            Reap(true);
        }
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

bool KsimProcess::Start(const std::string &dir, const std::vector<std::string> &args) {
    if (pid_ > 0 || out_ >= 0) return false; // one start per launcher
    // A memory file never fills up like a pipe, so KSIM cannot block on output that nobody reads.
    // The duplicates made for descriptors 1 and 2 do not carry the close-on-exec flag.
    out_ = memfd_create("ksim-output", MFD_CLOEXEC);
    err_ = memfd_create("ksim-errors", MFD_CLOEXEC);
    if (out_ < 0 || err_ < 0) return false;
    const std::string exe = KsimPath();
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of all, which must stay unchanged until the spawn.
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_, 1);
    posix_spawn_file_actions_adddup2(&actions, err_, 2);
    // The program's path is absolute, so changing the directory first does not affect finding it.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = Clock::now() + kPatience;
    while (Running()) {
        if (Output().find("KSIM ready") != std::string::npos) return true;
        // KSIM is left running here, so Report can still show its state; the destructor stops it.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Returns true when no child is left to wait for. A KSIM ended by SIGTERM, signal 15, is stored as
// 143. Clearing pid_ keeps later calls from signalling a process id that may have been reused.
bool KsimProcess::Reap(bool block) {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return true;
}

bool KsimProcess::Running() {
    return pid_ > 0 && !Reap(false);
}

int KsimProcess::Wait() {
    const auto deadline = Clock::now() + kPatience;
    while (Running()) {
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This is -1 as well when KSIM was never started.
    return status_;
}

int KsimProcess::Terminate(int signal) {
    if (Running()) kill(pid_, signal);
    return Wait();
}

std::string KsimProcess::Output() const {
    return ReadAll(out_);
}

std::string KsimProcess::Errors() const {
    return ReadAll(err_);
}

std::string KsimProcess::Report() {
    // Running may reap the child and set status_, so it has to be evaluated before the status is
    // put into the text.
    std::string state = pid_ < 0 && status_ < 0 ? "not started"
                        : Running()             ? "running"
                                                : "ended with " + std::to_string(status_);
    return "KSIM " + state + "; its output:\n" + Output() + "its error output:\n" + Errors();
}

KsimPeer::KsimPeer(std::string dir, std::vector<std::string> args)
    : dir_(std::move(dir)), socket_(dir_ + "/ksim.sock") {
    std::vector<std::string> all{"--dir", dir_, "--control", socket_, "--image", "none"};
    all.insert(all.end(), args.begin(), args.end());
    ready_ = process_.Start(dir_, all);
}

long KsimPeer::Word(int page, int address) {
    const std::string r = Command("word " + std::to_string(page) + " " + std::to_string(address));
    // The value is the last run of digits in the reply: for "OK 1234" the scan goes back from the
    // 4 to the 1.
    const auto at = r.find_last_of("0123456789");
    if (r.rfind("OK", 0) != 0 || at == std::string::npos) return -1;
    auto start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(r[start - 1])))
        --start;
    return std::strtol(r.c_str() + start, nullptr, 10);
}

} // namespace testsupport
