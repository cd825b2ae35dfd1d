// PCXFER's screen side of the transfers: the progress box with its messages,
// and the link as the transfers reach it.
#pragma once

#include "common/frame.h"
#include "link/link.h"
#include "link/trace_printer.h"
#include "pcxfer/transfers.h"
#include "platform/list_device.h"

namespace pcxfer {

// The link's screen side as PCXFER draws it, with the Dual trace lines going
// to the shared printer.
class TransferLinkUi : public plclink::LinkUi {
public:
    TransferLinkUi(plclink::LinkUi &screen, plclink::TracePrinter &printer)
        : screen_(screen), printer_(printer) {}
    void WriteTraceRow(int row, std::string_view text) override {
        screen_.WriteTraceRow(row, text);
    }
    void PrintTrace(std::string_view output, std::string_view input) override;
    void ShowLinkMessage(std::string_view message, std::string_view outputTrace) override {
        screen_.ShowLinkMessage(message, outputTrace);
    }
    bool ErrorBox(std::string_view text) override { return screen_.ErrorBox(text); }

private:
    plclink::LinkUi &screen_;
    plclink::TracePrinter &printer_;
};

class ScreenTransferView : public TransferView {
public:
    ScreenTransferView(common::Frame &frame, plclink::TracePrinter &printer)
        : frame_(frame), printer_(printer) {}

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
    common::Frame &frame_;
    plclink::TracePrinter &printer_;
    bool boxShown_ = false;
};

// The link as the transfers reach it: the port is opened from the current
// settings string.
class LinkChannel : public Channel {
public:
    LinkChannel(plclink::Link &link, const std::string &settings)
        : link_(link), settings_(settings) {}
    bool OpenPort() override { return link_.OpenLinkPort(settings_); }
    void ClosePort() override { link_.CloseLinkPort(); }
    LinkStatus Exchange(const plclink::LinkRequest &r) override { return link_.Exchange(r); }
    const plclink::LinkReply &Reply() const override { return link_.Reply(); }
    LinkStatus PollUntilReady() override { return link_.PollUntilReady(); }
    LinkStatus ExchangeAwaitingReset(const plclink::LinkRequest &r, int periods) override {
        return link_.ExchangeWithLongWait(r, periods);
    }
    uint8_t Station() const override { return link_.Station(); }
    bool DualTrace() const override { return link_.Trace() == plclink::TraceMode::Dual; }

private:
    plclink::Link &link_;
    const std::string &settings_;
};

} // namespace pcxfer
