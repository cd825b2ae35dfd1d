/*
 * Builds a configuration table from the chosen sizes by handing out addresses from two running
 * positions: t goes down from the top of state RAM for the flag tables, p goes up from word 176
 * for the rest of the table and then the user areas. Later steps read back words set earlier, so
 * the order of the set calls matters. The areas behind the table are only described, since the
 * result is cut to the length in word 72. DeriveLayout reads many of the same words back.
 */
#include "ksim/model.h"

namespace ksim {
namespace {

constexpr int kTop = 0x3500; // first system word of a K12's page 15
constexpr int kUserMemory = 4096;

int RoundUp16(int v) {
    return (v + 15) / 16 * 16;
}

} // namespace

std::vector<uint16_t> BuildK12Configuration(const ModelChoice &c) {
    std::vector<uint16_t> w(2048, 0);
    auto set = [&w](int i, int v) { w[i] = static_cast<uint16_t>(v); };
    int d0 = c.q0 / 16, d1 = c.q1 / 16, r4 = (c.q4 + 15) / 16;

    // State RAM from word 0 upwards, the flag tables from the top down.
    int s3 = RoundUp16(d0 + d1), s4 = RoundUp16(s3 + c.q3);
    set(53, c.q0), set(54, 0x8000), set(58, c.q1), set(59, 0x8000 | d0);
    set(62, c.q3), set(63, 0x8000 | s3), set(64, c.q4), set(65, 0x8000 | s4);
    // The input-disable table comes first and so ends at kTop, because DeriveLayout takes top from
    // its end. With 256 inputs it starts at 0x34F0.
    int t = kTop;
    set(61, 0x8000 | (t -= d1)), set(56, 0x8000 | (t -= d0));
    set(60, 0x8000 | (t -= d1)), set(55, 0x8000 | (t -= d0));
    set(67, 0x8000 | (t -= r4)), set(66, 0x8000 | (t -= r4));
    set(81, s4 + c.q4), set(82, 0x8000), set(83, d0 + d1), set(84, w[56]);
    set(68, w[55] & 0x7FFF), set(69, w[56] & 0x7FFF);
    set(98, 18);

    // Channel-pair traffic cop, all positions inhibited; then the scheduler.
    int p = 176;
    set(91, 16 * c.segments), set(89, p), p += w[91], set(90, p), p += w[91];
    for (int i = w[89]; i < p; ++i)
        set(i, 0x8000);
    set(106, c.segments);
    set(94, 64), set(93, p);
    for (int s = 0; s < c.segments; ++s)
        set(p + s, s + 1);
    set(p + c.segments, 0xFFFF);
    // The scheduler keeps 64 words however few segments it lists. With one segment the table ends
    // here at 176 + 32 + 64 = 272 words.
    p += 64;
    set(126, p), set(127, p), set(72, p);

    // Behind the table: coil usage, the user areas, messages, logic.
    set(77, p), p += d0, set(76, d0), set(95, d0);
    set(113, p), set(112, w[81]), p += w[112];
    set(114, d0 + d1), set(117, p), p += w[114];
    set(116, w[114]), set(115, p), p += w[116];
    set(118, 2 * r4), set(119, p), p += w[118];
    set(120, p), p += 1;
    if (p - w[113] < 0x141) p = w[113] + 0x141;
    set(121, w[113] + 0xA0), set(122, w[121] + 1);
    set(78, c.messages), set(145, c.messageWords);
    if (c.messages > 0) set(79, p);
    p += c.messages;
    // Word 158 names the last message word used; one below the area means that it is empty.
    if (c.messageWords > 0) set(146, p), set(158, p - 1);
    // Logic gets what is left: with the default sizes it starts at 2705 and has 4096 - 2705 - 80 =
    // 1311 nodes, and larger messages shrink it.
    p += c.messageWords;
    set(75, p), set(74, kUserMemory - p - 80);

    set(57, c.batteryCoil);
    set(52, 15), set(80, 15), set(96, c.skips ? 0x8000 : 0), set(99, 1), set(108, 4);
    set(142, 2), set(143, 2), set(100, 2), set(101, 0xF1E0);
    set(103, 0x8000), set(105, 0x8000), set(144, 0x8000), set(71, 0x1400);
    set(48, 0x0044), set(107, 0xB78A), set(111, 0xF985);
    // Row 2 gives e = 16384, thus 2 in word 171 and 6383 in word 172.
    if (c.extendedRow > 1) {
        int e = (c.extendedRow - 1) * 16384;
        set(171, (e + 9999) / 10000), set(172, (e + 9999) % 10000);
    }
    // Ports 1 and 2: address 1, port word 0xAE, delay 1.
    set(123, 1), set(125, 1), set(128, 0x100);
    set(129, 1), set(130, 0xAE), set(131, 1), set(132, 0xAE);
    set(133, 10), set(134, 0xB500), set(135, 0x100), set(136, 0xB600), set(141, 1);
    w.resize(w[72]);
    return w;
}

} // namespace ksim
