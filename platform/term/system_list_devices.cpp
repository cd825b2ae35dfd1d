/*
 * Opens the outputs a program can list to: a file, the null device or a printer. A printer name
 * leads to an existing directory entry, else to a spooler process fed through a pipe, else to a
 * .PRN file. Spooler jobs live in jobs_ by device name and outlast the devices that write to them,
 * so successive listings share one job. FinishJobs ends a job by closing its pipe and waiting for
 * the process.
 */
#include "platform/term/system_list_devices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/errors.h"

extern char **environ;

namespace plat::term {

namespace {

// A spooler job's stream: UTF-8, LF line ends, no form feed at its very start.
class SpoolerDevice : public ListDevice {
public:
    // Holds a reference into jobs_, so the device must not be used once its job is erased. The
    // users count keeps FinishJobs from ending the job meanwhile.
    SpoolerDevice(SystemListDevices::Job &job, std::string name)
        : job_(job), name_(std::move(name)) {
        ++job_.users;
    }
    ~SpoolerDevice() override {
        // Tests open_ so that a Close followed by destruction lowers the count only once.
        if (open_) --job_.users;
    }
    void Close() override {
        // Gives up the use but leaves the pipe open, so the next listing to this device continues
        // the same job.
        if (open_) --job_.users;
        open_ = false;
    }

protected:
    void Put(std::string_view bytes) override {
        if (!open_) throw IoError(EBADF, "write", name_);
        std::string out;
        for (char c : bytes) {
            // A CR is held until the next byte decides: CR LF becomes LF, while a CR before
            // anything else is sent. The flag is in the job, so a pair split over two calls still
            // matches.
            if (job_.pendingCr && c != '\n') out += '\r';
            job_.pendingCr = false;
            if (c == '\r') {
                job_.pendingCr = true;
                continue;
            }
            // Skipped only before the job's first output, where it would eject an empty page;
            // later listings in the same job keep theirs.
            if (c == '\f' && !job_.started && out.empty()) continue;
            // Controls and ASCII pass; the rest become their glyphs.
            if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
            } else {
                char one[1] = {c};
                out += Cp437ToUtf8(std::string_view(one, 1));
            }
            job_.started = true;
        }
        std::string_view rest = out;
        // A pipe may take only part of the data, so the loop sends the remainder and repeats
        // interrupted writes.
        while (!rest.empty()) {
            const ssize_t n = ::write(job_.fd, rest.data(), rest.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                throw IoError(errno, "write", name_);
            }
            rest.remove_prefix(static_cast<size_t>(n));
        }
    }

private:
    SystemListDevices::Job &job_;
    std::string name_;
    bool open_ = true;
};

} // namespace

SystemListDevices::SystemListDevices(FileSystem &files, std::string program, std::string spooler)
    : files_(files), program_(std::move(program)), spooler_(std::move(spooler)) {}

SystemListDevices::~SystemListDevices() {
    // Ends jobs even if their devices are still open, so those devices must not outlive this
    // object.
    for (auto &[name, job] : jobs_)
        job.users = 0;
    FinishJobs(true);
}

std::unique_ptr<ListDevice> SystemListDevices::Open(std::string_view name, ListMode mode) {
    const ListName n = ClassifyListName(name);
    // The mode matters only for files; devices ignore it.
    if (n.target != ListTarget::File) return OpenDevice(name);
    const int flags = O_WRONLY | O_CREAT | (mode == ListMode::Append ? O_APPEND : O_TRUNC);
    return std::make_unique<FdListDevice>(files_.OpenRaw(name, flags, "open list"),
                                          std::string(name));
}

std::unique_ptr<ListDevice> SystemListDevices::OpenDevice(std::string_view name) {
    const ListName n = ClassifyListName(name);
    switch (n.target) {
    case ListTarget::Nul:
        return std::make_unique<NulListDevice>();
    case ListTarget::Printer:
        return OpenPrinter(n.device, name);
    default:
        // Reached when a plain file name is passed straight to OpenDevice.
        throw IoError(ENODEV, "open list", std::string(name));
    }
}

std::unique_ptr<ListDevice> SystemListDevices::OpenPrinter(const std::string &device,
                                                           std::string_view name) {
    // 1. The entry of the working directory, whatever it is.
    const ResolvedName entry = files_.Resolve(device);
    if (entry.exists) {
        struct stat st {};
        const bool fifo =
            ::stat((files_.Root() + "/" + entry.path).c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        // A FIFO without a reader fails at once instead of hanging.
        const int fd =
            files_.OpenRaw(device, O_WRONLY | O_APPEND | (fifo ? O_NONBLOCK : 0), "open list");
        // Non-blocking mode was wanted for the open alone; left on, a full FIFO would make writes
        // fail with EAGAIN instead of waiting.
        if (fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return std::make_unique<FdListDevice>(fd, std::string(name));
    }
    // 2. The spooler: one job, kept open across closes until the next key wait.
    Job &job = jobs_[device];
    // A negative descriptor marks a job without a pipe yet; otherwise the running spooler is
    // reused.
    if (job.fd < 0) {
        if (::access(spooler_.c_str(), X_OK) != 0) {
            // 3. No spooler: the listing is kept in a file beside the project.
            jobs_.erase(device);
            const int fd =
                files_.OpenRaw(device + ".PRN", O_WRONLY | O_CREAT | O_APPEND, "open list");
            return std::make_unique<FdListDevice>(fd, std::string(name));
        }
        int pipeFds[2];
        // Close-on-exec keeps the write end out of child processes. A copy held there would stop
        // the spooler from seeing end of input, and FinishJobs would wait forever. The duplicate
        // made as descriptor 0 does not inherit the flag.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw IoError(errno, "open list", std::string(name));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The options silence lp's messages and give the program's name as the job title.
        std::string a0 = "lp", a1 = "-s", a2 = "-t", a3 = program_;
        char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, spooler_.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[0]);
        if (rc != 0) {
            ::close(pipeFds[1]);
            // Removes the entry made above, so a later open tries afresh; job must not be touched
            // after this.
            jobs_.erase(device);
            throw IoError(rc, "open list", std::string(name));
        }
        job.fd = pipeFds[1];
        job.pid = pid;
    }
    return std::make_unique<SpoolerDevice>(job, std::string(name));
}

void SystemListDevices::FinishJobs(bool all) {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        Job &job = it->second;
        // A job still in use is left for a later call unless all is set.
        if (job.users > 0 && !all) {
            ++it;
            continue;
        }
        // No byte can follow a held CR any more, so it is sent before the pipe closes.
        if (job.pendingCr && job.fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(job.fd, "\r", 1);
        }
        // Closing comes before waiting: the spooler reads until end of input and would otherwise
        // not exit.
        if (job.fd >= 0) ::close(job.fd);
        if (job.pid > 0) {
            int status = 0;
            while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        it = jobs_.erase(it);
    }
}

} // namespace plat::term
