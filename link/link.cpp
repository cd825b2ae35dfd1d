#include "link/link.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/errors.h"

namespace plclink {

namespace {

constexpr uint8_t kOnlineExceptionFunction = kOnlineProgramming + kExceptionFlag; // 141
constexpr uint8_t kPollExceptionFunction = kPollFunction + kExceptionFlag;        // 142
constexpr int kMinimumReply = 3;
constexpr size_t kCheckValueBytes = 2;
constexpr size_t kExceptionReplyBytes = 5; // station, function, code, check value

// The baud rate of a settings or open string: the number from character 6 up
// to the first comma.
double BaudOf(std::string_view text) {
    if (text.size() <= 5) return 0;
    std::string_view field = text.substr(5);
    std::string number(field.substr(0, field.find(',')));
    char *end = nullptr;
    double baud = std::strtod(number.c_str(), &end);
    return end == number.c_str() ? 0 : baud;
}

// The length of the reply to `request`, check value included, as far as its
// first bytes tell: until its function byte is in, the shortest reply there
// can be; then an exception reply's five bytes, or a normal reply's length
// with the count it carries once that is in.  A programming reply, like its
// request, gives the count of the bytes after it in its third byte.  Only the
// wait uses this; what a reply must hold is checked apart.
size_t ExpectedReplyBytes(const LinkRequest &request, std::span<const uint8_t> first) {
    size_t normal = request.replyLength + kCheckValueBytes;
    if (first.size() <= kFunctionOffset) return std::min(normal, kExceptionReplyBytes);
    const uint8_t function = first[kFunctionOffset];
    if (function >= kExceptionFlag) return kExceptionReplyBytes;
    if (request.replyCountOffset >= 0) {
        const size_t at = static_cast<size_t>(request.replyCountOffset);
        if (first.size() > at) normal += request.replyCountScale * first[at];
    }
    const bool programming = function == kPcxferProgramming || function == kOnlineProgramming;
    if (programming && function == request.Function() && first.size() > kCountOffset)
        normal = std::max(normal, kCountOffset + 1 + first[kCountOffset] + kCheckValueBytes);
    return normal;
}

} // namespace

std::string_view StatusName(LinkStatus status) {
    switch (status) {
    case LinkStatus::Ok:
        return "Ok";
    case LinkStatus::NoResponse:
        return "NoResponse";
    case LinkStatus::Busy:
        return "Busy";
    case LinkStatus::Nak:
        return "Nak";
    case LinkStatus::PortErrorCancelled:
        return "PortErrorCancelled";
    case LinkStatus::PortErrorRetried:
        return "PortErrorRetried";
    }
    return "?";
}

LinkParams LinkParams::Online() {
    LinkParams p;
    p.programmingFunction = kOnlineProgramming;
    p.firstByteBudget = 7400;
    p.gapNumerator = 240000;
    p.gapRoundsToNearest = false;
    p.gapFloor = 1;
    p.gapBeforeOpen = 25;
    p.showsMessages = false;
    return p;
}

int GapBudget(const LinkParams &params, double baud) {
    if (!(baud > 0)) return params.gapBeforeOpen;
    double polls = params.gapNumerator / baud;
    int gap = static_cast<int>(params.gapRoundsToNearest ? std::lround(polls) : std::floor(polls));
    return std::max(params.gapFloor, gap);
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

Link::Link(plat::SerialPort &port, LinkUi &ui, LinkParams params)
    : port_(port), ui_(ui), params_(params), firstByteBudget_(params.firstByteBudget),
      gapBudget_(params.gapBeforeOpen) {}

bool Link::SetStation(int station) {
    if (station < 0 || station > 255) return false;
    station_ = static_cast<uint8_t>(station);
    return true;
}

bool Link::OpenPort(std::string_view openString, uint8_t lineControl) {
    double baud = BaudOf(openString);
    if (!(baud > 0)) return false;
    try {
        port_.Open(openString);
        bool com2 = openString.size() >= 4 && openString[3] == '2';
        port_.PortOut(com2 ? kLineControlPortCom2 : kLineControlPortCom1, lineControl);
    } catch (const plat::IoError &) {
        port_.Close();
        return false;
    }
    firstByteBudget_ = params_.firstByteBudget;
    gapBudget_ = GapBudget(params_, baud);
    return true;
}

// The port is opened with 7 data bits, as the PC's communications service
// took them, and the line-control write then makes the line 8 data bits and
// one stop bit with the string's parity, whatever its other parts say.
bool Link::OpenLinkPort(std::string_view settings) {
    std::string openString(settings);
    if (size_t at = openString.find(",8,"); at != std::string::npos)
        openString.replace(at, 3, ",7,");
    uint8_t lineControl = kLineControlEven;
    if (size_t comma = settings.find(',');
        comma != std::string_view::npos && comma + 1 < settings.size()) {
        switch (settings[comma + 1]) {
        case 'o':
        case 'O':
            lineControl = kLineControlOdd;
            break;
        case 'n':
        case 'N':
            lineControl = kLineControlNone;
            break;
        default:
            break;
        }
    }
    if (OpenPort(openString, lineControl)) return true;
    ui_.ErrorBox(std::string(kPortOpenErrorText) + std::string(settings.substr(0, 38)));
    return false;
}

void Link::CloseLinkPort() {
    port_.Close();
    ui_.EndTracePrint();
}

void Link::SetTrace(TraceMode mode) {
    if (traceMode_ == TraceMode::Dual && mode != TraceMode::Dual) ui_.EndTracePrint();
    traceMode_ = mode;
}

LinkStatus Link::Exchange(const LinkRequest &request) {
    return Transact(request, true, 1);
}

LinkStatus Link::ExchangeWithLongWait(const LinkRequest &request, int periods) {
    return Transact(request, true, std::max(1, periods));
}

LinkStatus Link::AwaitFurtherReply() {
    return Transact(lastRequest_, false, 1);
}

LinkStatus Link::PollUntilReady() {
    LinkStatus status = LinkStatus::NoResponse;
    for (int i = 0; i < kPollAttempts; ++i) {
        status = Exchange(Requests().Poll());
        if (status == LinkStatus::Ok) break;
    }
    return status;
}

// Bytes waiting before a request is sent answer an earlier one: a reply that
// came after its wait had expired, or one still on its way when the port was
// opened.  They are thrown away, and while they keep coming the request waits
// until the line has been quiet for a gap, so that the rest of such a reply is
// never taken for the beginning of the next.
void Link::DiscardStale() {
    bool stale = port_.DiscardWaiting();
    for (int spent = 0; stale && spent < firstByteBudget_;) {
        plat::SerialPort::PollResult r = port_.PollUntilChange(0, std::max(1, gapBudget_ - 1));
        spent += r.polls;
        stale = r.waiting > 0;
        port_.Discard();
    }
}

// Returns the bytes waiting when the queue has stayed unchanged for the gap
// budget.
int Link::CollectGap(int waiting) {
    return port_.PollUntilQuiet(waiting, gapBudget_ - 1).waiting;
}

// The reply's first bytes tell how long it is, so the port is told how many
// to expect and need not look at the line before they can be in; when the
// port already holds the function byte, the wait for the shortest reply is
// not needed.  It is told one byte fewer: the last is awaited with the gap, so
// that the silence is counted from the moment it came, as for any frame.
int Link::CollectReply(const LinkRequest &request, int waiting) {
    const int peekBytes = std::max<int>(kCountOffset, request.replyCountOffset) + 1;
    for (size_t expected = ExpectedReplyBytes(request, port_.Peek(peekBytes));;) {
        const int count =
            static_cast<int>(std::min<size_t>(expected, plat::SerialPort::kQueueSize)) - 1;
        if (waiting < count) {
            waiting = port_.PollUntilCount(waiting, count, gapBudget_ - 1).waiting;
            if (waiting < count) return waiting; // the gap came first
        }
        const size_t more = ExpectedReplyBytes(request, port_.Peek(peekBytes));
        if (more <= expected) return CollectGap(waiting);
        expected = more;
    }
}

// The first poll notes the bytes waiting, and the first-byte wait has the
// rest of its budget.  Right after a request the queue is known to be empty
// (what was waiting was thrown away), so that first poll is the first of
// the wait itself.
std::vector<uint8_t> Link::Collect(const LinkRequest &request, bool sent, int periods) {
    firstByteExpired_ = false;
    int waiting = sent ? 0 : port_.BytesWaiting();
    int budget = firstByteBudget_ - (sent ? 0 : 1);
    for (int period = 0;; budget = firstByteBudget_ - 1) {
        plat::SerialPort::PollResult r = port_.PollUntilChange(waiting, budget);
        if (r.waiting != waiting) {
            waiting = CollectReply(request, r.waiting);
            break;
        }
        if (++period >= periods) {
            firstByteExpired_ = true;
            break;
        }
    }
    if (waiting == 0 || waiting >= plat::SerialPort::kQueueSize) return {};

    std::vector<uint8_t> bytes = port_.Read(waiting);
    while (!firstByteExpired_ && !CheckValueMatches(bytes)) {
        plat::SerialPort::PollResult r = port_.PollUntilChange(0, kLateBytePolls);
        if (r.waiting == 0) break;
        int more = CollectGap(r.waiting);
        if (bytes.size() + more >= static_cast<size_t>(plat::SerialPort::kQueueSize)) return {};
        std::vector<uint8_t> rest = port_.Read(more);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
    }
    return bytes;
}

// A reply counts only when the port saw no fault, its check value verifies, it
// comes from the station asked, and a normal reply holds every byte the caller
// reads and answers the request it is taken for.
Link::Received Link::Check(const LinkRequest &request, const std::vector<uint8_t> &bytes) {
    bool fault = port_.TakeReceiveFault();
    if (bytes.size() < static_cast<size_t>(kMinimumReply))
        return fault ? Received::Damaged : Received::Nothing;
    if (fault || !CheckValueMatches(bytes) || bytes[kStationOffset] != request.Station())
        return Received::Damaged;
    size_t length = bytes.size() - 2;
    if (bytes[kFunctionOffset] < kExceptionFlag) {
        size_t needed = request.replyLength;
        if (request.replyCountOffset >= 0) {
            size_t at = static_cast<size_t>(request.replyCountOffset);
            if (length <= at) return Received::Damaged;
            needed += request.replyCountScale * bytes[at];
        }
        if (length < needed) return Received::Damaged;
        // The answer to another request (a reply the controller deferred and
        // delivers late) is no data for this one.
        const std::span<const uint8_t> reply(bytes.data(), length);
        // A poll is answered by the poll reply or by the deferred answer to
        // the request before it.
        const bool answers =
            request.Function() != kPollFunction
                ? ReplyAnswers(request, reply)
                : bytes[kFunctionOffset] == kPollFunction || ReplyAnswers(lastAnswered_, reply);
        if (!answers) return Received::Damaged;
    }
    return Received::Valid;
}

void Link::TraceExchange(bool sent) {
    outputTrace_ = sent ? "Output   " + HexBytes(lastFrame_) : std::string();
    if (traceMode_ == TraceMode::Off) return;
    std::string input = lastInput_.empty() ? std::string() : "Input    " + HexBytes(lastInput_);
    traceRow_ += 2;
    if (traceRow_ > 11) traceRow_ = 8;
    ui_.WriteTraceRow(traceRow_, outputTrace_);
    ui_.WriteTraceRow(traceRow_ + 1, input);
    if (traceMode_ == TraceMode::Dual) ui_.PrintTrace(outputTrace_, input);
}

void Link::Message(std::string_view text) {
    if (params_.showsMessages) ui_.ShowLinkMessage(text, outputTrace_);
}

LinkStatus Link::Transact(const LinkRequest &request, bool send, int periods) {
    if (request.bytes.size() < 2 || request.bytes.size() > kMaxRequestBytes || !port_.IsOpen()) {
        lastInput_.clear();
        outputTrace_ = request.bytes.empty() ? std::string()
                                             : "Output   " + HexBytes(BuildFrame(request.bytes));
        if (request.Function() != kPollFunction) Message(kNoResponseMessage);
        return LinkStatus::NoResponse;
    }
    if (send) lastRequest_ = request;
    if (send && request.Function() != kPollFunction) lastAnswered_ = request;
    for (int attempt = 0;; ++attempt) {
        if (send) {
            lastFrame_ = BuildFrame(request.bytes);
            DiscardStale();
            // A line that takes no bytes (the adapter pulled out, the far end
            // of a pseudo-terminal gone) is a controller that does not answer.
            try {
                port_.Write(lastFrame_);
            } catch (const plat::IoError &) {
                lastInput_.clear();
                TraceExchange(true);
                return Classify(request, false);
            }
        }
        lastInput_ = Collect(request, send, periods);
        TraceExchange(send);
        Received received = Check(request, lastInput_);
        if (received == Received::Damaged) {
            if (attempt > 0 || !request.repeatable) return LinkStatus::PortErrorRetried;
            if (params_.showsMessages && ui_.ErrorBox(kPortErrorText)) {
                portErrorAborted_ = true;
                return LinkStatus::PortErrorCancelled;
            }
            send = true; // asked again once
            continue;
        }
        if (received == Received::Valid)
            reply_ = LinkReply({lastInput_.begin(), lastInput_.end() - 2});
        LinkStatus status = Classify(request, received == Received::Valid);
        if (request.acknowledgePolling) status = AcknowledgePolling(status);
        if (status == LinkStatus::Ok) {
            bool programming = request.Function() == params_.programmingFunction ||
                               request.Function() == kPcxferProgramming;
            uint8_t sub = programming && request.bytes.size() > kSubFunctionOffset
                              ? request.bytes[kSubFunctionOffset]
                              : 0;
            if (sub == kLogin) loggedIn_ = true;
            if (sub == kLogout) loggedIn_ = false;
        }
        return status;
    }
}

LinkStatus Link::Classify(const LinkRequest &request, bool received) {
    if (!received) {
        if (request.Function() != kPollFunction) Message(kNoResponseMessage);
        return LinkStatus::NoResponse;
    }
    uint8_t function = reply_.Byte(kFunctionOffset);
    uint8_t code = reply_.Byte(kExceptionCodeOffset);
    if (function < kExceptionFlag) return LinkStatus::Ok;
    // An acknowledge is followed by one poll, whose reply completes the
    // request and so must hold what the request's own reply would have held.
    // An acknowledge to that poll itself is busy, not a reason to poll again.
    if (!request.acknowledgePolling && request.Function() != kPollFunction &&
        function == kOnlineExceptionFunction && code == kExceptionBusy) {
        LinkRequest poll = Requests().Poll();
        poll.replyLength = request.replyLength;
        poll.replyCountOffset = request.replyCountOffset;
        poll.replyCountScale = request.replyCountScale;
        return Exchange(poll);
    }
    if (code != kExceptionNak && (code == kExceptionBusy || function == kPollExceptionFunction))
        return LinkStatus::Busy;
    // A refusal, and any exception the link does not know: its bytes are no data.
    Message(kNakMessage);
    return LinkStatus::Nak;
}

// The on-line editing commands wait for the controller's acknowledge: while it
// answers busy, or not at all, it is polled after a pause, until it answers
// normally, refuses, or has not answered this many times.
LinkStatus Link::AcknowledgePolling(LinkStatus status) {
    int timeouts = 0, busy = 0;
    for (;;) {
        if (status == LinkStatus::Ok) return status;
        uint8_t function = reply_.Byte(kFunctionOffset);
        uint8_t code = reply_.Byte(kExceptionCodeOffset);
        if (status == LinkStatus::NoResponse) {
            if (++timeouts >= params_.acknowledgeTimeouts) return status;
        } else if (status != LinkStatus::Busy && status != LinkStatus::Nak) {
            return status; // a damaged reply, already asked for again
        } else if (!(function == kOnlineExceptionFunction && code == kExceptionBusy) &&
                   function != kPollExceptionFunction) {
            return status; // refused, or an exception that ends the wait
        } else if (++busy > params_.acknowledgeBusyAnswers) {
            return status;
        }
        port_.BusyWait(params_.acknowledgeDelayPasses);
        status = Exchange(Requests().Poll());
    }
}

} // namespace plclink
