// The link's messages, boxes and trace on the text screen, and the Dual trace
// on the printer LPT1.  The program gives the colours from its colour table.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "link/trace_printer.h"
#include "platform/platform.h"

namespace plclink {

struct LinkColours {
    uint8_t message = 0x07; // the message line (colours 10/24)
    uint8_t frame = 0x07;   // the frame's bottom edge above the box (colours 1/2)
    uint8_t error = 0x0F;   // the error box (colours 20/19)
};

class ScreenLinkUi final : public LinkUi {
public:
    ScreenLinkUi(plat::Platform &platform, LinkColours colours)
        : p_(platform), colours_(colours), printer_(platform.lists) {}
    void SetColours(LinkColours colours) { colours_ = colours; }

    void WriteTraceRow(int row, std::string_view text) override;
    void PrintTrace(std::string_view output, std::string_view input) override;
    void EndTracePrint() override;
    // The printer of the Dual trace, opened when needed: a program prints its
    // own lines of a transfer here, so that they share the trace's print job.
    TracePrinter &Printer() { return printer_; }
    void ShowLinkMessage(std::string_view message, std::string_view outputTrace) override;
    bool ErrorBox(std::string_view text) override;

private:
    void BlankMessageLine();

    plat::Platform &p_;
    LinkColours colours_;
    TracePrinter printer_;
};

} // namespace plclink
