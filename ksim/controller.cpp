/*
 * Simulates a controller that answers request frames from its own memory image. Handle picks a
 * handler by function byte; programming requests go on to HandleProgramming, which applies the
 * login, protection and dim checks from the subs_ table before the handler runs. Configuration
 * words written to page 0 only mark the table as dirty; Apply derives a new Layout from them
 * later, at Start or sub-function 54. Address arithmetic for logic, registers and messages goes
 * through layout_, so it must match the memory it describes. Work that alters the saved image sets
 * changed_, which TakeChanged reads and clears.
 */
#include "ksim/controller.h"

#include "ksim/request.h"

#include <algorithm>
#include <cstdio>

namespace ksim {

namespace {

// The eighteen standard functions when no definitions file was given.
std::vector<Descriptor> PlaceholderDescriptors() {
    std::vector<Descriptor> out;
    for (int k = 0; k < 18; ++k) {
        // The opcodes run in two series of eight with a step of 32, then two single values: k = 0
        // gives 0x1C, k = 7 gives 0xFC, k = 9 gives 0x3D, k = 16 gives 0x1E and k = 17 gives 0x3E.
        int op = k < 8 ? 0x1C + 32 * k : k < 16 ? 0x1D + 32 * (k - 8) : k == 16 ? 0x1E : 0x3E;
        char name[8];
        std::snprintf(name, sizeof name, "FN%02d", k + 1);
        // The leading 3 is the n from which ReadDescriptor works out lengths: a definition has 2n
        // + 5 bytes, here 11, so the two must change together.
        out.push_back({{3, 0x8C, 0, 0x8C, 0, 0x01, 0, static_cast<uint8_t>(op), 0, 0, 255}, name});
    }
    return out;
}

} // namespace

Controller::Controller(ControllerOptions options) : options_(options) {
    standard_ = PlaceholderDescriptors();
    // The flags say whether a sub-function needs a login, whether its reply is deferred under the
    // realistic profile, and whether it edits, which makes it subject to memory protect and dim
    // awareness. HandleProgramming refuses a number whose entry has no handler.
    auto add = [this](int sub, Handler h, bool login, bool defers = false, bool edits = false) {
        subs_[sub] = {h, login, defers, edits};
    };
    add(1, &Controller::Stop, true, true);
    add(2, &Controller::Start, true);
    add(3, &Controller::ReadWords, false);
    add(4, &Controller::WriteWords, false);
    add(6, &Controller::ReadLogic, false);
    add(7, &Controller::WriteLogic, true, false, true);
    add(8, &Controller::InsertNodes, true, true, true);
    add(9, &Controller::DeleteNodes, true, true, true);
    add(12, &Controller::InsertElement, true, true, true);
    add(13, &Controller::DeleteElement, true, true, true);
    add(15, &Controller::ReplaceCoil, true, false, true);
    add(17, &Controller::InsertCoil, true, true, true);
    add(18, &Controller::DeleteCoil, true, true, true);
    add(19, &Controller::ReplaceElement, true, false, true);
    add(20, &Controller::SearchNode, false, true);
    add(23, &Controller::LocateNetwork, false, true);
    add(24, &Controller::SegmentEnd, false, true);
    add(27, &Controller::Discrete, true, false, true);
    add(28, &Controller::Discrete, true, false, true);
    add(30, &Controller::Discrete, true, true, true);
    add(31, &Controller::Discrete, true, true, true);
    add(33, &Controller::PowerFlow, false);
    add(45, &Controller::SearchReference, false, true);
    add(55, &Controller::MessageFrame, true, false, true);
    add(56, &Controller::DeleteMessage, true, false, true);
    add(25, &Controller::Login, false);
    add(26, &Controller::Logout, false);
    add(42, &Controller::ReadDescriptor, false);
    add(43, &Controller::ClearLogicCommand, true, false, true);
    add(53, &Controller::PrepareConfiguration, true);
    add(54, &Controller::ApplyConfiguration, false);
    // Shares its handler with sub-function 4, but this entry also demands a login and is refused
    // under memory protect or dim awareness.
    add(57, &Controller::WriteWords, true, false, true);
    add(58, &Controller::ClearAsciiCommand, true, false, true);
}

// The layout is derived from an all-zero table, and dim is set whatever errors that gives, so the
// controller waits for a configuration before it can run.
void Controller::PowerUpBlank() {
    mem_ = Memory{};
    layout_ = DeriveLayout(mem_.page0);
    state_ = RunState{};
    state_.errors = layout_.errors;
    state_.dim = true;
    eolKnown_ = false;
    changed_ = true;
}

void Controller::LoadConfiguration(std::span<const uint16_t> table) {
    mem_ = Memory{};
    // The copy takes its length from the table, so the table must not be longer than page 0; words
    // behind a shorter one stay as the fresh Memory left them.
    std::copy(table.begin(), table.end(), mem_.page0.begin());
    layout_ = DeriveLayout(mem_.page0);
    mem_.extended.assign(layout_.extended, 0);
    state_ = RunState{};
    state_.errors = layout_.errors;
    state_.dim = (layout_.errors & kBadConfig) != 0;
    // ClearLogic and ClearMessages write at addresses from the layout, so they run only when the
    // configuration is valid.
    if (!state_.dim) {
        ClearLogic();
        ClearMessages();
    }
    changed_ = true;
}

void Controller::SetStandardDescriptors(std::vector<Descriptor> standard) {
    // An empty list keeps the functions already in place, at first the placeholders.
    if (!standard.empty()) standard_ = std::move(standard);
}

// Reading the flag also resets it, so a change is reported to one caller only.
bool Controller::TakeChanged() {
    bool c = changed_;
    changed_ = false;
    return c;
}

// ---------------------------------------------------------------- dispatch

Controller::Reply Controller::Handle(std::span<const uint8_t> request) {
    Reply reply;
    uint8_t fn = request[1];
    // A new request that is not a poll means the suite gave up waiting for
    // the deferred reply: it is dropped, never delivered to a later poll.
    if (pending_ && fn != kFnPoll) pending_.reset();
    switch (fn) {
    case kFnPoll:
        reply.bytes = Poll();
        break;
    case kFnReadRegisters:
        reply.bytes = ReadHoldingRegisters(request);
        break;
    case kFnWriteRegisters:
        reply.bytes = WriteHoldingRegisters(request);
        break;
    case kFnReadExtended:
        reply.bytes = ReadExtended(request);
        break;
    case kFnWriteExtended:
        reply.bytes = WriteExtended(request);
        break;
    case kFnProgram:
    case kFnProgramOnline:
        reply.bytes = HandleProgramming(request, reply.afterReset);
        break;
    default:
        reply.bytes = Exception(static_cast<uint8_t>(fn | 0x80), 1);
        break;
    }
    return reply;
}

Bytes Controller::HandleProgramming(std::span<const uint8_t> bytes, bool &afterReset) {
    Request r{bytes};
    // The count byte covers what follows the first three bytes, sub-function included: a count of
    // 5 needs a frame of 8 bytes. The size test comes first so that the sub-function byte exists.
    if (bytes.size() < 4 || r.count() + 3u != bytes.size()) return Nak(r, kErrMalformed);
    const SubFunction &sf = subs_[r.sub()];
    if (!sf.handler) return Nak(r, kErrMalformed);
    if (sf.needsLogin && !loggedIn_) return Nak(r, kErrNotLoggedIn);
    if (sf.edits && state_.memoryProtect) return Nak(r, kErrProtected);
    // Sub-function 43 is let through here because ClearLogicCommand makes its own, narrower test:
    // it refuses only when the layout has a bad configuration.
    if (sf.edits && state_.dim && r.sub() != 43) return Nak(r, kErrDim);
    Bytes reply = (this->*sf.handler)(r);
    // Both exception styles set bit 7 of the function byte, so this one test recognises a refusal.
    // Success clears the latched error that Poll reports.
    bool refused = reply.size() >= 3 && (reply[1] & 0x80) != 0;
    if (!refused) lastError_ = 0;
    // Start under 126 answers once the controller has come out of its reset.
    afterReset = !refused && r.sub() == 2 && r.fn() == kFnProgram;
    bool deferOnline = r.fn() == kFnProgramOnline && r.sub() == 2;
    // The handler has already done its work at this point; only the answer is held back. Refusals
    // are sent at once.
    if (!refused && options_.profile == Profile::Realistic && (sf.defers || deferOnline))
        return Defer(std::move(reply), options_.deferredPolls);
    return reply;
}

Bytes Controller::Ok(const Request &r, std::span<const uint8_t> payload) {
    // The count byte cannot say more: such a request asks for too much.
    if (payload.size() + 1 > 255) return Nak(r, kErrMalformed);
    Bytes b(4 + payload.size());
    b[0] = r.station(), b[1] = r.fn(), b[2] = static_cast<uint8_t>(payload.size() + 1);
    b[3] = r.sub();
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    return b;
}

uint8_t Controller::ProgrammingExceptionFn(uint8_t fn) const {
    bool programming = fn == kFnProgram || fn == kFnProgramOnline;
    // The fixed style answers both programming functions with 0x8D, which is 141; otherwise the
    // function comes back with bit 7 set.
    if (programming && options_.exceptions == ExceptionStyle::Fixed141) return 0x8D;
    return static_cast<uint8_t>(fn | 0x80);
}

Bytes Controller::Exception(uint8_t fn, uint8_t code) const {
    return {options_.station, fn, code};
}

// The exception itself carries only the general kExcNak. The detailed code is latched in
// lastError_, and an idle poll fetches it.
Bytes Controller::Nak(const Request &r, uint8_t code) {
    lastError_ = code;
    return Exception(ProgrammingExceptionFn(r.fn()), kExcNak);
}

Bytes Controller::Refuse(std::span<const uint8_t> request, uint8_t code) {
    lastError_ = code;
    return Exception(ProgrammingExceptionFn(request[1]), kExcNak);
}

Bytes Controller::Defer(Bytes finalReply, int busyPolls) {
    // The busy answer must name the same function as the reply it stands for, so the function is
    // taken from that reply.
    uint8_t fn = finalReply.size() > 1 ? finalReply[1] : kFnProgram;
    pending_ = Pending{std::move(finalReply), busyPolls};
    return Exception(ProgrammingExceptionFn(fn & 0x7F), kExcBusy);
}

// Idle poll: [A, 14, 3, flags, latched error, 0]; flags bit 0 running,
// bit 1 logged in, bit 2 dim awareness.
Bytes Controller::Poll() {
    if (pending_) {
        // A count of 2 gives two busy answers, and the third poll delivers the reply. A negative
        // count is never lowered, so the controller stays busy until another request or
        // ClearFaultEffects drops the reply.
        if (pending_->busyPolls != 0) {
            if (pending_->busyPolls > 0) --pending_->busyPolls;
            return Exception(kFnPoll | 0x80, kExcBusy);
        }
        Bytes reply = std::move(pending_->reply);
        pending_.reset();
        return reply;
    }
    uint8_t flags = (state_.running ? 1 : 0) | (loggedIn_ ? 2 : 0) | (state_.dim ? 4 : 0);
    return {options_.station, kFnPoll, 3, flags, lastError_, 0};
}

// ------------------------------------------------------------ memory words

uint16_t Controller::ReadPage0(int a) {
    if (a == 101) {
        // Bits 4, 5, 6 and 9 of the stored word are masked out. The first three are rebuilt from
        // the run state, while bit 9 can come only from ForceStatus. Stopped, unprotected and with
        // a good battery, the rebuilt part is 0x0060.
        uint16_t v = mem_.page0[101] & ~0x0270;
        if (!state_.running) v |= 1u << 6;
        if (!state_.memoryProtect) v |= 1u << 5;
        if (state_.batteryBad) v |= 1u << 4;
        return v | forced101_;
    }
    if (a == 105) {
        // Only bit 14 comes from the stored word; the rest is live state, the low 13 error bits
        // and the forced bits.
        uint16_t v = mem_.page0[105] & 0x4000;
        if (state_.portStop) v |= kPortStop;
        if (state_.dim) v |= kDimAwareness;
        return v | (state_.errors & 0x1FFF) | forced105_;
    }
    const Layout &l = layout_;
    // The logic area overlays page 0 at the same addresses. A word read there yields a node's
    // value without its type; ReadLogic returns both.
    if (a >= l.logicStart && a < l.logicStart + l.logicSize) return mem_.logic[a].value;
    return mem_.page0[a];
}

void Controller::WritePage0(int a, uint16_t v) {
    const Layout &l = layout_;
    // While dim, a write into the old logic range goes to the plain words. It thus reaches the
    // table that DeriveLayout will read and leaves the nodes alone.
    if (a >= l.logicStart && a < l.logicStart + l.logicSize && !state_.dim) {
        mem_.logic[a].value = v;
        eolKnown_ = false;
    } else {
        mem_.page0[a] = v;
    }
    // The configuration may be longer than the fixed table, so the larger of the two lengths
    // decides. The new words have no effect on the layout until Apply runs.
    if (a < std::max(l.configLength, kFixedTableWords)) state_.configDirty = true;
    changed_ = true;
}

uint16_t Controller::ReadWord(int page, int a) {
    if (page == 0) return ReadPage0(a);
    // This word is worked out on reading, so it follows logic edits without being stored, and a
    // value written to it is not what comes back while the test holds.
    if (a == layout_.eolPointer && layout_.eolPointer >= layout_.top && !state_.dim)
        return static_cast<uint16_t>(EndOfLogic());
    return mem_.page15[a];
}

void Controller::WriteWord(int page, int a, uint16_t v) {
    if (page == 0) return WritePage0(a, v);
    mem_.page15[a] = v;
    changed_ = true;
}

// Any word other than 101 selects 105. The bits are ORed in on reading, so forcing can set a
// status bit but cannot clear one.
void Controller::ForceStatus(int word, uint16_t bits) {
    (word == 101 ? forced101_ : forced105_) = bits;
}

void Controller::ClearFaultEffects() {
    // Dropping the pending reply is what ends a busy state that has no poll limit.
    pending_.reset();
    forced101_ = forced105_ = 0;
    state_.batteryBad = false;
    state_.memoryProtect = false;
}

// Page 0 takes the full high byte; page 15 ignores bit 7 of it, so that
// 0x94EE and 0x14EE name the same word.
bool Controller::WordRange(int page, int high, int low, int count, int &first) const {
    if (page == 0) {
        first = high * 256 + low;
        // The sum may equal the page size, since first + count is one past the last word. High 1
        // and low 2 give word 258 on page 0.
        return first + count <= kPage0Words;
    }
    if (page == 15) {
        first = (high & 0x7F) * 256 + low;
        return first + count <= kPage15Words;
    }
    return false;
}

Bytes Controller::ReadWords(const Request &r) {
    int n = r.quantity(), first = 0;
    if (r.count() != 5) return Nak(r, kErrMalformed);
    if (!WordRange(r.page(), r.high(), r.low(), n, first)) return Nak(r, kErrAddress);
    // Request bytes 4 to 7 are echoed in front of the words, so the reply shows which range it
    // answers.
    Bytes payload{r.at(4), r.at(5), r.at(6), r.at(7)};
    for (int i = 0; i < n; ++i)
        PutWord(payload, ReadWord(r.page() == 15 ? 15 : 0, first + i));
    return Ok(r, payload);
}

Bytes Controller::WriteWords(const Request &r) {
    int n = r.quantity(), first = 0;
    // Two words need a count of 9: the sub-function, four address and quantity bytes, and four
    // data bytes. Length and range are both checked before the first write, so a refused request
    // changes nothing.
    if (r.count() != 2 * n + 5) return Nak(r, kErrMalformed);
    if (!WordRange(r.page(), r.high(), r.low(), n, first)) return Nak(r, kErrAddress);
    for (int i = 0; i < n; ++i) {
        size_t at = Request::kData + 2 * i;
        WriteWord(r.page() == 15 ? 15 : 0, first + i, Word(r.at(at), r.at(at + 1)));
    }
    Bytes payload{r.at(4), r.at(5), r.at(6), r.at(7)};
    return Ok(r, payload);
}

// ------------------------------------------------------------------- logic

Bytes Controller::ReadLogic(const Request &r) {
    int n = r.quantity();
    int first = r.high() * 256 + r.low();
    if (r.count() != 5) return Nak(r, kErrMalformed);
    // The address is used directly as an index into mem_.logic, so it must lie within the area the
    // layout gives to logic.
    if (first < layout_.logicStart || first + n > layout_.logicStart + layout_.logicSize)
        return Nak(r, kErrAddress);
    Bytes payload{r.at(4), r.at(5), r.at(6), r.at(7)};
    for (int i = 0; i < n; ++i) {
        const Node &node = mem_.logic[first + i];
        payload.push_back(node.type);
        PutWord(payload, node.value);
    }
    return Ok(r, payload);
}

Bytes Controller::WriteLogic(const Request &r) {
    int n = r.quantity();
    if (r.count() != 3 * n + 5) return Nak(r, kErrMalformed);
    // Page 15 names logic from 0x8000 up, with bit 7 of the high byte ignored: high 0x81 and low 5
    // give 0x8105.
    int first =
        r.page() == 15 ? 0x8000 + (r.high() & 0x7F) * 256 + r.low() : r.high() * 256 + r.low();
    if (r.page() != 0 && r.page() != 15) return Nak(r, kErrAddress);
    if (first < layout_.logicStart || first + n > layout_.logicStart + layout_.logicSize)
        return Nak(r, kErrAddress);
    // All types are checked before the first node is stored, so one unknown type leaves the logic
    // as it was.
    for (int i = 0; i < n; ++i)
        if (!KnownNodeType(r.at(Request::kData + 3 * i))) return Nak(r, kErrBadNode);
    for (int i = 0; i < n; ++i) {
        size_t at = Request::kData + 3 * i;
        mem_.logic[first + i] = {r.at(at), Word(r.at(at + 1), r.at(at + 2))};
    }
    // The cached end of logic may have moved; code that changes nodes has to reset this flag, or
    // EndOfLogic returns the old address.
    eolKnown_ = false;
    changed_ = true;
    Bytes payload{r.at(4), r.at(5), r.at(6), r.at(7)};
    return Ok(r, payload);
}

int Controller::EndOfLogic() {
    if (eolKnown_) return eol_;
    const Layout &l = layout_;
    int end = l.logicStart + l.logicSize;
    // If no end node is found, the last node of the area counts as the end. An end type with a
    // value other than 0 closes a segment and does not stop the search.
    eol_ = end - 1;
    for (int a = l.logicStart; a < end; ++a)
        if (mem_.logic[a].type == kTypeEnd && mem_.logic[a].value == 0) {
            eol_ = a;
            break;
        }
    eolKnown_ = true;
    return eol_;
}

void Controller::Scan(double now) {
    if (!state_.running || state_.dim) return;
    // The image is saved only when the scan changed what it holds.
    scanBefore_ = mem_.page15;
    uint16_t errors = state_.errors;
    scanner_.Run(mem_, layout_, state_.errors, now);
    // The comparison covers page 15 and the error bits, so a scan that leaves both alone does not
    // cause a save.
    if (errors != state_.errors || scanBefore_ != mem_.page15) changed_ = true;
}

void Controller::RunScans(int n) {
    for (int i = 0; i < n; ++i) {
        // Time advances by the fixed scan period, not by the real clock, so equal runs see equal
        // times. It advances even when Scan returns at once because the controller is stopped.
        clock_ += options_.scanPeriod;
        Scan(clock_);
    }
}

// G-1 segment ends and the end of logic at the logic start, end-of-logic
// fill behind them; the coil-usage table keeps only the battery coil.
void Controller::ClearLogic() {
    const Layout &l = layout_;
    int end = std::min(l.logicStart + l.logicSize, kLogicNodes);
    for (int a = l.logicStart; a < end; ++a)
        mem_.logic[a] = Node{kTypeEnd, 0};
    // With three segments the first two nodes become segment ends of value 1, and the third keeps
    // the value 0 that ends the logic.
    for (int s = 0; s < l.segments - 1 && l.logicStart + s < end; ++s)
        mem_.logic[l.logicStart + s] = Node{kTypeEnd, 1};
    for (int i = 0; i < l.coilUsageWords; ++i)
        mem_.page0[l.coilUsage + i] = 0;
    if (l.batteryCoil > 0 && l.batteryCoil <= l.q0) {
        // Coil numbers start at 1 and bit positions at 0, hence the subtraction. A battery coil of
        // 0 means there is none to mark.
        BitAddress bit = BitOf(l.coilUsage, l.batteryCoil - 1);
        mem_.page0[bit.word] |= bit.mask;
    }
    // Only the three logic errors are dropped, as fresh logic cannot have them; configuration
    // errors stay.
    state_.errors &= ~(kInvalidNode | kEndMissing | kNoSonAtSegment);
    eolKnown_ = false;
    changed_ = true;
    scanner_.Forget();
    ++logicClears_;
}

// Every segment that holds logic begins with a SON, G-1 segment ends come
// before the end of logic, and every node type is known.
void Controller::RunLogicChecks() {
    const Layout &l = layout_;
    uint16_t bits = 0;
    int end = l.logicStart + l.logicSize, segmentEnds = 0;
    bool atSegmentStart = true, foundEnd = false;
    for (int a = l.logicStart; a < end && !foundEnd; ++a) {
        const Node &n = mem_.logic[a];
        if (n.type == kTypeEnd) {
            if (n.value == 0)
                foundEnd = true;
            else
                ++segmentEnds, atSegmentStart = true;
            continue;
        }
        if (!KnownNodeType(n.type)) bits |= kInvalidNode;
        if (atSegmentStart && n.type != kTypeSon) bits |= kNoSonAtSegment;
        atSegmentStart = false;
    }
    if (!foundEnd || segmentEnds != l.segments - 1) bits |= kEndMissing;
    // Only the bits judged here are replaced. The others belong to Apply or to the scan and must
    // survive.
    state_.errors = (state_.errors & ~(kInvalidNode | kEndMissing | kNoSonAtSegment)) | bits;
}

// --------------------------------------------------------------- commands

Bytes Controller::Stop(const Request &r) {
    // Stopping a controller that is already stopped does not mark the image as changed.
    if (state_.running || !state_.portStop) changed_ = true;
    scanner_.ClearFlow();
    state_.running = false;
    state_.portStop = true;
    const uint8_t done[] = {0};
    return Ok(r, done);
}

Bytes Controller::Start(const Request &r) {
    // A waiting configuration is applied before the dim test because applying it is what can lift
    // dim awareness.
    if (state_.configDirty && !state_.running) Apply();
    if (state_.dim) return Nak(r, kErrDim);
    RunLogicChecks();
    // Errors keep the controller stopped, yet the reply is still the normal one. The requester
    // sees the outcome in the running flag of a poll or in the status words.
    if ((state_.errors & 0x1FFF) == 0) {
        state_.running = true;
        state_.portStop = false;
    }
    changed_ = true;
    const uint8_t done[] = {0};
    return Ok(r, done);
}

Bytes Controller::Login(const Request &r) {
    loggedIn_ = true;
    const uint8_t done[] = {0};
    return Ok(r, done);
}

Bytes Controller::Logout(const Request &r) {
    loggedIn_ = false;
    const uint8_t done[] = {0};
    return Ok(r, done);
}

// Accepted running or stopped, and while a new configuration is awaited:
// the logic of the layout in force is cleared.  Only a controller without
// a valid configuration has no logic area to clear.
Bytes Controller::ClearLogicCommand(const Request &r) {
    if (layout_.errors & kBadConfig) return Nak(r, kErrDim);
    ClearLogic();
    const uint8_t done[] = {0};
    return Ok(r, done);
}

void Controller::ClearMessages() {
    const Layout &l = layout_;
    for (int m = 0; m < l.messageSlots; ++m)
        mem_.page0[l.messageTable + m] = 0xFFFF;
    for (int i = 0; i < l.messageAreaSize; ++i)
        mem_.page0[l.messageArea + i] = 0;
    // Word 158 gets the address just before the message area, so an area at 5000 gives 4999;
    // without an area it is 0.
    mem_.page0[158] = l.messageAreaSize > 0 ? static_cast<uint16_t>(l.messageArea - 1) : 0;
    mem_.page0[159] = 0;
    changed_ = true;
}

Bytes Controller::ClearAsciiCommand(const Request &r) {
    ClearMessages();
    const uint8_t done[] = {0};
    return Ok(r, done);
}

// Sub-function 53 announces a new configuration: the controller stops and
// holds off (dim awareness) until 54 or Start applies it.
Bytes Controller::PrepareConfiguration(const Request &r) {
    state_.running = false;
    state_.portStop = true;
    state_.dim = true;
    state_.configDirty = true;
    changed_ = true;
    const uint8_t done[] = {0};
    return Ok(r, done);
}

Bytes Controller::ApplyConfiguration(const Request &r) {
    if (state_.configDirty && !state_.running) Apply();
    // The reply byte is 1 while the controller is still dim, for example because the new table was
    // found bad.
    const uint8_t dim[] = {static_cast<uint8_t>(state_.dim ? 1 : 0)};
    return Ok(r, dim);
}

// Takes the configuration table as written; rebuilds only what its change
// touches, so that a write of word 110 keeps the logic.
void Controller::Apply() {
    Layout old = layout_;
    Layout next = DeriveLayout(mem_.page0);
    ++applies_;
    state_.configDirty = false;
    // Bits of the earlier configuration are replaced by those of the new one, while the logic
    // errors stay until RunLogicChecks judges them again.
    state_.errors = (state_.errors & ~(kBadConfig | kBadTrafficCop | kBadSolveOrder)) | next.errors;
    state_.dim = (next.errors & kBadConfig) != 0;
    // The new layout must be in force before the clearing below, because ClearLogic and
    // ClearMessages take their addresses from layout_.
    layout_ = next;
    state_.portStop = true;
    changed_ = true;
    // A bad table leaves logic, state and messages untouched. Its error bit stays in the layout,
    // so the next good table clears logic and messages even if the areas compare equal.
    if (state_.dim) return;
    if (!next.SameState(old)) std::fill(mem_.page15.begin(), mem_.page15.end(), 0);
    if (!next.SameLogic(old) || old.errors & kBadConfig) ClearLogic();
    if (!next.SameMessages(old) || old.errors & kBadConfig) ClearMessages();
    // Extended registers that exist in both sizes keep their values, and added ones start at 0.
    mem_.extended.resize(next.extended, 0);
    RunLogicChecks();
}

// ------------------------------------------------------------ descriptors

// Standard functions 1-18, the two extended ones when the count says they
// are on, then the loadable blocks of the configuration area from word 176.
std::vector<Descriptor> Controller::Descriptors() const {
    std::vector<Descriptor> loadable;
    const auto &w = mem_.page0;
    int end = std::min<int>(w[89] ? w[89] : kFixedTableWords, kPage0Words);
    // Each block begins with its own length in words. A zero length would never advance and ends
    // the walk, as does a value of 0x8000 or more.
    for (int at = kFixedTableWords; at < end && w[at] != 0 && w[at] < 0x8000;) {
        int length = w[at];
        Bytes block;
        for (int i = 0; i < length && at + i < kPage0Words; ++i)
            PutWord(block, w[at + i]);
        size_t n = block.size() > 2 ? block[2] : 0;
        // With n = 3 the definition takes bytes 2 to 12 and the name bytes 13 to 16, so a block
        // needs at least 17 bytes. A shorter one ends the walk.
        size_t definitionEnd = 2 * n + 7, nameEnd = 2 * n + 11;
        if (block.size() < nameEnd) break;
        Descriptor d{Bytes(block.begin() + 2, block.begin() + definitionEnd),
                     std::string(block.begin() + definitionEnd, block.begin() + nameEnd)};
        loadable.push_back(std::move(d));
        at += length;
    }
    std::vector<Descriptor> all(standard_.begin(),
                                standard_.begin() + std::min<size_t>(18, standard_.size()));
    // With two loadable blocks, a descriptor count above 20 is the sign that the extended pair is
    // on. The pair goes before the loadable blocks, which shifts their numbers by two.
    if (layout_.descriptors > static_cast<int>(18 + loadable.size()) && standard_.size() >= 20)
        all.insert(all.end(), standard_.begin() + 18, standard_.begin() + 20);
    all.insert(all.end(), loadable.begin(), loadable.end());
    return all;
}

Bytes Controller::ReadDescriptor(const Request &r) {
    int k = r.at(4);
    std::vector<Descriptor> all = Descriptors();
    if (r.count() != 2 || k < 1 || k > layout_.descriptors || k > static_cast<int>(all.size()))
        return Nak(r, kErrBadNode);
    const Descriptor &d = all[k - 1];
    Bytes payload = d.definition;
    std::string name = d.name;
    name.resize(4, ' ');
    payload.insert(payload.end(), name.begin(), name.end());
    size_t n = d.definition.empty() ? 0 : d.definition[0];
    // With n = 3, definition and name make 15 bytes and are padded to 16; with n = 4 they make 17
    // and need no padding.
    payload.resize(std::max<size_t>({16, 2 * n + 9, payload.size()}), 0);
    return Ok(r, payload);
}

// ------------------------------------------------------ other functions

// Function 3: [A, 3, start, quantity] over the 4xxxx registers.
Bytes Controller::ReadHoldingRegisters(std::span<const uint8_t> r) {
    int start = Word(r[2], r[3]), quantity = Word(r[4], r[5]);
    if (quantity < 1 || quantity > 125) return Exception(0x83, 3);
    // The start counts from 0, so with 100 registers a start of 98 allows a quantity of 2 and
    // refuses 3.
    if (start + quantity > layout_.q4) return Exception(0x83, 2);
    Bytes b{r[0], kFnReadRegisters, static_cast<uint8_t>(2 * quantity)};
    for (int i = 0; i < quantity; ++i)
        PutWord(b, mem_.page15[layout_.reg4 + start + i]);
    return b;
}

// Function 16: [A, 16, start, N, 2N, values] into the 4xxxx registers.
Bytes Controller::WriteHoldingRegisters(std::span<const uint8_t> r) {
    int start = Word(r[2], r[3]), quantity = Word(r[4], r[5]);
    // Two registers need a byte count of 4 and a frame of 11 bytes, seven of them header.
    if (quantity < 1 || r[6] != 2 * quantity || r.size() != 7u + r[6]) return Exception(0x90, 3);
    if (start + quantity > layout_.q4) return Exception(0x90, 2);
    if (state_.memoryProtect) return Exception(0x90, kErrProtected);
    for (int i = 0; i < quantity; ++i)
        mem_.page15[layout_.reg4 + start + i] = Word(r[7 + 2 * i], r[8 + 2 * i]);
    changed_ = true;
    return Bytes(r.begin(), r.begin() + 6);
}

// Functions 20 and 21: [A, fn, cnt, 6, file, record, N, words]; register
// 10000 is file 1 record 0, the first extended register.
namespace {
struct ExtendedRequest {
    int first, count;
};
bool DecodeExtended(std::span<const uint8_t> r, ExtendedRequest &x) {
    if (r.size() < 10 || r[3] != 6) return false;
    int file = Word(r[4], r[5]), record = Word(r[6], r[7]);
    // Each file spans 10000 registers, so file 2 record 5 is index 10005.
    x.first = (file - 1) * 10000 + record;
    x.count = Word(r[8], r[9]);
    return file >= 1 && x.count >= 1;
}
} // namespace

Bytes Controller::ReadExtended(std::span<const uint8_t> r) {
    ExtendedRequest x{};
    if (r[2] != 7 || !DecodeExtended(r, x)) return Exception(0x94, 3);
    // The outer count byte limits a read to 126 words. For three words the outer count is 8 and
    // the inner one 7, as the inner leaves itself out.
    if (x.first + x.count > static_cast<int>(mem_.extended.size()) || 2 * x.count + 2 > 255)
        return Exception(0x94, 2);
    Bytes b{r[0], kFnReadExtended, static_cast<uint8_t>(2 * x.count + 2),
            static_cast<uint8_t>(2 * x.count + 1), 6};
    for (int i = 0; i < x.count; ++i)
        PutWord(b, mem_.extended[x.first + i]);
    return b;
}

Bytes Controller::WriteExtended(std::span<const uint8_t> r) {
    ExtendedRequest x{};
    // Seven bytes of header follow the count byte, so three words need a count of 13. A good write
    // is answered with the whole request.
    if (!DecodeExtended(r, x) || r[2] != 2 * x.count + 7) return Exception(0x95, 3);
    if (x.first + x.count > static_cast<int>(mem_.extended.size())) return Exception(0x95, 2);
    for (int i = 0; i < x.count; ++i)
        mem_.extended[x.first + i] = Word(r[10 + 2 * i], r[11 + 2 * i]);
    changed_ = true;
    return Bytes(r.begin(), r.end());
}

// --------------------------------------------------------- power cycle

// After a restart the latched coils keep their state and the other coils
// driven by the logic drop out.
void Controller::RestoreAfterPowerCycle() {
    AdoptLayout();
    if (state_.dim) return;
    const Layout &l = layout_;
    for (int a = l.logicStart; a < l.logicStart + l.logicSize; ++a) {
        const Node &n = mem_.logic[a];
        // Nodes behind the end of logic are not solved, so the walk stops here and coils named
        // there keep their state.
        if (n.type == kTypeEnd && n.value == 0) break;
        // Only the plain coil type is dropped. The node value is the coil's number from 0, and one
        // beyond the coils of the layout is skipped because it has no bit.
        if (n.type != kTypeCoil || n.value >= l.q0) continue;
        BitAddress bit = BitOf(l.coils, n.value);
        mem_.page15[bit.word] &= ~bit.mask;
    }
}

} // namespace ksim
