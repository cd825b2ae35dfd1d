// PCXFER's screen side of the transfers: the progress box with its messages,
// and the link as the transfers reach it.
#pragma once

#include <initializer_list>
#include <memory>

#include "common/frame.h"
#include "link/link.h"
#include "pcxfer/transfers.h"
#include "platform/list_device.h"

namespace pcxfer {

// The printer of the Dual trace: LPT1 opened at the first line and held
// until the program is back at its menu bar, so that the trace pairs and the
// node lines of one menu action reach the printer as one listing, in the
// order they happened.  A printer that cannot be opened or written is left
// alone for the rest of the action: the trace still shows on the screen and a
// transfer is never broken off half way for it.
class TracePrinter {
public:
    explicit TracePrinter(plat::ListDevices& lists) : lists_(lists) {}
    // Text items, each starting a print zone of 14 columns, as one line.
    void PrintLine(std::initializer_list<std::string_view> items);
    void Close();

private:
    plat::ListDevices& lists_;
    std::unique_ptr<plat::ListDevice> device_;
    bool failed_ = false;
};

// The link's screen side as PCXFER draws it, with the Dual trace lines going
// to the shared printer.
class TransferLinkUi : public plclink::LinkUi {
public:
    TransferLinkUi(plclink::LinkUi& screen, TracePrinter& printer) : screen_(screen), printer_(printer) {}
    void WriteTraceRow(int row, std::string_view text) override { screen_.WriteTraceRow(row, text); }
    void PrintTrace(std::string_view output, std::string_view input) override;
    void ShowLinkMessage(std::string_view message, std::string_view outputTrace) override {
        screen_.ShowLinkMessage(message, outputTrace);
    }
    bool ErrorBox(std::string_view text) override { return screen_.ErrorBox(text); }

private:
    plclink::LinkUi& screen_;
    TracePrinter& printer_;
};

class ScreenTransferView : public TransferView {
public:
    ScreenTransferView(common::Frame& frame, TracePrinter& printer) : frame_(frame), printer_(printer) {}

    void Begin(std::string_view operation, std::string_view item) override;
    void ShowRemaining(int count) override;
    void ShowMessage(std::string_view text) override;
    void ShowResetWait() override;
    void ClearMessageLine() override;
    void ShowEnvironmentError() override;
    void ShowNoFunctionFound() override;
    void PrintQueuedNode(int position, int type, int value) override;

    // Back at the menu bar: the box is removed and the printer released.
    void Close();

private:
    common::Frame& frame_;
    TracePrinter& printer_;
    bool boxShown_ = false;
};

// The link as the transfers reach it: the port is opened from the current
// settings string.
class LinkChannel : public Channel {
public:
    LinkChannel(plclink::Link& link, const std::string& settings) : link_(link), settings_(settings) {}
    bool OpenPort() override { return link_.OpenLinkPort(settings_); }
    void ClosePort() override { link_.CloseLinkPort(); }
    LinkStatus Exchange(const plclink::LinkRequest& r) override { return link_.Exchange(r); }
    const plclink::LinkReply& Reply() const override { return link_.Reply(); }
    LinkStatus PollUntilReady() override { return link_.PollUntilReady(); }
    LinkStatus ExchangeAwaitingReset(const plclink::LinkRequest& r, int periods) override {
        return link_.ExchangeWithLongWait(r, periods);
    }
    uint8_t Station() const override { return link_.Station(); }
    bool DualTrace() const override { return link_.Trace() == plclink::TraceMode::Dual; }

private:
    plclink::Link& link_;
    const std::string& settings_;
};

}  // namespace pcxfer
