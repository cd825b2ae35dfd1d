// What the benchmark process has used so far: processor time (user and
// system) and the times it went to sleep of its own accord.  Each such sleep
// ends in a wake-up, which is what a wait on the serial line costs most.
#pragma once

#include <sys/resource.h>

namespace benchsupport {

struct ProcessUsage {
    double cpuSeconds = 0;
    long sleeps = 0;

    ProcessUsage operator-(const ProcessUsage &earlier) const {
        return {cpuSeconds - earlier.cpuSeconds, sleeps - earlier.sleeps};
    }
};

inline ProcessUsage Usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

} // namespace benchsupport
