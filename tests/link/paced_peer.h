// A controller on the far side of a pseudo-terminal, in a child process: it
// reads each request frame by the frame layout (station, function, count of
// the bytes that follow, check value), and writes the reply the test gives,
// paced at the line rate: byte by byte, or in batches as a FIFO or a USB
// adapter hands them over.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scripted_serial.h"

namespace linktest {

struct PeerReply {
    Bytes bytes;
    // Bytes written together, every `batchNanos` (0: one character time each).
    int batch = 1;
    int64_t batchNanos = 0;
    int64_t turnaroundNanos = 2'000'000;
    // Bytes sent after the reply, after a silence.
    Bytes trailing;
    int64_t trailingAfterNanos = 0;
};

class PacedPeer {
public:
    PacedPeer(double baud, int bitsPerCharacter = 11)
        : charNanos_(static_cast<int64_t>(bitsPerCharacter * 1e9 / baud)) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        slave_ = ptsname(master_);
    }
    ~PacedPeer() {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    const std::string &SlavePath() const { return slave_; }
    // The far end goes away, as when the simulator ends.
    void HangUp() {
        close(master_);
        master_ = -1;
    }
    int64_t CharacterNanos() const { return charNanos_; }

    // Answers `requests` frames, then ends.
    void Serve(std::function<PeerReply(const Bytes &)> answer, int requests) {
        child_ = fork();
        if (child_ != 0) return;
        for (int i = 0; i < requests; ++i) {
            Bytes frame = ReadFrame();
            if (frame.empty()) break;
            Send(answer(frame));
        }
        _exit(0);
    }
    // Waits for the peer to have answered everything; true when it ended well.
    bool Finish() {
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static int64_t Now() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
    }
    static void SleepUntil(int64_t t) {
        timespec ts{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        }
    }
    bool ReadByte(uint8_t &b) { return read(master_, &b, 1) == 1; }

    // Station, function, data, two check bytes: functions 20, 21 and the
    // programming functions carry the count of the bytes after it in byte 2.
    Bytes ReadFrame() {
        Bytes f;
        uint8_t b;
        size_t length = 0;
        while (length == 0 || f.size() < length) {
            if (!ReadByte(b)) return {};
            f.push_back(b);
            if (f.size() == 2 && f[1] == 14) length = 4;
            if (f.size() == 2 && f[1] == 3) length = 8;
            if (f.size() == 3 && (f[1] == 20 || f[1] == 21 || f[1] == 126 || f[1] == 13))
                length = 3u + f[2] + 2u;
        }
        if (BitwiseCrc(Bytes(f.begin(), f.end() - 2)) != (f[f.size() - 2] | f.back() << 8))
            _exit(3);
        return f;
    }
    void Send(const PeerReply &r) {
        int64_t t = Now() + r.turnaroundNanos;
        int64_t every = r.batchNanos ? r.batchNanos : charNanos_ * r.batch;
        for (size_t at = 0; at < r.bytes.size(); at += r.batch) {
            SleepUntil(t);
            size_t n = std::min<size_t>(r.batch, r.bytes.size() - at);
            if (write(master_, r.bytes.data() + at, n) != static_cast<ssize_t>(n)) _exit(4);
            t += every;
        }
        if (!r.trailing.empty()) {
            SleepUntil(t + r.trailingAfterNanos);
            if (write(master_, r.trailing.data(), r.trailing.size()) < 0) _exit(4);
        }
    }

    int64_t charNanos_;
    int master_ = -1;
    std::string slave_;
    pid_t child_ = 0;
};

} // namespace linktest
