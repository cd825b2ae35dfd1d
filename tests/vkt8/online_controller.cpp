#include "online_controller.h"

namespace vkt8::test {

namespace {

uint16_t Crc(const Bytes &bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

} // namespace

Bytes Framed(Bytes bytes) {
    uint16_t crc = Crc(bytes);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

OnlineController::OnlineController(plat::test::FakeSerialPort &port) {
    DefaultModel();
    port.respond = [this](std::span<const uint8_t> frame) {
        Bytes request(frame.begin(), frame.end() - 2);
        requests.push_back(request);
        if (fault)
            if (std::optional<Bytes> r = fault(requests.size() - 1, request))
                return r->empty() ? Bytes{} : Framed(*r);
        Bytes reply = Answer(request);
        return reply.empty() ? reply : Framed(reply);
    };
}

void OnlineController::DefaultModel() {
    auto set = [this](uint32_t at, std::initializer_list<uint16_t> values) {
        for (uint16_t v : values)
            words[at++] = v;
    };
    set(53, {256, 0x0100, 0, 0x0110});
    set(58, {256, 0x0120, 0, 0x0130});
    set(62, {16, 0x0200, 1024, 0x0300});
    set(74, {2048, 0x1000});
    set(78, {64, 0x0800});
    set(96, {0x8000});
    set(98, {0});
    set(101, {0x0140});
    set(105, {0});
    set(106, {4});
    set(107, {0x00F0});
    set(0x00F0, {0x1010});
    set(145, {512, 0x0900});
    set(158, {0x0910});
    set(159, {3});
    set(171, {1, 0});
}

Bytes OnlineController::Answer(const Bytes &r) {
    if (r.size() < 2 || r[0] != station) return {};
    const uint8_t a = r[0];
    if (r[1] == 14) {
        if (busyLeft_ > 0) {
            --busyLeft_;
            return {a, 142, 5};
        }
        return {a, 14, 0, 0, errorCode};
    }
    if (r.size() < 4) return {};
    const uint8_t sub = r[3];
    if (r[1] == 126) {
        if (sub == 54) return {a, 126, 1, 54, static_cast<uint8_t>(dim ? 1 : 0)};
        return {a, 126, 1, sub};
    }
    if (r[1] != 13) return {};
    switch (sub) {
    case 1:
    case 2:
        stopped = sub == 1;
        busyLeft_ = busyPolls;
        if (busyPolls > 0) return {a, 141, 5};
        return {a, 13, 1, sub};
    case 3: {
        if (r.size() < 8) return {};
        int n = r[4];
        uint32_t at = (r[5] == 15 ? 0x8000u : 0u) + r[6] * 256u + r[7];
        Bytes reply{a, 13, static_cast<uint8_t>(2 * n + 5), 3, r[4], r[5], r[6], r[7]};
        for (int i = 0; i < n; ++i) {
            uint16_t w = words[(at + i) & 0xFFFF];
            if ((at + i) == 101) w = static_cast<uint16_t>((w & ~0x40) | (stopped ? 0x40 : 0));
            reply.push_back(static_cast<uint8_t>(w >> 8));
            reply.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        return reply;
    }
    case 42: {
        size_t k = r.size() > 4 ? r[4] : 0;
        if (k < 1 || k > descriptors.size()) return {a, 141, 7};
        Bytes reply{a, 13, 17, 42};
        reply.insert(reply.end(), descriptors[k - 1].begin(), descriptors[k - 1].end());
        return reply;
    }
    default:
        return {a, 141, 7};
    }
}

} // namespace vkt8::test
