/*
 * Plays a controller in memory, decoding request bytes by hand and answering from its word, node
 * and register arrays. Exchange logs the request, then lets the closed port or the test's fault
 * hook settle the outcome before Answer touches memory. Answer changes or reads that memory and
 * leaves the reply bytes in reply_ for the caller to fetch. PollUntilReady writes to the same log,
 * so polls also use up request numbers.
 */
#include "fake_controller.h"

namespace pcxfer::test {

namespace {

uint16_t Be(const std::vector<uint8_t> &b, std::size_t at) {
    return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

void PutBe(std::vector<uint8_t> &b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w >> 8));
    b.push_back(static_cast<uint8_t>(w & 0xFF));
}

} // namespace

uint32_t SentRequest::Address() const {
    if (bytes.size() < 8) return 0;
    const int sub = Sub();
    const uint32_t a = bytes[6] << 8 | bytes[7];
    // Page 15 sits in the upper half of words: bytes 5 to 7 of 15, 0, 16 give 0x8010. Sub-function
    // 6 addresses logic, which has no such split.
    if (sub != 6 && bytes[5] == 15) return a + 0x8000;
    return a;
}

FakeController::FakeController() {
    for (auto &n : logic)
        n = {5, 0};
}

void FakeController::SetQuantities(uint16_t q0, uint16_t q1, uint16_t q3, uint16_t q4) {
    words[53] = q0;
    words[58] = q1;
    words[62] = q3;
    words[64] = q4;
}

std::vector<int> FakeController::Subs() const {
    std::vector<int> out;
    for (const auto &r : sent)
        out.push_back(r.Function() == 126 ? r.Sub() : 1000 + r.Function());
    return out;
}

// The pointers lead into sent, so the next logged request may invalidate them.
std::vector<const SentRequest *> FakeController::WithSub(int sub) const {
    std::vector<const SentRequest *> out;
    for (const auto &r : sent)
        if (r.Sub() == sub) out.push_back(&r);
    return out;
}

bool FakeController::OpenPort() {
    if (!portOpens) return false;
    ++opens;
    open = true;
    return true;
}

void FakeController::ClosePort() {
    ++closes;
    open = false;
}

LinkStatus FakeController::Exchange(const plclink::LinkRequest &request) {
    SentRequest r{request.bytes};
    sent.push_back(r);
    if (!open) return LinkStatus::NoResponse;
    if (fault) {
        // An empty result from the hook lets request n go on to Answer; a status ends it here,
        // with memory unchanged.
        if (auto s = fault(static_cast<int>(sent.size()) - 1, r)) {
            reply_ = plclink::LinkReply(faultReply);
            return *s;
        }
    }
    return Answer(r);
}

LinkStatus FakeController::PollUntilReady() {
    for (int i = 0; i < 30; ++i) {
        sent.push_back({{1, 14}});
        // With busyPolls at 2, the third poll succeeds. From 30 up all polls stay busy, and reply_
        // keeps its earlier content.
        if (busyPolls-- <= 0) {
            reply_ = plclink::LinkReply({1, 14});
            return LinkStatus::Ok;
        }
    }
    return LinkStatus::Busy;
}

LinkStatus FakeController::ExchangeAwaitingReset(const plclink::LinkRequest &request, int periods) {
    resetPeriods = periods;
    return Exchange(request);
}

LinkStatus FakeController::Answer(const SentRequest &r) {
    const auto &b = r.bytes;
    std::vector<uint8_t> out(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 8));
    if (r.Function() == 20 || r.Function() == 21) {
        // Byte 5 counts blocks of 10000 from 1: 1 with offset 25 gives index 25, 2 with offset 0
        // gives 10000.
        const uint32_t reg = b.at(5) * 10000u + Be(b, 6) - 10000u;
        const int n = b.at(9);
        // Reads grow the array too, so registers never written read as 0.
        if (extended.size() < reg + n) extended.resize(reg + n, 0);
        out.assign({b[0], b[1], static_cast<uint8_t>(2 * n), 6, 0});
        for (int i = 0; i < n; ++i) {
            if (r.Function() == 20)
                PutBe(out, extended[reg + i]);
            else
                extended[reg + i] = Be(b, 10 + 2 * i);
        }
        reply_ = plclink::LinkReply(out);
        return LinkStatus::Ok;
    }
    if (r.Function() != 126) {
        reply_ = plclink::LinkReply(out);
        return LinkStatus::Ok;
    }
    const uint32_t a = r.Address();
    const int n = r.Count();
    switch (r.Sub()) {
    case 1:
        stopped = true;
        break;
    case 2:
        stopped = false;
        break;
    case 25:
        loggedIn = true;
        break;
    case 26:
        loggedIn = false;
        break;
    case 43:
        for (auto &node : logic)
            node = {5, 0};
        break;
    case 58:
        // Word 78 is the length and word 79 the start: 3 and 100 fill words 100 to 102.
        for (int m = 0; m < words[78]; ++m)
            words[words[79] + m] = 0xFFFF;
        break;
    case 3:
        for (int i = 0; i < n; ++i)
            PutBe(out, words[(a + i) & 0xFFFF]);
        break;
    case 4:
    case 57:
        for (int i = 0; i < n; ++i)
            words[(a + i) & 0xFFFF] = Be(b, 8 + 2 * i);
        break;
    case 6:
        for (int i = 0; i < n; ++i) {
            const auto &node = logic[(a + i) & 0xFFFF];
            out.push_back(node.type);
            PutBe(out, node.value);
        }
        break;
    case 7:
        // Each node takes three bytes, type then value high byte first, so node 2 starts at byte
        // 14.
        for (int i = 0; i < n; ++i)
            logic[(a + i) & 0xFFFF] = {b.at(8 + 3 * i), Be(b, 9 + 3 * i)};
        break;
    case 42: {
        // Descriptor numbers start at 1; 0 or one past the last makes at() throw.
        const auto &d = descriptors.at(b.at(4) - 1);
        out.resize(4);
        out.insert(out.end(), d.bytes.begin(), d.bytes.end());
        out.insert(out.end(), d.name.begin(), d.name.end());
        break;
    }
    default:
        break;
    }
    reply_ = plclink::LinkReply(out);
    return LinkStatus::Ok;
}

} // namespace pcxfer::test
