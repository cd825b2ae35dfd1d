/*
 * Runs the cells of a test in forked children and brings their results and failures back into the
 * parent's test. RunInChildren keeps up to width children going and gathers what each sends until
 * its pipe closes. RunChild packs the body's string with the failures; Report reaps the child,
 * unpacks them and raises the failures again. RunFaultMatrix does this twice, and the clean runs
 * must come first because their exchange counts decide which cells CellExchanges picks.
 */
#include "tests/support/fault_cells.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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
    // An operation whose clean run failed has 0 exchanges and gets no cells; this also keeps the
    // modulo below from dividing by zero.
    if (exchanges <= 0) return out;
    if (FullFaultMatrix()) {
        for (long n = 1; n <= exchanges; ++n)
            out.push_back(n);
        return out;
    }
    // The seed depends on the two indices alone, so a cell meets the same exchange on every run
    // with the same count.
    std::mt19937 rng(static_cast<unsigned>(operation * 31 + fault));
    const long positions[] = {1, (exchanges + 1) / 2, exchanges,
                              1 + static_cast<long>(rng() % static_cast<unsigned long>(exchanges))};
    // With 9 exchanges the fixed positions are 1, 5 and 9; operation 2 with fault 3 gives index 1,
    // the middle one.
    return {positions[(operation + fault) % 4]};
}

int CellWidth() {
    const char *v = std::getenv("KELDRIN_FAULT_CELLS");
    const int width = v ? std::atoi(v) : 0;
    // atoi gives 0 for text that is not a number, so such a setting falls back to the default, as
    // a negative one does.
    return width > 0 ? width : FullFaultMatrix() ? 48 : 24;
}

// The fields "7", "" and "a:b" become "1:70:3:a:b". The length in front lets a field hold colons,
// line breaks or nothing at all.
std::string Pack(const std::vector<std::string> &fields) {
    std::string out;
    for (const std::string &f : fields)
        out += std::to_string(f.size()) + ":" + f;
    return out;
}

std::vector<std::string> Unpack(const std::string &packed) {
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < packed.size();) {
        const std::size_t colon = packed.find(':', at);
        if (colon == std::string::npos) break;
        const std::size_t size = std::stoul(packed.substr(at, colon - at));
        fields.push_back(packed.substr(colon + 1, size));
        // The next search starts behind the field's bytes, so colons inside a field are not taken
        // for separators.
        at = colon + 1 + size;
    }
    return fields;
}

namespace {

// A pipe may take only part of a long message, so the rest is written in further rounds. An error
// ends the attempt silently.
void WriteAll(int fd, const std::string &bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// In the child: runs the cell and sends what it returned and its failures
// (file, line and message each) up the pipe.
[[noreturn]] void RunChild(int fd, std::size_t i,
                           const std::function<std::string(std::size_t)> &body) {
    // The parent reports what fails; the child's printer would say it twice.
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    const ::testing::TestResult *result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    // The fork copied the results the parent had already recorded; only parts added from here on
    // belong to this cell.
    const int before = result->total_part_count();
    std::vector<std::string> fields(1);
    try {
        // An exception must not leave this function, or the child would go on unwinding through
        // its copy of the parent's test.
        fields[0] = body(i);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the cell threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "the cell threw";
    }
    for (int p = before; p < result->total_part_count(); ++p) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(p);
        if (!part.failed()) continue;
        // A missing file name travels as an empty string, and Report turns it back into a null
        // pointer.
        fields.push_back(part.file_name() ? part.file_name() : "");
        fields.push_back(std::to_string(part.line_number()));
        fields.push_back(part.message());
    }
    WriteAll(fd, Pack(fields));
    // _exit does not flush stdio buffers, so what the body printed would be lost without this.
    std::fflush(nullptr);
    // The status is 0 even when the cell had failures; those reach the parent through the pipe.
    _exit(0);
}

struct Child {
    std::size_t cell;
    pid_t pid;
    int fd;
    std::string bytes;
};

// The child has closed its pipe: what it returned and its failures, or how
// it ended otherwise.
CellRun Report(const Child &c, const std::string &name) {
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::vector<std::string> fields = Unpack(c.bytes);
    // Field 0 is the body's result; from field 1 on, each failure takes three: file, line and
    // message.
    for (std::size_t f = 1; f + 2 < fields.size(); f += 3) {
        const char *file = fields[f].empty() ? nullptr : fields[f].c_str();
        ADD_FAILURE_AT(file, std::atoi(fields[f + 1].c_str()))
            << "[" << name << "] " << fields[f + 2];
    }
    // Even an empty result arrives as one field, so no fields at all means the child ended before
    // it could report, for instance by an exit(0) inside the body.
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !fields.empty();
    if (!exited) {
        std::ostringstream how;
        if (WIFSIGNALED(status))
            how << "signal " << WTERMSIG(status);
        else
            how << "exit status " << WEXITSTATUS(status);
        ADD_FAILURE() << "[" << name << "] the cell's process ended with " << how.str();
    }
    // One field means a result without failures, since a single failure already makes four.
    return {exited && fields.size() == 1, fields.empty() ? std::string() : fields[0]};
}

} // namespace

