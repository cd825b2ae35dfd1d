// The scan on the virtual clock: small networks whose coils, registers and
// power flow are worked out by hand.  Default model: inputs from discrete
// index 256, 4xxxx registers from state word 48, constant limit 999.
#include <gtest/gtest.h>

#include "tests/ksim/rig.h"

namespace ksimtest {
namespace {

constexpr int kStart = 2705;
constexpr uint16_t In(int n) {
    return static_cast<uint16_t>(255 + n);
}
constexpr uint16_t Coil(int n) {
    return static_cast<uint16_t>(n - 1);
}
constexpr uint16_t R4(int n) {
    return static_cast<uint16_t>(47 + n);
}

struct Column {
    int header;
    std::vector<WireNode> rows;
};
using Network = std::vector<Column>;

std::vector<WireNode> Program(const std::vector<Network> &networks) {
    std::vector<WireNode> nodes;
    for (const Network &net : networks) {
        nodes.push_back({4, 0});
        for (const Column &c : net) {
            nodes.push_back(
                {static_cast<uint8_t>(c.header >> 11), static_cast<uint16_t>(c.header & 0x7FF)});
            nodes.insert(nodes.end(), c.rows.begin(), c.rows.end());
        }
    }
    nodes.push_back({5, 0});
    return nodes;
}

// Contact and coil in row 1.
Network Rung(WireNode contact, int coil) {
    return {{1, {contact}}, {1, {{12, Coil(coil)}}}};
}

struct ScanRig : Rig {
    explicit ScanRig(const std::vector<Network> &networks, const ksim::ModelChoice &model = {})
        : Rig({.virtualClock = true}, Unpaced(), model) {
        Login();
        EXPECT_EQ(Send(WriteLogic(kStart, Program(networks))).at(1), 126);
        EXPECT_EQ(Send(Programming(2, {}, 13)).at(1), 13);
    }
    void Input(int n, bool on) {
        ksim::BitAddress b = ksim::BitOf(controller.layout().inputs, n - 1);
        auto &w = controller.memory().page15[b.word];
        w = on ? (w | b.mask) : (w & ~b.mask);
    }
    bool CoilOn(int n) {
        ksim::BitAddress b = ksim::BitOf(controller.layout().coils, n - 1);
        return (controller.memory().page15[b.word] & b.mask) != 0;
    }
    uint16_t &Reg(int n) { return controller.memory().page15[47 + n]; }
    void Scans(int n = 1) { controller.RunScans(n); }
    std::string Flow(int net) {
        Bytes r = Send(Programming(33, {0, static_cast<uint8_t>(net)}, 13));
        return r.size() == 18 ? Hex(Bytes(r.begin() + 5, r.end() - 2)) : "refused " + Hex(r);
    }
};

TEST(KsimScan, ContactsAndCoils) {
    ScanRig rig({Rung({8, In(1)}, 1), Rung({9, In(1)}, 2), Rung({10, In(1)}, 3),
                 Rung({11, In(1)}, 4), Rung({8, Coil(1)}, 5)});
    struct Step {
        bool input;
        bool coils[5];
    } steps[] = {
        {false, {false, true, false, false, false}},
        {true, {true, false, true, false, true}},  // the rising edge; coil 1 seen at once
        {true, {true, false, false, false, true}}, // a transition holds for one scan
        {false, {false, true, false, true, false}},
        {false, {false, true, false, false, false}},
    };
    int i = 0;
    for (const Step &s : steps) {
        rig.Input(1, s.input);
        rig.Scans();
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(rig.CoilOn(c + 1), s.coils[c]) << "step " << i << " coil " << c + 1;
        ++i;
    }
}

// Two contacts in rows 1 and 2 joined by a link below row 1; the coil in
// row 2 of column 2 takes power from either.
TEST(KsimScan, BranchesJoinThroughVerticalLinks) {
    ScanRig rig({{{0x03 | 0x80, {{8, In(1)}, {8, In(2)}}}, {0x02, {{12, Coil(9)}}}}});
    for (auto [a, b, on, flow] : {std::tuple{false, false, false, "FE00000000000000000000"},
                                  std::tuple{true, false, true, "FEC04000000000000000000"},
                                  std::tuple{false, true, true, "FEC04000000000000000000"}}) {
        rig.Input(1, a), rig.Input(2, b);
        rig.Scans();
        EXPECT_EQ(rig.CoilOn(9), on) << a << b;
        EXPECT_EQ(rig.Flow(1), std::string(flow).substr(0, 22)) << a << b;
    }
}

// A timer block in column 2: the top input from 10001, the bottom (reset
// while off) from 10002; the top output drives coil 7.
Network Timer(uint8_t type, int preset) {
    return {{0x03, {{8, In(1)}, {8, In(2)}}},
            {0x03, {{16, static_cast<uint16_t>(preset)}, {type, R4(1)}}},
            {0x01, {{12, Coil(7)}}}};
}

TEST(KsimScan, TimersReachTheirPresetOnTheirTick) {
    struct Case {
        uint8_t type;
        int preset, scansPerTick;
    } cases[] = {{21, 2, 100}, {22, 5, 10}, {23, 7, 1}};
    for (const Case &c : cases) {
        ScanRig rig({Timer(c.type, c.preset)});
        rig.Input(1, true), rig.Input(2, true);
        rig.Scans(); // timing starts
        rig.Scans(c.preset * c.scansPerTick - 1);
        EXPECT_EQ(rig.Reg(1), c.preset - 1) << int(c.type);
        EXPECT_FALSE(rig.CoilOn(7)) << int(c.type);
        rig.Scans();
        EXPECT_EQ(rig.Reg(1), c.preset) << int(c.type);
        EXPECT_TRUE(rig.CoilOn(7)) << int(c.type);
        rig.Scans(50);
        EXPECT_EQ(rig.Reg(1), c.preset) << "holds at the preset";
        rig.Input(2, false);
        rig.Scans();
        EXPECT_EQ(rig.Reg(1), 0) << "reset";
        EXPECT_FALSE(rig.CoilOn(7));
    }
    // The flow of a running timer: column 2's top edge stays dark until done.
    ScanRig rig({Timer(21, 1)});
    rig.Input(1, true), rig.Input(2, true);
    rig.Scans();
    EXPECT_EQ(rig.Flow(1).substr(0, 8), "FEC04000") << "acc below preset: bottom output on";
    rig.Scans(100);
    EXPECT_EQ(rig.Flow(1).substr(0, 8), "FEC08080") << "done: top output and the coil";
}

TEST(KsimScan, CountersCountRisingEdgesOnly) {
    for (uint8_t type : {20, 19}) {
        ScanRig rig({Timer(type, 3)});
        rig.Scans(); // bottom input off: the count starts again
        rig.Input(2, true);
        int start = type == 20 ? 0 : 3, step = type == 20 ? 1 : -1;
        EXPECT_EQ(rig.Reg(1), start) << int(type);
        for (bool top : {true, true, false, true, false, false, true}) {
            rig.Input(1, top);
            rig.Scans();
        }
        EXPECT_EQ(rig.Reg(1), start + 3 * step) << "three rising edges, " << int(type);
        EXPECT_TRUE(rig.CoilOn(7)) << "top output at the end of the count, " << int(type);
        rig.Input(2, false);
        rig.Scans();
        EXPECT_EQ(rig.Reg(1), start) << "bottom input off resets " << int(type);
    }
}

// ADD, SUB, MUL and DIV of register 40001 (and 40002) and a constant into
// 40003, enabled by 10001; the outputs drive coils 11-13.
Network Math(uint8_t type, int constant, bool topRegister = true) {
    return {{0x01, {{8, In(1)}}},
            {0x07,
             {{static_cast<uint8_t>(topRegister ? 17 : 16), R4(1)},
              {16, static_cast<uint16_t>(constant)},
              {type, R4(3)}}},
            {0x07, {{12, Coil(11)}, {12, Coil(12)}, {12, Coil(13)}}}};
}

TEST(KsimScan, ArithmeticAtTheConstantLimits) {
    struct Case {
        const char *what;
        uint8_t type;
        bool limit999;
        uint16_t r1, r2;
        int constant;
        uint16_t r3, r4;
        bool outs[3];
    } cases[] = {
        {"ADD past 999", 24, true, 600, 0, 500, 100, 77, {true, false, false}},
        {"ADD below 9999", 24, false, 600, 0, 500, 1100, 77, {false, false, false}},
        {"ADD past 9999", 24, false, 9000, 0, 1500, 500, 77, {true, false, false}},
        {"SUB A < B", 25, true, 3, 0, 10, 7, 77, {false, false, true}},
        {"SUB A = B", 25, true, 10, 0, 10, 0, 77, {false, true, false}},
        {"MUL past 999", 26, true, 40, 0, 30, 200, 77, {true, true, false}},
        {"DIV", 27, true, 1, 234, 10, 123, 4, {true, false, false}},
        {"DIV by zero", 27, true, 1, 234, 0, 77, 77, {false, false, true}},
        {"DIV overflow", 27, true, 500, 0, 2, 77, 77, {false, true, false}},
    };
    for (const Case &c : cases) {
        ScanRig rig({Math(c.type, c.constant)});
        if (!c.limit999) rig.controller.memory().page0[101] &= ~0x100;
        rig.Reg(1) = c.r1, rig.Reg(2) = c.r2, rig.Reg(3) = 77, rig.Reg(4) = 77;
        rig.Scans();
        EXPECT_EQ(rig.Reg(1), c.r1) << c.what << ": 10001 is off, nothing happens";
        EXPECT_EQ(rig.Reg(3), 77) << c.what;
        rig.Input(1, true);
        rig.Scans();
        EXPECT_EQ(rig.Reg(3), c.r3) << c.what;
        EXPECT_EQ(rig.Reg(4), c.r4) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rig.CoilOn(11 + k), c.outs[k]) << c.what << " output " << k + 1;
    }
}

// Network 1 skips network 2 while 10001 is on, and only when skips are on.
TEST(KsimScan, SkipsOnlyWhenEnabled) {
    for (bool enabled : {false, true}) {
        ScanRig rig(
            {{{1, {{8, In(1)}}}, {1, {{14, 1}}}}, Rung({8, In(2)}, 20), Rung({8, In(2)}, 21)},
            {.skips = enabled});
        rig.Input(1, true), rig.Input(2, true);
        rig.Scans();
        EXPECT_EQ(rig.CoilOn(20), !enabled) << enabled;
        EXPECT_TRUE(rig.CoilOn(21)) << "one network skipped, " << enabled;
        EXPECT_EQ(rig.Flow(2).substr(0, 2), enabled ? "00" : "FE")
            << "a skipped network has no flow";
    }
}

TEST(KsimScan, DisabledCoilsStoppedControllerAndRestart) {
    ScanRig rig({Rung({8, In(1)}, 1), {{1, {{8, In(1)}}}, {1, {{13, Coil(2)}}}}});
    rig.Input(1, true);
    rig.Scans();
    ASSERT_TRUE(rig.CoilOn(1) && rig.CoilOn(2));
    EXPECT_EQ(rig.Send(Programming(28, {0, 0, 1}, 13)).at(1), 13) << "disable coil 1";
    rig.Input(1, false);
    rig.Scans();
    EXPECT_TRUE(rig.CoilOn(1)) << "a disabled coil is left alone";
    EXPECT_FALSE(rig.CoilOn(2));
    // A forced coil that the logic drives lasts until the next scan.
    EXPECT_EQ(rig.Send(Programming(31, {0, 0, 2}, 13)).at(1), 13);
    EXPECT_TRUE(rig.CoilOn(2));
    rig.Scans();
    EXPECT_FALSE(rig.CoilOn(2));
    rig.Input(1, true);
    rig.Scans();
    EXPECT_EQ(rig.Flow(1), "FE80800000000000000000");
    rig.Send(Programming(1, {}, 13));
    EXPECT_EQ(rig.Flow(1), "0000000000000000000000") << "stopped";
    EXPECT_EQ(rig.Flow(3).substr(0, 8), "refused ");
    // A restart is a power cycle: the latched coil stays, the other drops.
    rig.controller.RestoreAfterPowerCycle();
    EXPECT_TRUE(rig.CoilOn(2));
    EXPECT_FALSE(rig.CoilOn(1));
}

} // namespace
} // namespace ksimtest

