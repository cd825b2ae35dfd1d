// The clock of the serial link.  The link waits by counting polls of the
// receive queue, and one poll stands for 100 microseconds: a first-byte budget
// of 31200 polls is 3.12 s, and a gap budget of 384000 / baud polls is the
// silence of 3.5 characters of 11 bits.  Polls are paced on absolute deadlines:
// each poll is due 100 microseconds after the previous one, or at once when the
// program was held up, so waits are never shorter than their count (missed
// polls are not caught up).
#pragma once

#include <cstdint>

namespace plat {

class PollClock {
public:
    static constexpr int64_t kPollNanos = 100'000;
    static constexpr int64_t kBusyPassNanos = 2'000;

    virtual ~PollClock() = default;
    // Monotonic time in nanoseconds.
    virtual int64_t Now() = 0;
    // Waits until the next poll is due and returns that time.
    int64_t AwaitPoll() { return AwaitPolls(1); }
    // Waits until the poll `count` polls after the last one is due.
    virtual int64_t AwaitPolls(int count) = 0;
    // Counts `count` polls after the last one as spent without waiting for
    // them (the caller has waited on something else): the deadline moves on as
    // AwaitPolls would move it, and is returned.
    virtual int64_t CountPolls(int count) = 0;
    // Waits until the given time (a no-op when it has passed).
    virtual void SleepUntil(int64_t time) = 0;
    // The deadline of the last poll.
    virtual int64_t LastPoll() const = 0;
};

// Real time: CLOCK_MONOTONIC and absolute sleeps.
class RealPollClock final : public PollClock {
public:
    RealPollClock();
    int64_t Now() override;
    int64_t AwaitPolls(int count) override;
    int64_t CountPolls(int count) override;
    void SleepUntil(int64_t time) override;
    int64_t LastPoll() const override { return deadline_; }

private:
    int64_t deadline_ = 0;
};

// Virtual time for tests: waiting only moves the clock on.
class VirtualPollClock final : public PollClock {
public:
    int64_t Now() override { return now_; }
    int64_t AwaitPolls(int count) override;
    int64_t CountPolls(int count) override { return AwaitPolls(count); }
    void SleepUntil(int64_t time) override;
    int64_t LastPoll() const override { return deadline_; }
    void Advance(int64_t nanos) { now_ += nanos; }

private:
    int64_t now_ = 0;
    int64_t deadline_ = 0;
};

} // namespace plat
