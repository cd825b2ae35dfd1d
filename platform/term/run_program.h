// A program's production main:
//
//   int main() { return plat::term::RunProgram("LADEDIT", ladedit::RunLadedit); }
//
// builds the terminal platform, runs the entry and carries out the program
// start it ended with: ProgramExit{"MAINMENU"} execs MAINMENU from the
// directory of the running executable (the terminal stays in the alternate
// screen, so nothing flashes between programs); ProgramExit{""} restores the
// terminal and exits 0.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/launcher.h"
#include "platform/platform.h"

namespace plat {
class Screen;
}

namespace plat::term {

class Terminal;

using ProgramEntry = std::function<void(Platform &)>;

int RunProgram(std::string_view name, const ProgramEntry &entry);

// The path of a suite program beside the running executable (the exact name
// first, then any case); nullopt when there is none.
std::optional<std::string> FindProgram(std::string_view name);

// Starts programs installed beside the running one.
class ExecLauncher : public ProgramLauncher {
public:
    ExecLauncher(Terminal &terminal, Screen &screen) : term_(terminal), screen_(screen) {}
    bool CanStart(std::string_view name) override;
    // Runs the program with the terminal handed over, then takes the
    // terminal back and repaints.
    int RunChild(std::string_view name) override;
    std::string DataDirectory() override;

private:
    Terminal &term_;
    Screen &screen_;
};

} // namespace plat::term
