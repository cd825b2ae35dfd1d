#include "ksim_peer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char **environ;

namespace pcxfer::test {

namespace {

std::string BinDir() {
    const char *bin = std::getenv("KELDRIN_BIN");
    return bin ? bin : "build/bin";
}

int Connect(const std::string &path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ScratchDir::ScratchDir() {
    char templ[] = "/tmp/pcxfer-e2e-XXXXXX";
    path = mkdtemp(templ);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

KsimPeer::KsimPeer(std::string dir, std::vector<std::string> args) : dir_(std::move(dir)) {
    socket_ = dir_ + "/ksim.sock";
    const std::string exe = BinDir() + "/KSIM";
    std::vector<std::string> all{exe, "--dir", dir_, "--control", socket_, "--image", "none"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/ksim.err").c_str(), 01 | 0100 | 01000,
                                     0644);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // it ended: its output says why
            break;
        }
        const int fd = Connect(socket_);
        if (fd >= 0) {
            close(fd);
            std::error_code ec;
            ready_ = std::filesystem::exists(dir_ + "/COM1", ec);
        }
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string KsimPeer::Output() const {
    std::ifstream in(dir_ + "/ksim.err");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return "KSIM " + std::string(ready_ ? "ready" : "not ready") + "; its error output:\n" + text;
}

KsimPeer::~KsimPeer() {
    Stop();
}

void KsimPeer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string KsimPeer::Command(const std::string &line) {
    const int fd = Connect(socket_);
    if (fd < 0) return "ERR no socket";
    const std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        close(fd);
        return "ERR write";
    }
    std::string reply;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
        const auto last = reply.rfind('\n', reply.size() >= 2 ? reply.size() - 2 : 0);
        const std::string tail = reply.substr(last == std::string::npos ? 0 : last + 1);
        if (reply.back() == '\n' && (tail.rfind("OK", 0) == 0 || tail.rfind("ERR", 0) == 0)) break;
    }
    close(fd);
    return reply;
}

long KsimPeer::Word(int page, int address) {
    const std::string r = Command("word " + std::to_string(page) + " " + std::to_string(address));
    const auto at = r.find_last_of("0123456789");
    if (r.rfind("OK", 0) != 0 || at == std::string::npos) return -1;
    auto start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(r[start - 1])))
        --start;
    return std::strtol(r.c_str() + start, nullptr, 10);
}

} // namespace pcxfer::test
