/*
 * Prints lines to a device that is opened by the first line and kept until closing, so that lines
 * in between share it.
 */
#include "link/trace_printer.h"

#include "platform/errors.h"

namespace plclink {

TracePrinter::~TracePrinter() {
    Close();
}

void TracePrinter::PrintLine(std::initializer_list<std::string_view> items) {
    if (failed_) return;
    try {
        if (!device_) device_ = lists_.Open("LPT1:", plat::ListMode::Append);
        bool first = true;
        for (std::string_view item : items) {
            if (!first) device_->Zone();
            device_->Write(item);
            first = false;
        }
        device_->NewLine();
    } catch (const plat::IoError &) {
        // Later lines are dropped without another attempt until Close clears this.
        failed_ = true;
    }
}

void TracePrinter::Close() {
    failed_ = false;
    if (!device_) return;
    // Emptying the member first lets the next line reopen even if closing fails.
    std::unique_ptr<plat::ListDevice> device = std::move(device_);
    try {
        device->Close();
    } catch (const plat::IoError &) {
    }
}

} // namespace plclink
