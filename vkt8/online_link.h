// The on-line module's side of the controller link: requests built for the
// PC address with the on-line programming function, sent only while logged
// in, their replies awaited, and the link status kept as the module reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link.h"
#include "vkt8/connection_settings.h"
#include "vkt8/controller_description.h"

namespace plat {
class SerialPort;
}

namespace vkt8 {

// Row 2 of the module: a message waits for Enter.
class MessageLine {
public:
    virtual ~MessageLine() = default;
    virtual void Message(std::string_view text) = 0;
};

// The link status: set by a failed exchange, cleared only where a step says so.
enum LinkState : int { kLinkOk = 0, kLinkNak = 4, kLinkNoReply = 10 };

// The single-byte connection commands of function 126.
inline constexpr uint8_t kConnectionFunction = 126;
inline constexpr uint8_t kDimAwarenessQuery = 54;
// Byte 5 of the dim-awareness reply and of a poll reply (the error code).
inline constexpr size_t kReplyByte5 = 4;

class OnlineLink {
public:
    OnlineLink(plat::SerialPort &port, MessageLine &messages);

    // Opens the port from the settings: the open text, then the line control
    // value; the reply gap follows the baud.  False when it cannot be opened.
    bool Open(const ConnectionSettings &settings);
    void Close();
    bool IsOpen() const { return link_.IsOpen(); }

    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool on) { loggedIn_ = on; }
    int Status() const { return status_; }
    void ClearStatus() { status_ = kLinkOk; }
    void SetAddress(int pcAddress) { link_.SetStation(pcAddress); }
    int GapPolls() const { return link_.GapPolls(); }

    // Requests of function 13 and of function 126 for the PC address.
    plclink::RequestBuilder Programming() const { return link_.Requests(); }
    plclink::RequestBuilder Connection() const;

    // Sends the request and awaits its reply.  Not logged in, nothing is sent
    // and "NOT LOGGED IN" is shown.  True when a whole reply came that is no
    // refusal; otherwise the link status says why.
    bool Send(const plclink::LinkRequest &request);
    // The bytes of the last reply that counted, check value removed.
    const plclink::LinkReply &Reply() const { return link_.Reply(); }

    // Words from a controller address; nothing when the read failed.
    std::optional<std::vector<uint16_t>> ReadWords(uint32_t address, int count);
    // Loadable function descriptor k (1 to the controller's count): its 16
    // bytes, or nothing when the read failed.
    std::optional<std::array<uint8_t, 16>> ReadDescriptor(int k);
    // After a refusal of an editing command: one poll, whose byte 5 is the
    // controller's error code, shown as its one message.
    void ReportControllerError();

    plclink::Link &Link() { return link_; }

private:
    class NoLinkUi : public plclink::LinkUi {
        void WriteTraceRow(int, std::string_view) override {}
        void PrintTrace(std::string_view, std::string_view) override {}
        void ShowLinkMessage(std::string_view, std::string_view) override {}
        bool ErrorBox(std::string_view) override { return false; }
    };

    NoLinkUi ui_;
    plclink::Link link_;
    MessageLine &messages_;
    bool loggedIn_ = false;
    int status_ = kLinkOk;
};

// The message for a controller error code (nothing: no code came).
std::string ControllerErrorText(std::optional<int> code);

} // namespace vkt8
