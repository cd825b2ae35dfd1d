/*
 * Runs a program's entry function on the terminal platform and then exits, reports a failure or
 * replaces the process with the next program. Both that hand-over and child programs look names up
 * beside the running executable. The entry ends by returning or throwing, and RunProgram turns
 * each outcome into an exit status or an exec. The terminal outlives the other platform objects,
 * which must be gone before the process image is replaced.
 */
#include "platform/term/run_program.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/files.h"
#include "platform/poll_clock.h"
#include "platform/screen.h"
#include "platform/serial_linux.h"
#include "platform/term/system_list_devices.h"
#include "platform/term/terminal.h"

extern char **environ;

namespace plat::term {

namespace {

// Falls back to "." when the link cannot be read, and gives "/" for an executable directly in the
// root.
std::string ExecutableDirectory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace

std::optional<std::string> FindProgram(std::string_view name) {
    // Only bare names pass, so a result always lies in the executable's own directory.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const std::string dir = ExecutableDirectory();
    const std::string exact = dir + "/" + std::string(name);
    if (::access(exact.c_str(), X_OK) == 0) return exact;
    std::optional<std::string> found;
    if (DIR *d = ::opendir(dir.c_str())) {
        // Directory order is not fixed, so among several spellings the lowest in byte order wins:
        // MAINMENU before MainMenu.
        std::string best;
        while (const dirent *e = ::readdir(d))
            if (EqualIgnoringCase(e->d_name, name) &&
                (best.empty() || std::string_view(e->d_name) < best))
                best = e->d_name;
        ::closedir(d);
        if (!best.empty() && ::access((dir + "/" + best).c_str(), X_OK) == 0)
            found = dir + "/" + best;
    }
    return found;
}

std::string ExecLauncher::DataDirectory() {
    const std::string dir = ExecutableDirectory();
    // The first candidate that is a directory wins; an empty string means neither exists.
    for (const char *data : {"/../data", "/../share/keldrin"}) {
        struct stat st {};
        const std::string path = dir + data;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
    }
    return {};
}

bool ExecLauncher::CanStart(std::string_view name) {
    return FindProgram(name).has_value();
}

int ExecLauncher::RunChild(std::string_view name) {
    const auto path = FindProgram(name);
    if (!path) throw IoError(ENOENT, "start", std::string(name));
    screen_.Flush();
    term_.Suspend();
    std::string arg0(name);
    char *argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself. Resume runs on failure too, so the exception is
    // thrown with the terminal already taken back.
    const int rc = ::posix_spawn(&pid, path->c_str(), nullptr, nullptr, argv, environ);
    int status = 0;
    if (rc == 0)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    term_.Resume();
    screen_.Flush();
    if (rc != 0) throw IoError(rc, "start", std::string(name));
    // A child killed by a signal gives 128 plus its number, as in shells: signal 9 becomes 137.
    return WIFEXITED(status) ? WEXITSTATUS(status)
                             : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int RunProgram(std::string_view name, const ProgramEntry &entry) {
    Terminal terminal;
    std::string next;
    bool failed = false;
    std::string failure;
    {
        // Destruction runs in reverse, so lists goes before the files it uses. The block ends
        // before execv, which would run no destructors.
        Screen screen;
        terminal.Attach(&screen);
        TerminalKeyboard keyboard(terminal);
        FileSystem files(".");
        SystemListDevices lists(files, std::string(name));
        // Finished listings go to the spooler before the program waits for a key, not only when it
        // ends.
        keyboard.beforeWait = [&lists] { lists.FinishJobs(); };
        RealPollClock clock;
        LinuxSerialPort serial(clock, ".", [&screen] { screen.Flush(); });
        ExecLauncher launcher(terminal, screen);
        Platform platform{screen, keyboard, files, lists, serial, launcher};
        // A plain return, or a ControlFlow that is not a ProgramExit, leaves next empty and so
        // ends with status 0.
        try {
            entry(platform);
        } catch (const ProgramExit &e) {
            next = e.next;
        } catch (const std::exception &e) {
            failed = true;
            failure = e.what();
        } catch (const ControlFlow &) {
        }
        screen.Flush();
        terminal.Attach(nullptr);
        // Leaving this block closes the port, every file and submits print jobs.
    }
    if (failed) {
        // Restoring first puts the message on the user's normal screen.
        terminal.Restore();
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                     failure.c_str());
        return 1;
    }
    if (next.empty()) {
        terminal.Restore();
        return 0;
    }
    const auto path = FindProgram(next);
    // Stands when the program is not found; otherwise execv's own error replaces it, saved before
    // Restore can change errno.
    int error = ENOENT;
    if (path) {
        terminal.Suspend();
        std::string arg0 = next;
        char *argv[] = {arg0.data(), nullptr};
        ::execv(path->c_str(), argv);
        error = errno;
    }
    terminal.Restore();
    std::fprintf(stderr, "%s: %s\n", next.c_str(), std::strerror(error));
    return 127;
}

} // namespace plat::term
