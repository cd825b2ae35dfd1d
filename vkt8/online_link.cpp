/*
 * Carries the on-line module's requests over one plclink link and reduces each outcome to a bool
 * and a kept status. ReadWords and ReadDescriptor go through Send and then pick their data out of
 * Reply(), so the data must be taken before the next exchange. ReportControllerError calls the
 * link directly and leaves the status alone.
 */
#include "vkt8/online_link.h"

#include "platform/serial_port.h"
#include "vkt8/texts.h"

namespace vkt8 {

OnlineLink::OnlineLink(plat::SerialPort &port, MessageLine &messages)
    : link_(port, ui_, plclink::LinkParams::Online()), messages_(messages) {}

plclink::RequestBuilder OnlineLink::Connection() const {
    return {link_.Station(), kConnectionFunction};
}

bool OnlineLink::Open(const ConnectionSettings &settings) {
    link_.SetStation(settings.pcAddress);
    return link_.OpenPort(settings.OpenString(), settings.LineControl());
}

void OnlineLink::Close() {
    link_.CloseLinkPort();
}

bool OnlineLink::Send(const plclink::LinkRequest &request) {
    // This refusal shows its own message and does not touch status_.
    if (!loggedIn_) {
        messages_.Message(msg::NotLoggedIn);
        return false;
    }
    switch (link_.Exchange(request)) {
    case plclink::LinkStatus::Ok:
        return true;
    case plclink::LinkStatus::Nak:
        status_ = kLinkNak;
        return false;
    default:
        // No reply, a damaged one, or one that stayed busy: nothing that counts.
        status_ = kLinkNoReply;
        return false;
    }
}

std::optional<std::vector<uint16_t>> OnlineLink::ReadWords(uint32_t address, int count) {
    // Checked before the count is narrowed to a byte; a count out of range returns nothing without
    // an exchange.
    if (count < 1 || count > 46) return std::nullopt;
    if (!Send(Programming().ReadWords(address, static_cast<uint8_t>(count)))) return std::nullopt;
    return Reply().Words(plclink::kReadWordsDataOffset, static_cast<size_t>(count));
}

std::optional<std::array<uint8_t, 16>> OnlineLink::ReadDescriptor(int k) {
    // The descriptor number travels as one byte, hence the upper limit.
    if (k < 1 || k > 255) return std::nullopt;
    if (!Send(Programming().ReadDescriptor(static_cast<uint8_t>(k)))) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = Reply().Byte(plclink::kDescriptorOffset + i);
    return bytes;
}

void OnlineLink::ReportControllerError() {
    plclink::LinkRequest poll = Programming().Poll();
    // Byte 5 has index 4, so the reply must be five bytes long to hold the code.
    poll.replyLength = kReplyByte5 + 1;
    std::optional<int> code;
    if (loggedIn_) {
        // Send would treat a refused or busy reply as a failure, yet here such a reply may still
        // carry the code. The size is tested before the byte is read.
        plclink::LinkStatus s = link_.Exchange(poll);
        if ((s == plclink::LinkStatus::Ok || s == plclink::LinkStatus::Nak ||
             s == plclink::LinkStatus::Busy) &&
            Reply().Size() > kReplyByte5)
            code = Reply().Byte(kReplyByte5);
    }
    messages_.Message(ControllerErrorText(code));
}

std::string ControllerErrorText(std::optional<int> code) {
    if (!code) return std::string(msg::CommunicationError);
    switch (*code) {
    case 5:
    case 7:
        return std::string(msg::BadTypeOrNumber);
    case 6:
        return std::string(msg::CoilUsed);
    case 10:
        return std::string(msg::NotLoggedIn);
    default:
        // Codes from 1 to 15 without a text of their own are shown by number, such as 9; 0 or 16
        // falls through to the communication error.
        if (*code >= 1 && *code <= 15) return std::string(msg::ErrorCode) + NumberText(*code);
        return std::string(msg::CommunicationError);
    }
}

} // namespace vkt8
