#include "tests/support/fault_cells.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <sstream>

namespace testsupport {

bool FullFaultMatrix() {
    const char *v = std::getenv("KELDRIN_FAULT_MATRIX");
    return v && std::string(v) == "full";
}

std::vector<long> CellExchanges(int operation, int fault, long exchanges) {
    std::vector<long> out;
    if (exchanges <= 0) return out;
    if (FullFaultMatrix()) {
        for (long n = 1; n <= exchanges; ++n)
            out.push_back(n);
        return out;
    }
    std::mt19937 rng(static_cast<unsigned>(operation * 31 + fault));
    const long positions[] = {1, (exchanges + 1) / 2, exchanges,
                              1 + static_cast<long>(rng() % static_cast<unsigned long>(exchanges))};
    return {positions[(operation + fault) % 4]};
}

int CellWidth() {
    const char *v = std::getenv("KELDRIN_FAULT_CELLS");
    const int width = v ? std::atoi(v) : 0;
    return width > 0 ? width : 12;
}

namespace {

// A failure as it crosses the pipe: file, line and message, each ended by a
// NUL byte.
void Put(std::string &out, const std::string &field) {
    out += field;
    out += '\0';
}

std::vector<std::string> Fields(const std::string &bytes) {
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos) break;
        fields.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

void WriteAll(int fd, const std::string &bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// In the child: runs the cell and sends its failures up the pipe.
[[noreturn]] void RunChild(int fd, std::size_t i, const std::function<void(std::size_t)> &body) {
    // The parent reports what fails; the child's printer would say it twice.
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    const ::testing::TestResult *result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int before = result->total_part_count();
    try {
        body(i);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the cell threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "the cell threw";
    }
    std::string out;
    for (int p = before; p < result->total_part_count(); ++p) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(p);
        if (!part.failed()) continue;
        Put(out, part.file_name() ? part.file_name() : "");
        Put(out, std::to_string(part.line_number()));
        Put(out, part.message());
    }
    WriteAll(fd, out);
    std::fflush(nullptr);
    _exit(0);
}

struct Child {
    std::size_t cell;
    pid_t pid;
    int fd;
    std::string bytes;
};

// The child has closed its pipe: its failures, or how it ended otherwise.
bool Report(const Child &c, const std::string &name) {
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::vector<std::string> fields = Fields(c.bytes);
    for (std::size_t f = 0; f + 2 < fields.size(); f += 3) {
        const char *file = fields[f].empty() ? nullptr : fields[f].c_str();
        ADD_FAILURE_AT(file, std::atoi(fields[f + 1].c_str()))
            << "[" << name << "] " << fields[f + 2];
    }
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited) {
        std::ostringstream how;
        if (WIFSIGNALED(status))
            how << "signal " << WTERMSIG(status);
        else
            how << "exit status " << WEXITSTATUS(status);
        ADD_FAILURE() << "[" << name << "] the cell's process ended with " << how.str();
    }
    return exited && fields.empty();
}

} // namespace

std::vector<bool> RunCellsInChildren(const std::vector<std::string> &names, int width,
                                     const std::function<void(std::size_t)> &body) {
    std::vector<bool> held(names.size(), false);
    std::vector<Child> running;
    std::size_t next = 0;
    while (next < names.size() || !running.empty()) {
        while (next < names.size() && static_cast<int>(running.size()) < width) {
            int p[2];
            if (pipe2(p, O_CLOEXEC) != 0) {
                ADD_FAILURE() << "pipe: " << std::strerror(errno);
                next = names.size(); // the cells not started have not held
                break;
            }
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(p[0]);
                RunChild(p[1], next, body);
            }
            close(p[1]);
            if (pid < 0) {
                close(p[0]);
                ADD_FAILURE() << "fork: " << std::strerror(errno);
                next = names.size();
                break;
            }
            running.push_back({next++, pid, p[0], {}});
        }
        std::vector<pollfd> fds;
        for (const Child &c : running)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue; // a signal
        for (std::size_t k = fds.size(); k-- > 0;) {
            if (fds[k].revents == 0) continue;
            Child &c = running[k];
            char buf[4096];
            const ssize_t n = read(c.fd, buf, sizeof buf);
            if (n > 0) {
                c.bytes.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            close(c.fd);
            held[c.cell] = Report(c, names[c.cell]);
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    return held;
}

} // namespace testsupport
