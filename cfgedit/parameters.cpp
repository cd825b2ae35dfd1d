// The Parameters menu: ports, sizes, specials, the segment scheduler and the
// remote serial ports.
#include <algorithm>
#include <cstdio>

#include "cfgedit/editor.h"
#include "cfgedit/text.h"
#include "common/colour_table.h"
#include "platform/keyboard.h"

namespace cfgedit {

namespace slot = common::slot;
namespace scan = common::scan;
using config::SolveMode;

namespace {

constexpr std::string_view kRates[16] = {"50",   "75",   "110",  "134.5", "150",  "300",
                                         "600",  "1200", "1800", "2000",  "2400", "3600",
                                         "4800", "7200", "9600", "19200"};
constexpr std::string_view kParities[4] = {"ODD ", "EVEN", "NONE", "NONE"};

// Fills the runs of '#' of a template with the values, right-aligned.
std::string Fill(std::string_view tmpl, std::initializer_list<long> values) {
    std::string out(tmpl);
    auto v = values.begin();
    for (size_t at = out.find('#'); at != std::string::npos && v != values.end();
         at = out.find('#', at)) {
        size_t end = out.find_first_not_of('#', at);
        if (end == std::string::npos) end = out.size();
        out.replace(at, end - at, Padded(*v++, static_cast<int>(end - at)));
        at = end;
    }
    return out;
}

} // namespace

void Editor::ParametersMenu() {
    for (;;) {
        ShowMainBar();
        const int item =
            Bar("Ports     Sizes     Tcop      Specials  Solve Tb  RS-232    Previous  ", 2, 10,
                parItem_, topic::Parameters);
        switch (item) {
        case 1:
            PortsScreen();
            break;
        case 2:
            SizesScreen();
            break;
        case 3:
            TrafficCopScreen();
            break;
        case 4:
            SpecialsScreen();
            break;
        case 5:
            SolveScreen();
            break;
        case 6:
            Rs232Screen();
            break;
        default:
            BlankRow(2);
            return;
        }
    }
}

void Editor::ShowParametersBar() {
    ShowMainBar();
    DrawBar("Ports     Sizes     Tcop      Specials  Solve Tb  RS-232    Previous  ", 2, 10,
            parItem_);
}

// ------------------------------------------------------------------ ports

void Editor::DrawPorts() {
    Text(8, 3, "PORT #   MODE   DATA  STOP  PARITY  BAUD    ADDRESS   DELAY", slot::BarFg,
         slot::BarBg);
    for (int p = 1; p <= config::kPortCount; ++p) {
        const config::Port &port = cfg_.ports[p - 1];
        const int fg = p == portRow_ ? slot::BarHighFg : slot::BarFg;
        const int row = 8 + p;
        frame_.UseColours(fg, slot::BarBg);
        Text(row, 3, std::string(62, ' '));
        Text(row, 3, std::to_string(p));
        const bool rtu = port.word & 0x80;
        Text(row, 12, rtu ? " RTU " : "ASCII");
        Text(row, 21, rtu ? "8" : "7");
        Text(row, 27, (port.word & 0x10) ? "2" : "1");
        Text(row, 32, kParities[(port.word >> 5) & 3]);
        Text(row, 39, kRates[port.word & 0x0F]);
        Text(row, 48, Padded(port.address, 4));
        Text(row, 58, Padded(port.delay, 3));
    }
}

void Editor::PortsScreen() {
    const std::string extra = {static_cast<char>(scan::Up), static_cast<char>(scan::Down),
                               static_cast<char>(scan::CtrlPgUp),
                               static_cast<char>(scan::CtrlPgDn)};
    for (;;) {
        ShowParametersBar();
        DrawPorts();
        const int item =
            Bar("Mode     Stop     Parity   Baud     Address  Delay    Default  Previous ", 3, 9,
                portItem_, topic::Ports, extra);
        config::Port &port = cfg_.ports[portRow_ - 1];
        uint16_t &w = port.word;
        switch (item) {
        case 0:
        case 8:
            BlankRow(3);
            return;
        case 1:
            w ^= 0x80;
            break;
        case 2:
            w ^= 0x10;
            break;
        case 3:
            w = (w & ~0x60) | ((((w >> 5) & 3) + 1) % 4) << 5;
            break;
        case 4:
        case 11:
            w = (w & ~0x0F) | (((w & 0x0F) + 1) % 16);
            break;
        case 12:
            w = (w & ~0x0F) | (((w & 0x0F) + 15) % 16);
            break;
        case 5:
        case 6: {
            const bool address = item == 5;
            const Answer a = Ask(3, 1, address ? "ENTER ADDRES " : "ENTER DELAY  ", 3);
            BlankRow(3);
            if (a.IsEmpty()) break;
            const long high = address ? 247 : 20;
            if (!a.IsNumber() || a.value < 1 || a.value > high) {
                Refuse(3, 1, "ILLEGAL VALUE");
                break;
            }
            (address ? port.address : port.delay) = static_cast<int>(a.value);
            break;
        }
        case 7:
            for (config::Port &each : cfg_.ports)
                each = {0xAE, 1, 1};
            break;
        case 9:
            portRow_ = portRow_ == 1 ? 3 : portRow_ - 1;
            break;
        case 10:
            portRow_ = portRow_ % 3 + 1;
            break;
        }
    }
}

// ------------------------------------------------------------------ sizes

void Editor::DrawSizes() {
    frame_.UseColours(slot::BarFg, slot::BarBg);
    Text(7, 11,
         Fill("0XXXX= ####       NUMBER OF ASCII MESSAGES= ####  ", {cfg_.size0, cfg_.messages}));
    Text(
        8, 11,
        Fill("1XXXX= ####       NUMBER OF WORDS FOR ASCII= ##### ", {cfg_.size1, cfg_.asciiWords}));
    Text(9, 11, Fill("3XXXX= ####  ", {cfg_.size3}));
    Text(10, 11, Fill("4XXXX= ####  ", {cfg_.size4}));
    Text(11, 11, Fill("NUMBER OF REMOTE SERIAL PORTS= ## ", {cfg_.remotePorts}));
    Text(12, 11, Fill("NUMBER OF SEGMENTS=  ##", {cfg_.segments}));
    if (config::IsDropStyle(cfg_.model)) {
        Text(13, 11,
             Fill("TCOP TOTAL= #####       DROPS= ##",
                  {config::DropBlockReserve(cfg_), cfg_.drops}));
        Text(14, 11,
             Fill("NUMBER OF CARDS= ####   IOL TIMEOUT= ###", {cfg_.cards, cfg_.iolTimeout}));
        Text(15, 11, Fill("WDT= ####", {cfg_.wdt}));
    } else {
        Text(13, 11, Fill("NUMBER OF I/O CHANNELS= ## ", {2 * cfg_.segments}));
    }
}

void Editor::SizeWarning() {
    if (cfg_.layout.e4 > config::kStateRamLimit) Refuse(23, 5, "Warning! Sizes exceed 8K");
}

void Editor::ReportRelocation(const std::vector<config::RelocationEvent> &events) {
    for (const config::RelocationEvent &e : events) {
        std::string text;
        switch (e.kind) {
        case config::RelocationEvent::IllegalInput:
            text =
                "ILLEGAL REF # " + PairText(e.pair + 1) + " POSITION " + Digits(e.position + 1, 2);
            break;
        case config::RelocationEvent::IllegalOutput:
            text = "ERROR REF # " + PairText(e.pair + 1) + " POSITION " + Digits(e.position + 1, 2);
            break;
        case config::RelocationEvent::PairError:
            text = "ERROR IN C/PAIR (" + PairText(e.pair + 1) + ")";
            break;
        }
        Refuse(23, 5, text + "  HIT RETURN");
    }
}

void Editor::ChangeSize(int &field, long value) {
    const config::StateLayout old = cfg_.layout;
    field = static_cast<int>(value);
    config::RecomputeLayout(cfg_);
    if (!config::IsDropStyle(cfg_.model)) ReportRelocation(config::RelocateTrafficCop(cfg_, old));
}

void Editor::SizesScreen() {
    for (;;) {
        ShowParametersBar();
        DrawSizes();
        const bool drop = config::IsDropStyle(cfg_.model);
        const std::string bar =
            drop ? "0XXXX  1XXXX  3XXXX  4XXXX  Msg    Words  Ports  Segm   Q235   Prev   "
                 : "0XXXX  1XXXX  3XXXX  4XXXX  Msg    Words  Ports  Segm   Prev   ";
        const int n = static_cast<int>(bar.size()) / 7;
        const int item = Bar(bar, 3, 7, sizeItem_, topic::Sizes);
        if (item == 0 || item == n) {
            BlankRow(3);
            return;
        }
        if (drop && item == 9) {
            DropsMenu();
            continue;
        }
        struct Prompt {
            std::string_view text;
            int width;
        };
        static constexpr Prompt kPrompts[] = {
            {"0XXXX SIZE  ", 4},   {"1XXXX SIZE  ", 4},   {"3XXXX SIZE  ", 4},
            {"4XXXX SIZE  ", 4},   {"# OF MESSAGES ", 4}, {"# ASCII WORDS ", 5},
            {"# OF PORTS    ", 2}, {"# OF SEGMENTS ", 2},
        };
        const Prompt &pr = kPrompts[item - 1];
        const Answer a = Ask(22, 5, pr.text, pr.width);
        bool warn = item <= 4 || (a.IsEmpty() && (item == 5 || item == 6));
        if (!a.IsEmpty()) {
            const long v = a.value;
            bool ok = a.IsNumber();
            switch (item) {
            case 1:
            case 2:
                ok = ok && v >= 16 && v <= 8192 && v % 16 == 0;
                if (ok) ChangeSize(item == 1 ? cfg_.size0 : cfg_.size1, v);
                break;
            case 3:
                ok = ok && v >= 1 && v <= 4096;
                if (ok) ChangeSize(cfg_.size3, v);
                break;
            case 4:
                ok = ok && v >= 1 && v <= 9999;
                if (ok) ChangeSize(cfg_.size4, v);
                break;
            case 5:
                ok = ok && v <= 9999;
                if (ok) cfg_.messages = static_cast<int>(v);
                break;
            case 6:
                ok = ok && v <= 32767;
                if (ok) cfg_.asciiWords = static_cast<int>(v);
                break;
            case 7:
                ok = ok && v <= 32 && v % 2 == 0;
                if (ok) cfg_.remotePorts = static_cast<int>(v);
                break;
            case 8:
                ok = ok && v >= 1 && v <= config::MaxSegments(cfg_.model);
                if (ok) config::SetSegments(cfg_, static_cast<int>(v));
                break;
            }
            if (!ok) {
                Refuse(23, 5, "BAD SIZE");
                warn = false;
            }
        }
        if (warn) SizeWarning();
        BlankRows(22, 23);
    }
}

void Editor::DropsMenu() {
    for (;;) {
        ShowParametersBar();
        DrawBar("0XXXX  1XXXX  3XXXX  4XXXX  Msg    Words  Ports  Segm   Q235   Prev   ", 3, 7,
                sizeItem_);
        DrawSizes();
        const int item =
            Bar("DROPS    CARDS    WDT      TIME     Prev     ", 4, 9, dropItem_, topic::Drops);
        if (item == 0 || item == 5) {
            BlankRow(4);
            return;
        }
        static constexpr std::string_view kPrompts[] = {"# OF DROPS ", "# OF CARDS ", "# OF WDT ",
                                                        "# OF IOL TIMEOUTS "};
        static constexpr long kHigh[] = {32, 1024, 9999, 9999};
        const Answer a = Ask(22, 5, kPrompts[item - 1], item == 1 ? 2 : 4);
        bool warn = true;
        if (!a.IsEmpty()) {
            if (!a.IsNumber() || a.value > kHigh[item - 1]) {
                Refuse(23, 5, "BAD SIZE");
                warn = false;
            } else {
                const int v = static_cast<int>(a.value);
                switch (item) {
                case 1:
                    cfg_.drops = v;
                    config::ApplyDefaultSolveRule(cfg_);
                    break;
                case 2:
                    cfg_.cards = v;
                    break;
                case 3:
                    cfg_.wdt = v;
                    break;
                case 4:
                    cfg_.iolTimeout = v;
                    break;
                }
            }
        }
        if (warn) SizeWarning();
        BlankRows(22, 23);
    }
}

// ------------------------------------------------------------------ specials

void Editor::DrawSpecials() {
    const config::Specials &s = cfg_.specials;
    frame_.UseColours(slot::BarFg, slot::BarBg);
    Text(8, 20, s.skips ? "SKIPS= YES" : "SKIPS= NO ");
    Text(9, 20,
         "TIMER REGISTER=  " +
             (s.timerRegister > 0 ? Digits(40000 + s.timerRegister, 5) : std::string(5, ' ')));
    Text(10, 20,
         "CLOCK REGISTERS=  " + (s.clockRegisters > 0 ? Digits(40000 + s.clockRegisters, 5) + "-" +
                                                            Digits(40006 + s.clockRegisters, 5)
                                                      : std::string(11, ' ')));
    Text(11, 20,
         "BATTERY COIL=  " + (s.batteryCoil > 0 ? Digits(s.batteryCoil, 5) : std::string(5, ' ')));
    Text(12, 20, s.channelsRemote ? "1-4 REMOTE " : "1-4 LOCAL  ");
    Text(13, 49, "OUT                 IN");
    Text(14, 20, "SIMPLE ASCII REGISTERS=  ");
    Text(14, 45,
         s.asciiOutput > 0
             ? Digits(40000 + s.asciiOutput, 5) + "-" + Digits(40031 + s.asciiOutput, 5)
             : std::string(11, ' '));
    Text(14, 65, s.asciiInput > 0 ? Digits(40000 + s.asciiInput, 5) : std::string(5, ' '));
    Text(16, 20, "BAUD   DATA  STOP  PARITY");
    const config::AsciiPort &a = s.asciiPort;
    Text(17, 20, std::string(26, ' '));
    Text(17, 20, kRates[a.baud & 15]);
    Text(17, 27, a.eightData ? "8" : "7");
    Text(17, 33, a.twoStop ? "2" : "1");
    Text(17, 39, kParities[a.parity & 3]);
}

namespace {

// A typed 4xxxx register reference: its number (value - 40000), or -1.
long RegisterNumber(const Answer &a) {
    if (!a.IsNumber() || a.value < 40000 || a.value > 49999) return -1;
    return a.value - 40000;
}

} // namespace

void Editor::SpecialsScreen() {
    config::Specials &s = cfg_.specials;
    if (!config::IsK12Family(cfg_.model)) s.channelsRemote = true;
    for (;;) {
        ShowParametersBar();
        DrawSpecials();
        const int item =
            Bar("SKIPS     TIMER     CLOCK     BATTERY   CHANNELS  ASCII     Previous  ", 3, 10,
                specItem_, topic::Specials);
        switch (item) {
        case 0:
        case 7:
            BlankRow(3);
            return;
        case 1:
            s.skips = !s.skips;
            break;
        case 5:
            s.channelsRemote = !s.channelsRemote;
            break;
        case 6:
            AsciiMenu();
            break;
        case 2:
        case 3:
        case 4: {
            static constexpr std::string_view kPrompts[] = {"TIMER REG # ", "CLOCK REG # ",
                                                            "BATTER COIL "};
            const Answer a = Ask(22, 5, kPrompts[item - 2], 5);
            if (a.IsEmpty()) break;
            bool ok = false;
            if (item == 2) {
                const long t = RegisterNumber(a);
                ok = t >= 0 && t <= cfg_.size4;
                if (ok) s.timerRegister = static_cast<int>(t);
            } else if (item == 3) {
                const long c = RegisterNumber(a);
                ok = c == 0 || (c >= 1 && c + 6 <= cfg_.size4);
                if (ok) s.clockRegisters = static_cast<int>(c);
            } else {
                ok = a.IsNumber() && a.value <= cfg_.size0;
                if (ok) s.batteryCoil = static_cast<int>(a.value);
            }
            if (!ok) Refuse(23, 5, "BAD REFERENCE ");
            BlankRows(22, 23);
            break;
        }
        }
    }
}

void Editor::AsciiMenu() {
    config::Specials &s = cfg_.specials;
    const std::string extra = {static_cast<char>(scan::CtrlPgUp),
                               static_cast<char>(scan::CtrlPgDn)};
    for (;;) {
        ShowParametersBar();
        DrawBar("SKIPS     TIMER     CLOCK     BATTERY   CHANNELS  ASCII     Previous  ", 3, 10,
                specItem_);
        DrawSpecials();
        const int item =
            Bar("O\\REG#    BAUD      DATA      STOP      PARITY    I\\REG#    Previous  ", 4, 10,
                asciiItem_, topic::Ascii, extra);
        config::AsciiPort &a = s.asciiPort;
        switch (item) {
        case 0:
        case 7:
            BlankRow(4);
            return;
        case 2:
        case 8:
            a.baud = (a.baud + 1) % 16;
            break;
        case 9:
            a.baud = (a.baud + 15) % 16;
            break;
        case 3:
            a.eightData = !a.eightData;
            break;
        case 4:
            a.twoStop = !a.twoStop;
            break;
        case 5:
            a.parity = (a.parity + 1) % 4;
            break;
        case 1:
        case 6: {
            const bool output = item == 1;
            const Answer ans = Ask(22, 5, output ? "ASCII O\\REG# " : "ASCII I\\REG# ", 5);
            if (ans.IsEmpty()) break;
            const long r = RegisterNumber(ans);
            const long last = output ? r + 31 : r;
            const bool ok = r == 0 || (r >= 1 && last <= cfg_.size4);
            if (ok) {
                (output ? s.asciiOutput : s.asciiInput) = static_cast<int>(r);
            } else {
                Refuse(23, 5, "BAD REFERENCE ");
            }
            BlankRows(22, 23);
            break;
        }
        }
    }
}

// ------------------------------------------------------------------ solve table

int Editor::SolveEntries() const {
    return config::IsK12Family(cfg_.model) ? config::kSolveEntries : 32;
}

void Editor::DrawSolvePage(int page) {
    static constexpr std::string_view kModes[] = {"NULL       ", "EOL        ", "WDT        ",
                                                  "CONTINUOUS ", "CONTROLLED "};
    const bool drop = config::IsDropStyle(cfg_.model);
    Text(6, 3, "POSITION  MODE         REFERENCE SENSE  SEGMENT    INPUT   OUTPUT", slot::BarFg,
         slot::BarBg);
    for (int r = 1; r <= 16; ++r) {
        const int k = (page - 1) * 16 + r - 1;
        const config::SolveEntry &e = cfg_.solveTable[k];
        frame_.UseColours(r == solveRow_ ? slot::BarHighFg : slot::BarFg, slot::BarBg);
        const int row = 6 + r;
        Text(row, 3, std::string(70, ' '));
        Text(row, 5, Digits(k + 1, 2));
        Text(row, 13, kModes[static_cast<int>(e.mode)]);
        if (e.mode == SolveMode::Controlled) {
            const long ref =
                (e.control & 0x4000) ? 10000 + (e.control & 0x3FFF) : (e.control & 0x3FFF);
            Text(row, 26, Digits(ref, 5));
            Text(row, 36, (e.control & 0x8000) ? "ON " : "OFF");
        }
        if (e.mode == SolveMode::Continuous || e.mode == SolveMode::Controlled) {
            Text(row, 45, Digits(e.segment, 2));
            Text(row, 54, drop ? Padded(e.input, 5) : PairText(e.input));
            Text(row, 62, drop ? Padded(e.output, 5) : PairText(e.output));
        }
    }
}

void Editor::SolveScreen() {
    const std::string extra = {
        static_cast<char>(scan::Up),       static_cast<char>(scan::Down),
        static_cast<char>(scan::PgUp),     static_cast<char>(scan::PgDn),
        static_cast<char>(scan::Del),      static_cast<char>(scan::Ins),
        static_cast<char>(scan::CtrlPgUp), static_cast<char>(scan::CtrlPgDn)};
    const int pages = SolveEntries() / 16;
    solvePage_ = std::clamp(solvePage_, 1, pages);
    solveLastIo_ = 0;
    for (;;) {
        ShowParametersBar();
        DrawSolvePage(solvePage_);
        const int item =
            Bar("Mode     Ref Num  Sense    Segment  Input    Output   Default  Previous ", 3, 9,
                solveItem_, topic::SolveTb, extra);
        const int k = (solvePage_ - 1) * 16 + solveRow_ - 1;
        config::SolveEntry &e = cfg_.solveTable[k];
        const bool active = e.mode == SolveMode::Continuous || e.mode == SolveMode::Controlled;
        auto stepIo = [&](int &v, int by) { v = (v + by + 33) % 33; };
        switch (item) {
        case 0:
        case 8:
            BlankRow(3);
            return;
        case 1:
            e.mode = static_cast<SolveMode>((static_cast<int>(e.mode) + 1) % 5);
            if (e.mode <= SolveMode::Wdt) e.segment = e.input = e.output = 0;
            if (e.mode <= SolveMode::Continuous) e.control = 0;
            break;
        case 2: {
            if (e.mode != SolveMode::Controlled) break;
            const Answer a = Ask(4, 1, "ENTER REFERENCE ", 5);
            BlankRow(4);
            if (a.IsEmpty()) break;
            if (!a.IsNumber() || a.value < 1 || a.value > 18192 || a.value == 10000) {
                Refuse(4, 1, "ILLEGAL REFERENCE ");
                break;
            }
            const uint16_t sense = e.control & 0x8000;
            e.control =
                sense | static_cast<uint16_t>(a.value > 10000 ? 0x4000 + a.value - 10000 : a.value);
            break;
        }
        case 3:
            if (e.mode == SolveMode::Controlled) e.control ^= 0x8000;
            break;
        case 4:
            if (active) e.segment = e.segment % 32 + 1;
            break;
        case 5:
        case 6:
            if (active) {
                stepIo(item == 5 ? e.input : e.output, 1);
                solveLastIo_ = item;
            }
            break;
        case 15:
        case 16:
            if (active && solveLastIo_ != 0)
                stepIo(solveLastIo_ == 5 ? e.input : e.output, item == 15 ? 1 : -1);
            break;
        case 7:
            config::ApplyDefaultSolveRule(cfg_);
            break;
        case 9:
            solveRow_ = solveRow_ == 1 ? 16 : solveRow_ - 1;
            break;
        case 10:
            solveRow_ = solveRow_ % 16 + 1;
            break;
        case 11:
            solvePage_ = std::max(1, solvePage_ - 1);
            break;
        case 12:
            solvePage_ = std::min(pages, solvePage_ + 1);
            break;
        case 13: {
            auto &t = cfg_.solveTable;
            std::move(t.begin() + k + 1, t.begin() + SolveEntries(), t.begin() + k);
            t[SolveEntries() - 1] = config::SolveEntry{};
            break;
        }
        case 14: {
            auto &t = cfg_.solveTable;
            std::move_backward(t.begin() + k, t.begin() + SolveEntries() - 1,
                               t.begin() + SolveEntries());
            t[k] = config::SolveEntry{};
            break;
        }
        }
    }
}

// ------------------------------------------------------------------ remote ports

void Editor::DrawRs232Page(int page) {
    static constexpr std::string_view kData[] = {"5", "6", "7", "8"};
    static constexpr std::string_view kRemoteParity[] = {"NONE", "ODD ", "NONE", "EVEN"};
    Text(7, 3, "PORT #   MODE           DATA    STOP  PARITY   BAUD   ", slot::BarFg, slot::BarBg);
    for (int r = 1; r <= 16; ++r) {
        const int port = (page - 1) * 16 + r;
        const int row = 7 + r;
        frame_.UseColours(r == rsRow_ ? slot::BarHighFg : slot::BarFg, slot::BarBg);
        Text(row, 3, std::string(60, ' '));
        Text(row, 4, Digits(port, 2));
        if (port > cfg_.remotePorts) continue;
        const uint16_t w = cfg_.remotePortWords[port - 1];
        Text(row, 12, (w & 0x10) ? "KEYBOARD     " : "NON-KEYBOARD ");
        Text(row, 28, kData[(w >> 10) & 3]);
        Text(row, 36, (w & 0x8000) ? "2" : "1");
        Text(row, 42, kRemoteParity[(w >> 12) & 3]);
        Text(row, 51, kRates[w & 0x0F]);
    }
}

void Editor::Rs232Screen() {
    const std::string extra = {
        static_cast<char>(scan::Up),       static_cast<char>(scan::Down),
        static_cast<char>(scan::PgDn),     static_cast<char>(scan::PgUp),
        static_cast<char>(scan::CtrlPgUp), static_cast<char>(scan::CtrlPgDn)};
    for (;;) {
        ShowParametersBar();
        DrawRs232Page(rsPage_);
        const int item =
            Bar("Mode      Data Bits Stop Bits Parity    Baud      Default   Previous  ", 3, 10,
                rsItem_, topic::Rs232, extra);
        const int port = (rsPage_ - 1) * 16 + rsRow_;
        uint16_t dummy = 0;
        uint16_t &w = port <= cfg_.remotePorts ? cfg_.remotePortWords[port - 1] : dummy;
        switch (item) {
        case 0:
        case 7:
            BlankRow(3);
            return;
        case 1:
            w ^= 0x10;
            break;
        case 2:
            w = (w & ~0x0C00) | ((((w >> 10) & 3) + 1) % 4) << 10;
            break;
        case 3:
            w ^= 0x8000;
            break;
        case 4:
            w = (w & ~0x3000) | ((((w >> 12) & 3) + 1) % 4) << 12;
            break;
        case 5:
        case 12:
            w = (w & ~0x0F) | (((w & 0x0F) + 1) % 16);
            break;
        case 13:
            w = (w & ~0x0F) | (((w & 0x0F) + 15) % 16);
            break;
        case 6:
            if (cfg_.remotePorts >= 2)
                for (int k = 0; k < cfg_.remotePorts; ++k)
                    cfg_.remotePortWords[k] = 0x3817;
            break;
        case 8:
            rsRow_ = rsRow_ == 1 ? 16 : rsRow_ - 1;
            break;
        case 9:
            rsRow_ = rsRow_ % 16 + 1;
            break;
        case 10:
        case 11:
            rsPage_ = rsPage_ == 1 ? 2 : 1;
            break;
        }
    }
}

} // namespace cfgedit
