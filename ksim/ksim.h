// KSIM: stands where the controller stands.  Started in a project directory
// it opens a pseudo-terminal, links COM1 (or COM2) there to it and answers
// the suite's requests until it is told to quit or is ended by a signal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ksim/controller.h"
#include "ksim/station.h"

namespace ksim {

struct Options {
    std::string dir = ".";
    std::string port = "COM1";
    std::string image; // default dir/KSIM.IMG; "none" keeps nothing
    std::string cfg, ladder, sta, asc, ext, functions;
    std::string trace, control;
    bool verbose = false;
    bool blank = false;
    bool reset = false;
    ControllerOptions controller;
    LineTiming timing;
    std::vector<std::string> faults;
    std::optional<std::pair<std::string, std::string>> dump; // image, what
};

// Throws std::invalid_argument with the reason; "--help" gives help=true.
Options ParseOptions(const std::vector<std::string> &args, bool &help);
std::string UsageText();

// Sets the controller up as the options say: image, configuration or
// default model, then the loaders.  Returns a line for the trace.
std::string PrepareController(const Options &options, Controller &controller);

// Control socket commands: the reply lines, the last one "OK ..." or "ERR ...".
// quit is set by "quit".
std::vector<std::string> ControlCommand(const std::string &line, Controller &controller,
                                        Station &station, const Trace &trace, double now,
                                        bool &save, bool &quit);

int RunKsim(int argc, char **argv);

} // namespace ksim
