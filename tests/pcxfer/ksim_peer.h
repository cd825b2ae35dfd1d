// KSIM as the peer of a test: started in a scratch project directory, where it
// links COM1 to its pseudo-terminal, and driven through its control socket.
#pragma once

#include <string>
#include <vector>

namespace pcxfer::test {

class KsimPeer {
public:
    // Starts build/bin/KSIM --dir dir --control dir/ksim.sock plus `args`, and
    // waits until COM1 and the socket are there (up to 20 s: a loaded machine
    // may be slow to start it; a KSIM that ends first is not waited for).
    KsimPeer(std::string dir, std::vector<std::string> args);
    ~KsimPeer();
    KsimPeer(const KsimPeer &) = delete;
    KsimPeer &operator=(const KsimPeer &) = delete;

    bool Ready() const { return ready_; }
    // What KSIM wrote to its error output, for a test's failure message
    // (ASSERT_TRUE(ksim.Ready()) << ksim.Output()).
    std::string Output() const;
    // One control command; the reply lines, the last "OK ..." or "ERR ...".
    std::string Command(const std::string &line);
    // "word <page> <address>" as a number (-1 when it failed).
    long Word(int page, int address);
    void Stop();

private:
    std::string dir_;
    std::string socket_;
    int pid_ = -1;
    bool ready_ = false;
};

// A fresh scratch directory, removed by the destructor.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    std::string path;
};

} // namespace pcxfer::test
