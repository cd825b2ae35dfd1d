// Starting programs by name.  A program ends by naming the program that
// replaces it (MAINMENU) or by ending to the operating system; either way the
// launcher throws plat::ProgramExit, so that unwinding closes every file
// before the start is carried out.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"

namespace plat {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;

    // Throws ProgramExit{name}.
    [[noreturn]] void ReplaceWith(std::string_view name) { throw ProgramExit(std::string(name)); }
    // Throws ProgramExit{""}.
    [[noreturn]] void EndToOs() { throw ProgramExit(std::string()); }

    // Whether a program of this name is installed beside the running one.
    virtual bool CanStart(std::string_view name) = 0;
    // Runs a line-mode program to its end and returns its exit status; the
    // screen is repainted afterwards.  Throws IoError when it cannot start.
    virtual int RunChild(std::string_view name) = 0;
    // The suite's own data directory, found beside the programs (data/ of a
    // build, share/keldrin of an installed prefix); empty when there is none.
    virtual std::string DataDirectory() = 0;
};

} // namespace plat
