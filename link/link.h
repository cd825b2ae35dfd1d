// The controller link: one request frame out, one reply frame back, and only
// then the next request.  The end of a reply is a pause in the incoming bytes,
// counted in polls of the receive queue.
//
// The transfer program and the on-line module share this link; they differ in
// the values of LinkParams (programming function code, wait budgets, whether
// the link shows its own messages) and in the acknowledge polling that the
// on-line module's editing commands ask for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "platform/serial_port.h"

namespace plclink {

enum class LinkStatus { Ok, NoResponse, Busy, Nak, PortErrorCancelled, PortErrorRetried };
std::string_view StatusName(LinkStatus status);

enum class TraceMode { Off, Screen, Dual };

struct LinkParams {
    uint8_t programmingFunction = kPcxferProgramming;
    int firstByteBudget = 31200;
    // Gap budget: gapNumerator / baud polls, rounded to the nearest whole
    // number or cut to it, and at least gapFloor.
    int gapNumerator = 384000;
    bool gapRoundsToNearest = true;
    int gapFloor = 3;
    int gapBeforeOpen = 40;
    // "No Response From Controller", "NAK to message" and the port error box;
    // without them a damaged reply is asked for again once, silently.
    bool showsMessages = true;
    // Acknowledge polling: at most this many replies missing, at most this
    // many busy answers (a controller that stays busy is given up on, not
    // polled for ever), and this many empty busy-loop passes before each poll
    // request.
    int acknowledgeTimeouts = 130;
    int acknowledgeBusyAnswers = 130;
    int acknowledgeDelayPasses = 5500;

    static LinkParams Transfer() { return {}; }
    static LinkParams Online();
};

// A reply pause that ends a frame, in polls, for the given line speed.
int GapBudget(const LinkParams &params, double baud);

// What the link shows and asks: the program draws it with its own colours.
class LinkUi {
public:
    virtual ~LinkUi() = default;
    // One trace text at column 7 of `row`, cut to 65 characters (an empty
    // text blanks the row's trace).
    virtual void WriteTraceRow(int row, std::string_view text) = 0;
    // Dual trace: both texts, whole, as two lines on the printer LPT1.  The
    // lines of one transfer form one print job, ended by EndTracePrint.
    virtual void PrintTrace(std::string_view output, std::string_view input) = 0;
    // The port was closed or the trace left Dual: the printed trace so far is
    // complete.
    virtual void EndTracePrint() {}
    // The message line: the message at column 1, the request's output trace
    // text from column 40; waits for a key and blanks the line again.
    virtual void ShowLinkMessage(std::string_view message, std::string_view outputTrace) = 0;
    // The error box with `text`; waits for a key and removes the box.  True
    // when the key was Esc.
    virtual bool ErrorBox(std::string_view text) = 0;
};

inline constexpr std::string_view kNoResponseMessage = "No Response From Controller";
inline constexpr std::string_view kNakMessage = "NAK to message";
inline constexpr std::string_view kPortErrorText = "Port Error:   [Any Key]-Retry [ESC]-Cancel ";
inline constexpr std::string_view kPortOpenErrorText = "Communication Port Error...  ";

// Line-control values of the PC's UART: 8 data bits, 1 stop bit and parity.
inline constexpr uint8_t kLineControlEven = 0x1B;
inline constexpr uint8_t kLineControlOdd = 0x0B;
inline constexpr uint8_t kLineControlNone = 0x03;
inline constexpr uint16_t kLineControlPortCom1 = 0x3FB;
inline constexpr uint16_t kLineControlPortCom2 = 0x2FB;

class Link {
public:
    static constexpr int kPollAttempts = 30;
    // After the gap, a reply whose check value does not verify may still be
    // arriving from an adapter that delivers in batches: wait up to this many
    // polls for each further batch before judging it.
    static constexpr int kLateBytePolls = 300;

