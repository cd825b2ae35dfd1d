// The printer of the Dual trace: LPT1, opened at the first line and held until
// Close(), so that the trace pairs and a program's own lines of one transfer
// reach the printer as one listing, in the order they happened.  A printer
// that cannot be opened or written is left alone until Close(): the trace
// still shows on the screen and a transfer is never broken off for it.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/list_device.h"

namespace plclink {

class TracePrinter {
public:
    explicit TracePrinter(plat::ListDevices &lists) : lists_(lists) {}
    ~TracePrinter();
    TracePrinter(const TracePrinter &) = delete;
    TracePrinter &operator=(const TracePrinter &) = delete;

    // Text items, each after the first starting a print zone of 14 columns,
    // as one line.
    void PrintLine(std::initializer_list<std::string_view> items);
    // The listing so far is complete: the printer is released.
    void Close();

private:
    plat::ListDevices &lists_;
    std::unique_ptr<plat::ListDevice> device_;
    bool failed_ = false;
};

} // namespace plclink