namespace ksimtest {
namespace {

// Logic damaged while running is passed over: word 105 bit 3 says so, and
// the sound networks are still solved.
TEST(KsimScan, DamagedNetworksArePassedOver) {
    ScanRig rig({Rung({8, In(1)}, 1), Rung({8, In(1)}, 2)});
    rig.Input(1, true);
    // Network 1's coil column now names rows 1 and 2; only one node follows.
    ASSERT_EQ(rig.Send(WriteLogic(kStart + 3, {{0, 3}})).at(1), 126);
    rig.Scans();
    EXPECT_TRUE(rig.CoilOn(2));
    EXPECT_EQ(rig.Word(105) & 0x0008, 0x0008);
    // An unknown node type in place of the contact.
    ASSERT_EQ(rig.Send(WriteLogic(kStart + 3, {{0, 1}})).at(1), 126);
    rig.controller.memory().logic[kStart + 2] = {0x3B, 0};
    rig.Scans();
    EXPECT_FALSE(rig.CoilOn(1));
    EXPECT_EQ(rig.Word(105) & 0x0008, 0x0008);
    ASSERT_EQ(rig.Send(WriteLogic(kStart + 2, {{8, In(1)}})).at(1), 126);
    rig.Scans();
    EXPECT_TRUE(rig.CoilOn(1));
    EXPECT_EQ(rig.Word(105) & 0x0008, 0) << "mended";
}

} // namespace
} // namespace ksimtest
