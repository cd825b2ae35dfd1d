// The exceptions that cross program code.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

// Control flow, not failures: never caught by a catch-all without rethrowing.
struct ControlFlow {
    virtual ~ControlFlow() = default;
};

// A program ends and names the program that replaces it ("" = end to the OS).
struct ProgramExit : ControlFlow {
    std::string next;
    explicit ProgramExit(std::string n) : next(std::move(n)) {}
};

// Error numbers for failures without an errno.
enum ErrorCode : int {
    kArithmeticOverflow = 1001,
    kDivisionByZero = 1002,
    kBadRecordNumber = 1003,
    kSerialReceiveFault = 1004,
    kDeviceNotAvailable = 1005,
    kReadOnlyFile = 1006, // a file the user may not change is never replaced
};

// A file or device failure: the failing step, the name involved and the
// platform's error number (errno, or one of ErrorCode).
struct IoError : std::runtime_error {
    int code;
    std::string op;
    std::string name;
    IoError(int c, std::string o, std::string n)
        : std::runtime_error(o + " " + n + ": error " + std::to_string(c)), code(c),
          op(std::move(o)), name(std::move(n)) {}
};

} // namespace plat
