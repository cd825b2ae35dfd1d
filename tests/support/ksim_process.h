// KSIM as a child process of a test or benchmark.
//
// KsimProcess is the launcher: it starts KSIM with the arguments given, in a
// directory given, keeps what KSIM writes (output and error output) for the
// test's messages, waits for its "KSIM ready" line, and stops it again.
// KsimPeer builds on it for the usual case: KSIM in a scratch project
// directory, linked there as COM1, driven through its control socket.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// $KELDRIN_BIN/KSIM, else the build's bin/KSIM beside the running test's
// folder, else build/bin/KSIM; absolute.
std::string KsimPath();

// One command on a control socket; the reply lines up to the last "OK ..."
// or "ERR ..." line ("ERR no socket" when nobody listens there).
std::string ControlCommand(const std::string &socket, const std::string &line);

class KsimProcess {
public:
    KsimProcess() = default;
    // A KSIM still running is sent SIGTERM and waited for (SIGKILL if it has
    // not ended after 20 s).
    ~KsimProcess();
    KsimProcess(const KsimProcess &) = delete;
    KsimProcess &operator=(const KsimProcess &) = delete;

    // Starts KSIM in `dir` with `args` (the program's name not included) and
    // waits up to 20 s for its "KSIM ready" line.  False when KSIM ended
    // first (a refused option, --dump) or did not get ready in time.
    bool Start(const std::string &dir, const std::vector<std::string> &args);

    // Waits up to 20 s for KSIM to end: its exit status, 128 + the signal
    // that ended it, or -1 when it is still running.
    int Wait();
    int Terminate(int signal = SIGTERM);
    bool Running();

    // What KSIM wrote to its output and to its error output so far.
    std::string Output() const;
    std::string Errors() const;
    // Both, with whether it is running, for a test's failure message.
    std::string Report();

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    int status_ = -1;
    int out_ = -1, err_ = -1;
};

class KsimPeer {
public:
    // Starts KSIM --dir dir --control dir/ksim.sock --image none plus `args`
    // and waits until it is ready (see KsimProcess::Start).
    KsimPeer(std::string dir, std::vector<std::string> args);

    bool Ready() const { return ready_; }
    // KSIM's state and what it wrote, for a test's failure message
    // (ASSERT_TRUE(ksim.Ready()) << ksim.Output()).
    std::string Output() { return process_.Report(); }
    std::string Command(const std::string &line) { return ControlCommand(socket_, line); }
    // "word <page> <address>" as a number (-1 when it failed).
    long Word(int page, int address);
    void Stop() { process_.Terminate(); }

private:
    std::string dir_;
    std::string socket_;
    KsimProcess process_;
    bool ready_ = false;
};

} // namespace testsupport