std::vector<CellRun> RunInChildren(const std::vector<std::string> &names, int width,
                                   const std::function<std::string(std::size_t)> &body) {
    std::vector<CellRun> runs(names.size());
    std::vector<Child> running;
    std::size_t next = 0;
    while (next < names.size() || !running.empty()) {
        while (next < names.size() && static_cast<int>(running.size()) < width) {
            int p[2];
            // Close-on-exec keeps a program started by a cell from holding the write end open,
            // which would delay the end of file the parent waits for.
            if (pipe2(p, O_CLOEXEC) != 0) {
                ADD_FAILURE() << "pipe: " << std::strerror(errno);
                next = names.size(); // the cells not started have not held
                break;
            }
            // Text still in the stdio buffers would be copied by the fork and printed by the child
            // as well.
            std::fflush(nullptr);
            const pid_t parent = getpid();
            const pid_t pid = fork();
            if (pid == 0) {
                // A test ended from outside (ctest's time-out) takes its cells along.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                // The parent may have died before prctl took effect, and then no signal would
                // come; a changed parent id shows that.
                if (getppid() != parent) _exit(1);
                close(p[0]);
                RunChild(p[1], next, body);
            }
            // The read end reports end of file only when every write end is closed, the parent's
            // copy included. Closing it now also keeps it out of children forked later.
            close(p[1]);
            if (pid < 0) {
                close(p[0]);
                ADD_FAILURE() << "fork: " << std::strerror(errno);
                // No more cells are started, but the outer loop goes on until the running ones are
                // reported. The cells left out keep held = false.
                next = names.size();
                break;
            }
            running.push_back({next++, pid, p[0], {}});
        }
        std::vector<pollfd> fds;
        for (const Child &c : running)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue; // a signal
        // Going backwards keeps fds[k] and running[k] in step: an erase moves only entries that
        // were already handled.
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
            // End of file or a read error: the child has nothing more to send, so it is reaped and
            // its slot becomes free.
            close(c.fd);
            runs[c.cell] = Report(c, names[c.cell]);
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    return runs;
}

void RunFaultMatrix(const std::vector<std::string> &operations,
                    const std::vector<std::string> &faults,
                    const std::function<std::string(std::size_t)> &clean,
                    const std::function<void(std::size_t, const std::vector<std::string> &,
                                             const std::string &, long)> &cell) {
    std::vector<std::string> names;
    for (const std::string &op : operations)
        names.push_back(op + " clean");
    const std::vector<CellRun> cleanRuns = RunInChildren(names, CellWidth(), clean);
    std::vector<std::vector<std::string>> cleanFields(operations.size());
    std::vector<long> exchanges(operations.size(), 0);
    for (std::size_t op = 0; op < operations.size(); ++op) {
        if (!cleanRuns[op].held) continue; // its failure is the test's
        cleanFields[op] = Unpack(cleanRuns[op].result);
        exchanges[op] = cleanFields[op].empty() ? 0 : std::stol(cleanFields[op][0]);
        EXPECT_GT(exchanges[op], 0) << operations[op] << ": the clean run sent nothing";
    }

    struct Pick {
        std::size_t op, fault;
        long n;
    };
    std::vector<Pick> picks;
    // From here names[i] and picks[i] describe the same cell, so both lists must grow together.
    names.clear();
    for (std::size_t op = 0; op < operations.size(); ++op)
        for (std::size_t f = 0; f < faults.size(); ++f)
            for (const long n :
                 CellExchanges(static_cast<int>(op), static_cast<int>(f), exchanges[op])) {
                picks.push_back({op, f, n});
                names.push_back(operations[op] + " " + faults[f] + " at exchange " +
                                std::to_string(n) + " of " + std::to_string(exchanges[op]));
            }
    // The children are forks and have their own copies of picks and cleanFields, which is why
    // capturing by reference works.
    const std::vector<CellRun> runs = RunInChildren(names, CellWidth(), [&](std::size_t i) {
        cell(picks[i].op, cleanFields[picks[i].op], faults[picks[i].fault], picks[i].n);
        return std::string();
    });
    // An operation without a usable clean run still gets its lines, with 0 cells.
    for (std::size_t op = 0; op < operations.size(); ++op)
        for (std::size_t f = 0; f < faults.size(); ++f) {
            int run = 0, held = 0;
            for (std::size_t i = 0; i < picks.size(); ++i)
                if (picks[i].op == op && picks[i].fault == f) {
                    ++run;
                    held += runs[i].held ? 1 : 0;
                }
            std::printf("fault matrix: %-18s %-12s cells %d held %d (exchanges %ld)\n",
                        operations[op].c_str(), faults[f].c_str(), run, held, exchanges[op]);
        }
}

} // namespace testsupport
