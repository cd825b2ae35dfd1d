/*
 * Paces polls against a stored deadline, in real time or in simulated time. Both clocks move the
 * deadline on by the polls counted, but never leave it behind the current time.
 */
#include "platform/poll_clock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace plat {

namespace {

int64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

RealPollClock::RealPollClock() {
    // Wake-ups 100 microseconds apart want a timer slack far below the
    // default 50 microseconds; a failure only makes polls a little longer.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    deadline_ = MonotonicNanos();
}

int64_t RealPollClock::Now() {
    return MonotonicNanos();
}

int64_t RealPollClock::AwaitPolls(int count) {
    SleepUntil(CountPolls(count));
    return deadline_;
}

int64_t RealPollClock::CountPolls(int count) {
    // With the deadline at 1,000,000 ns, two polls make it 1,200,000; if the time is already
    // 1,500,000, that becomes the deadline and the lost time is dropped.
    deadline_ = std::max(deadline_ + count * kPollNanos, MonotonicNanos());
    return deadline_;
}

void RealPollClock::SleepUntil(int64_t time) {
    if (time <= MonotonicNanos()) return;
    timespec ts{static_cast<time_t>(time / 1'000'000'000), static_cast<long>(time % 1'000'000'000)};
    // The target is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

int64_t VirtualPollClock::AwaitPolls(int count) {
    deadline_ = std::max(deadline_ + count * kPollNanos, now_);
    now_ = deadline_;
    return deadline_;
}

void VirtualPollClock::SleepUntil(int64_t time) {
    now_ = std::max(now_, time);
}

} // namespace plat