    Link(plat::SerialPort &port, LinkUi &ui, LinkParams params = LinkParams::Transfer());

    // Opens the port from a settings string ("COM1:9600,E,8,1,cs,ds,cd") with
    // 8 data bits, one stop bit and the string's parity, and sets the wait
    // budgets.  On failure the error box shows the settings and it returns false.
    bool OpenLinkPort(std::string_view settings);
    // Opens the port with an open string and then writes a line-control value;
    // the budgets follow the open string's baud.  False on failure, shown nowhere.
    bool OpenPort(std::string_view openString, uint8_t lineControl);
    void CloseLinkPort();
    bool IsOpen() const { return port_.IsOpen(); }

    // Sends the request and collects, checks, traces, stores and classifies
    // its reply.
    LinkStatus Exchange(const LinkRequest &request);
    // Collects and classifies a further reply to the last request, sending nothing.
    LinkStatus AwaitFurtherReply();
    // Exchange, allowing `periods` first-byte waits for the reply to begin
    // (the controller's start after a reset).
    LinkStatus ExchangeWithLongWait(const LinkRequest &request, int periods);
    // Polls until an exchange ends Ok, at most 30 times.
    LinkStatus PollUntilReady();

    // The last reply that verified, without its check value.
    const LinkReply &Reply() const { return reply_; }
    RequestBuilder Requests() const { return {station_, params_.programmingFunction}; }

    uint8_t Station() const { return station_; }
    // 0-255; any other value is refused and changes nothing.
    bool SetStation(int station);
    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool on) { loggedIn_ = on; }
    TraceMode Trace() const { return traceMode_; }
    void SetTrace(TraceMode mode);
    int TraceRow() const { return traceRow_; }
    void SetTraceRow(int row) { traceRow_ = row; }

    // The last collection ended because no first byte came in time.
    bool FirstByteExpired() const { return firstByteExpired_; }
    // Set when the user cancelled at the port error box, until cleared.
    bool PortErrorAborted() const { return portErrorAborted_; }
    void ClearPortErrorAborted() { portErrorAborted_ = false; }

    int FirstByteBudget() const { return firstByteBudget_; }
    int GapPolls() const { return gapBudget_; }
    const LinkParams &Params() const { return params_; }
    // The frame last sent and the bytes last received, check values included.
    const std::vector<uint8_t> &LastFrame() const { return lastFrame_; }
    const std::vector<uint8_t> &LastInput() const { return lastInput_; }

private:
    enum class Received { Nothing, Valid, Damaged };

    LinkStatus Transact(const LinkRequest &request, bool send, int periods);
    LinkStatus AcknowledgePolling(LinkStatus first);
    void DiscardStale();
    std::vector<uint8_t> Collect(const LinkRequest &request, bool sent, int periods);
    int CollectReply(const LinkRequest &request, int waiting);
    int CollectGap(int waiting);
    Received Check(const LinkRequest &request, const std::vector<uint8_t> &bytes);
    LinkStatus Classify(const LinkRequest &request, bool received);
    void TraceExchange(bool sent);
    void Message(std::string_view text);

    plat::SerialPort &port_;
    LinkUi &ui_;
    LinkParams params_;
    int firstByteBudget_;
    int gapBudget_;
    uint8_t station_ = 1;
    bool loggedIn_ = false;
    TraceMode traceMode_ = TraceMode::Off;
    int traceRow_ = 6;
    bool firstByteExpired_ = false;
    bool portErrorAborted_ = false;
    LinkRequest lastRequest_;
    // The last request that was not a poll: a poll's reply may be its answer,
    // deferred by the controller.
    LinkRequest lastAnswered_;
    LinkReply reply_;
    std::vector<uint8_t> lastFrame_;
    std::vector<uint8_t> lastInput_;
    std::string outputTrace_;
};

// Two upper-case hexadecimal digits per byte, no separators.
std::string HexBytes(std::span<const uint8_t> bytes);

} // namespace plclink
