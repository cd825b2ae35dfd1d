// The controller and its line end on virtual time: requests go in as
// bytes, the reply bytes come out when their time has come.
#pragma once

#include <algorithm>

#include "ksim/controller.h"
#include "ksim/model.h"
#include "ksim/station.h"
#include "tests/ksim/client.h"

namespace ksimtest {

inline ksim::LineTiming Unpaced() {
    ksim::LineTiming t;
    t.paced = false;
    t.resetTime = 0;
    return t;
}

struct Rig {
    explicit Rig(ksim::ControllerOptions options = {}, ksim::LineTiming timing = Unpaced(),
                 const ksim::ModelChoice &model = {})
        : controller(options), station(controller, faults, trace, timing) {
        controller.LoadConfiguration(ksim::BuildK12Configuration(model));
    }

    // Sends one frame and collects what the controller sends within the
    // horizon; the clock ends at the last byte (or at the horizon).
    Bytes Send(const Bytes &frame, double horizon = 10.0) {
        station.Receive(now, frame);
        return Collect(horizon);
    }
    Bytes Collect(double horizon = 10.0) {
        Bytes out;
        double until = now + horizon;
        for (;;) {
            double next = station.NextDeadline();
            if (next > until) break;
            now = std::max(now, next);
            station.Advance(now);
            Bytes due = station.TakeDue(now);
            out.insert(out.end(), due.begin(), due.end());
        }
        if (out.empty()) now = until;
        now += 0.01; // the client's own turnaround
        return out;
    }
    Bytes Login() { return Send(Programming(25)); }
    std::vector<uint16_t> Words(int address, int n) {
        return ReplyWords(Send(ReadWords(address, n)));
    }
    uint16_t Word(int address) { return Words(address, 1).at(0); }
    // The code a poll reports after a refused request.
    int LatchedCode() { return Send(Poll()).at(4); }

    ksim::Controller controller;
    ksim::FaultEngine faults;
    ksim::Trace trace;
    ksim::Station station;
    double now = 0;
};

} // namespace ksimtest
