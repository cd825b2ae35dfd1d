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

// The index is the low four bits of a port word, or the baud of the ASCII port: 14 gives 9600.
constexpr std::string_view kRates[16] = {"50",   "75",   "110",  "134.5", "150",  "300",
                                         "600",  "1200", "1800", "2000",  "2400", "3600",
                                         "4800", "7200", "9600", "19200"};
// Both codes 2 and 3 read as NONE, so stepping the parity shows NONE twice in a row. The remote
// ports use a different order and have their own table in DrawRs232Page.
constexpr std::string_view kParities[4] = {"ODD ", "EVEN", "NONE", "NONE"};

// Fills the runs of '#' of a template with the values, right-aligned.
std::string Fill(std::string_view tmpl, std::initializer_list<long> values) {
    // The run of '#' sets the width: with 512, "0XXXX= ####" becomes "0XXXX=  512". Runs left when
    // the values give out keep their '#', and surplus values are ignored.
    std::string out(tmpl);
    auto v = values.begin();
    for (size_t at = out.find('#'); at != std::string::npos && v != values.end();
         at = out.find('#', at)) {
        size_t end = out.find_first_not_of('#', at);
        // A run that reaches the end of the template has no character after it, so its end is the
        // text's length.
        if (end == std::string::npos) end = out.size();
        out.replace(at, end - at, RightAligned(*v++, static_cast<int>(end - at)));
        at = end;
    }
    return out;
}

} // namespace

void Editor::ParametersMenu() {
    RunLine(parametersBar_, [this] { ShowMainBar(); });
}

// Screens one level below the Parameters bar begin their drawing with this, so the bar stays
// visible above their own line.
void Editor::ShowParametersBar() {
    ShowMainBar();
    parametersBar_.Draw();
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
        // The row is blanked first so that a shorter value leaves nothing of a longer one and the
        // bar colour fills the gaps.
        Text(row, 3, std::string(62, ' '));
        Text(row, 3, std::to_string(p));
        // Bit 0x80 stands for the mode and the data bits together: RTU shows 8 data bits and ASCII
        // 7, so the DATA column has no item of its own.
        const bool rtu = port.word & 0x80;
        Text(row, 12, rtu ? " RTU " : "ASCII");
        Text(row, 21, rtu ? "8" : "7");
        Text(row, 27, (port.word & 0x10) ? "2" : "1");
        Text(row, 32, kParities[(port.word >> 5) & 3]);
        Text(row, 39, kRates[port.word & 0x0F]);
        Text(row, 48, RightAligned(port.address, 4));
        Text(row, 58, RightAligned(port.delay, 3));
    }
}

void Editor::PortsScreen() {
    // The word is looked up through portRow_ at each call, so the actions follow the cursor
    // without the menu being rebuilt.
    auto word = [this]() -> uint16_t & { return cfg_.ports[portRow_ - 1].word; };
    auto baud = [word](int by) {
        return [word, by] {
            uint16_t &w = word();
            // Only the low four bits change, modulo 16. Stepping by 15 is how the rate goes back
            // by one: 14 + 15 = 29, which leaves 13.
            w = (w & ~0x0F) | (((w & 0x0F) + by) % 16);
        };
    };
    auto ask = [this](bool address) {
        return [this, address] {
            config::Port &port = cfg_.ports[portRow_ - 1];
            const Answer a = Ask(3, 1, address ? "ENTER ADDRES " : "ENTER DELAY  ", 3);
            // The prompt was written on row 3, the selection line's own row, so it is cleared
            // before a message or the next drawing uses that row.
            BlankRow(3);
            if (a.IsEmpty()) return;
            const long high = address ? 247 : 20;
            // An address runs from 1 to 247 and a delay from 1 to 20. Zero is refused, while a
            // blank answer has already returned with the old value kept.
            if (!a.IsNumber() || a.value < 1 || a.value > high) {
                Refuse(3, 1, "ILLEGAL VALUE");
                return;
            }
            (address ? port.address : port.delay) = static_cast<int>(a.value);
        };
    };
    namespace K = plat::keys;
    // The line is built for this one visit, so its highlight is kept in portItem_. Up and Down
    // wrap over rows 1 to 3.
    const common::Menu line{
        .items = {{"Mode", 0, topic::Ports, [word] { word() ^= 0x80; }},
                  {"Stop", 0, topic::Ports + 1, [word] { word() ^= 0x10; }},
                  {"Parity", 0, topic::Ports + 2,
                   [word] {
                       uint16_t &w = word();
                       // The two parity bits are raised by one and put back with the rest
                       // untouched; code 3 goes to 0 instead of carrying into bit 0x80.
                       w = (w & ~0x60) | ((((w >> 5) & 3) + 1) % 4) << 5;
                   }},
                  {"Baud", 0, topic::Ports + 3, baud(1)},
                  {"Address", 0, topic::Ports + 4, ask(true)},
                  {"Delay", 0, topic::Ports + 5, ask(false)},
                  {"Default", 0, topic::Ports + 6,
                   [this] {
                       // The word 0xAE reads as RTU, 8 data bits, 1 stop bit, EVEN and 9600. All
                       // ports are reset, not just the one under the cursor.
                       for (config::Port &each : cfg_.ports)
                           each = {0xAE, 1, 1};
                   }},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 9,
        .keys = {{K::Up, [this] { portRow_ = portRow_ == 1 ? 3 : portRow_ - 1; }},
                 {K::Down, [this] { portRow_ = portRow_ % 3 + 1; }},
                 {K::CtrlPgUp, baud(1)},
                 {K::CtrlPgDn, baud(15)}}};
    // The actions above change the data without drawing; their effect appears when RunLine calls
    // this before the next choice.
    RunLine(line, portItem_, [this] {
        ShowParametersBar();
        DrawPorts();
    });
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
        // The channels are not stored but derived, two to a segment: 4 segments show 8 channels.
        Text(13, 11, Fill("NUMBER OF I/O CHANNELS= ## ", {2 * cfg_.segments}));
    }
}

void Editor::SizeWarning() {
    // The test reads the layout, not the sizes, so RecomputeLayout must have run since the last
    // change. It is a warning alone: the size that was entered stands.
    if (cfg_.layout.e4 > config::kStateRamLimit) Refuse(23, 5, "Warning! Sizes exceed 8K");
}

void Editor::ReportRelocation(const std::vector<config::RelocationEvent> &events) {
    // The events count pairs and positions from 0 while the screen counts from 1, so position 4 is
    // reported as 05. Each event waits for Enter before the next replaces it on row 23.
    for (const config::RelocationEvent &e : events) {
        std::string text;
        switch (e.kind) {
        case config::RelocationEvent::IllegalInput:
            text = "ILLEGAL REF # " + PairText(e.pair + 1) + " POSITION " +
                   ZeroPadded(e.position + 1, 2);
            break;
        case config::RelocationEvent::IllegalOutput:
            text = "ERROR REF # " + PairText(e.pair + 1) + " POSITION " +
                   ZeroPadded(e.position + 1, 2);
            break;
        case config::RelocationEvent::PairError:
            text = "ERROR IN C/PAIR (" + PairText(e.pair + 1) + ")";
            break;
        }
        Refuse(23, 5, text + "  HIT RETURN");
    }
}

void Editor::ChangeSize(int &field, long value) {
    // The old layout must be copied before RecomputeLayout changes it, because the relocation
    // needs both: the old one as an argument and the new one inside cfg_.
    const config::StateLayout old = cfg_.layout;
    field = static_cast<int>(value);
    config::RecomputeLayout(cfg_);
    // Models of the drop style skip the relocation, so their traffic cop is not touched by a size
    // change here.
    if (!config::IsDropStyle(cfg_.model)) ReportRelocation(config::RelocateTrafficCop(cfg_, old));
}

void Editor::AskSize(std::string_view prompt, int width, SizeWarn warnOn,
                     const std::function<bool(long)> &set) {
    const Answer a = Ask(22, 5, prompt, width);
    // Always warns after a blank answer as well as after an accepted size. WhenEmpty warns after a
    // blank answer alone, so typing a number for the message count brings no warning.
    bool warn = warnOn == SizeWarn::Always || (a.IsEmpty() && warnOn == SizeWarn::WhenEmpty);
    // The order of the tests means that `set` is called with real numbers only; letters or signs
    // are refused without reaching it. A refusal also drops the warning, since nothing was
    // changed.
    if (!a.IsEmpty() && !(a.IsNumber() && set(a.value))) {
        Refuse(23, 5, "BAD SIZE");
        warn = false;
    }
    if (warn) SizeWarning();
    BlankRows(22, 23);
}

void Editor::SizesScreen() {
    using W = SizeWarn;
    // These actions are stored in the member sizesMenu_ and so outlive this call. Everything is
    // therefore captured by value, and the size fields captured by reference further down are
    // members of cfg_, not locals.
    auto size = [this](std::string_view prompt, int width, W warn, std::function<bool(long)> set) {
        return [this, prompt, width, warn, set] { AskSize(prompt, width, warn, set); };
    };
    auto state = [this](int &field, long low, long high, long step) {
        return [this, &field, low, high, step](long v) {
            // With a step of 16 a size of 96 is taken and 100 is refused, as 100 % 16 leaves 4.
            if (v < low || v > high || v % step != 0) return false;
            // State sizes go through ChangeSize because they move the layout; the plain counts
            // below are assigned directly.
            ChangeSize(field, v);
            return true;
        };
    };
    auto count = [](int &field, long high, long step) {
        return [&field, high, step](long v) {
            // No lower limit is needed: ParseAnswer turns a sign into Invalid, so the least value
            // that arrives is 0, and 0 is accepted. The step of 2 makes the remote ports even in
            // number.
            if (v > high || v % step != 0) return false;
            field = static_cast<int>(v);
            return true;
        };
    };
    // The menu is made anew on each visit because its last items depend on the model, which may
    // have changed in between.
    sizesMenu_ = {
        .items = {{"0XXXX", 0, topic::Sizes,
                   size("0XXXX SIZE  ", 4, W::Always, state(cfg_.size0, 16, 8192, 16))},
                  {"1XXXX", 0, topic::Sizes + 1,
                   size("1XXXX SIZE  ", 4, W::Always, state(cfg_.size1, 16, 8192, 16))},
                  {"3XXXX", 0, topic::Sizes + 2,
                   size("3XXXX SIZE  ", 4, W::Always, state(cfg_.size3, 1, 4096, 1))},
                  {"4XXXX", 0, topic::Sizes + 3,
                   size("4XXXX SIZE  ", 4, W::Always, state(cfg_.size4, 1, 9999, 1))},
                  {"Msg", 0, topic::Sizes + 4,
                   size("# OF MESSAGES ", 4, W::WhenEmpty, count(cfg_.messages, 9999, 1))},
                  {"Words", 0, topic::Sizes + 5,
                   size("# ASCII WORDS ", 5, W::WhenEmpty, count(cfg_.asciiWords, 32767, 1))},
                  {"Ports", 0, topic::Sizes + 6,
                   size("# OF PORTS    ", 2, W::Never, count(cfg_.remotePorts, 32, 2))},
                  {"Segm", 0, topic::Sizes + 7,
                   size("# OF SEGMENTS ", 2, W::Never,
                        [this](long v) {
                            if (v < 1 || v > config::MaxSegments(cfg_.model)) return false;
                            // SetSegments is used in place of an assignment, after the count has
                            // been held to the range from 1 to the model's maximum.
                            config::SetSegments(cfg_, static_cast<int>(v));
                            return true;
                        })}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 7};
    // The drop-style models size their drops in a line of their own.
    if (config::IsDropStyle(cfg_.model))
        sizesMenu_.items.push_back({"Q235", 0, topic::Sizes + 8, [this] { DropsMenu(); }});
    // This is added last so that it stays at the end of the line whether or not Q235 was put in
    // before it.
    sizesMenu_.items.push_back({.label = "Prev", .closes = true});
    RunLine(sizesBar_, [this] {
        ShowParametersBar();
        DrawSizes();
    });
}

void Editor::DropsMenu() {
    auto size = [this](std::string_view prompt, int width, long high,
                       std::function<void(int)> set) {
        return [this, prompt, width, high, set] {
            // All four answers use Always, so the size warning is considered even after a blank
            // answer, although none of these values goes through ChangeSize.
            AskSize(prompt, width, SizeWarn::Always, [high, set](long v) {
                // Zero passes here as well, since there is an upper limit and no lower one.
                if (v > high) return false;
                set(static_cast<int>(v));
                return true;
            });
        };
    };
    const common::Menu line{
        .items = {{"DROPS", 0, topic::Drops,
                   size("# OF DROPS ", 2, 32,
                        [this](int v) {
                            cfg_.drops = v;
                            // A new drop count brings the default solve table with it, by the same
                            // call as Default on the solve screen. Entries edited there should be
                            // set after the drops.
                            config::ApplyDefaultSolveRule(cfg_);
                        })},
                  {"CARDS", 0, topic::Drops + 1,
                   size("# OF CARDS ", 4, 1024, [this](int v) { cfg_.cards = v; })},
                  {"WDT", 0, topic::Drops + 2,
                   size("# OF WDT ", 4, 9999, [this](int v) { cfg_.wdt = v; })},
                  {"TIME", 0, topic::Drops + 3,
                   size("# OF IOL TIMEOUTS ", 4, 9999, [this](int v) { cfg_.iolTimeout = v; })},
                  {.label = "Prev", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 4,
        .cell = 9};
    // This line sits on row 4, below the sizes bar on row 3, so that bar is drawn again to keep
    // the path to this menu in view.
    RunLine(line, dropItem_, [this] {
        ShowParametersBar();
        sizesBar_.Draw();
        DrawSizes();
    });
}

// ------------------------------------------------------------------ specials

void Editor::DrawSpecials() {
    // A special the model holds no word for shows as none: it is not written.
    const config::SpecialWords held = config::SpecialWordsOf(cfg_.model);
    // The blanking below works on a copy. Writing to cfg_ here would lose the operator's settings
    // merely by showing the screen or printing the listing.
    config::Specials s = cfg_.specials;
    if (!held.clockRegisters) s.clockRegisters = 0;
    if (!held.asciiOutput) s.asciiOutput = 0;
    if (!held.asciiInput) s.asciiInput = 0;
    frame_.UseColours(slot::BarFg, slot::BarBg);
    Text(8, 20, s.skips ? "SKIPS= YES" : "SKIPS= NO ");
    // Registers are stored without the 40000, and 0 stands for none: 100 shows as 40100. The
    // blanks for none are as wide as the number they may have to cover.
    Text(9, 20,
         "TIMER REGISTER=  " +
             (s.timerRegister > 0 ? ZeroPadded(40000 + s.timerRegister, 5) : std::string(5, ' ')));
    // The clock takes seven registers in a row, so 10 is shown as 40010-40016.
    Text(10, 20,
         "CLOCK REGISTERS=  " + (s.clockRegisters > 0
                                     ? ZeroPadded(40000 + s.clockRegisters, 5) + "-" +
                                           ZeroPadded(40006 + s.clockRegisters, 5)
                                     : std::string(11, ' ')));
    Text(11, 20,
         "BATTERY COIL=  " +
             (s.batteryCoil > 0 ? ZeroPadded(s.batteryCoil, 5) : std::string(5, ' ')));
    Text(12, 20, s.channelsRemote ? "1-4 REMOTE " : "1-4 LOCAL  ");
    Text(13, 49, "OUT                 IN");
    Text(14, 20, "SIMPLE ASCII REGISTERS=  ");
    Text(14, 45,
         s.asciiOutput > 0
             ? ZeroPadded(40000 + s.asciiOutput, 5) + "-" + ZeroPadded(40031 + s.asciiOutput, 5)
             : std::string(11, ' '));
    Text(14, 65, s.asciiInput > 0 ? ZeroPadded(40000 + s.asciiInput, 5) : std::string(5, ' '));
    Text(16, 20, "BAUD   DATA  STOP  PARITY");
    const config::AsciiPort &a = s.asciiPort;
    // The row is blanked before the model is tested, so a port line drawn earlier does not remain
    // for a model without an ASCII port.
    Text(17, 20, std::string(26, ' '));
    if (!held.asciiPort) return;
    Text(17, 20, kRates[a.baud & 15]);
    Text(17, 27, a.eightData ? "8" : "7");
    Text(17, 33, a.twoStop ? "2" : "1");
    Text(17, 39, kParities[a.parity & 3]);
}

namespace {

// A typed 4xxxx register reference: its number (value - 40000), or -1.
long RegisterNumber(const Answer &a) {
    // Typing 40000 gives 0, which the callers store as "none"; that is how a register is taken
    // away again. Anything outside 40000 to 49999 gives -1, which they refuse.
    if (!a.IsNumber() || a.value < 40000 || a.value > 49999) return -1;
    return a.value - 40000;
}

} // namespace

void Editor::AskReference(std::string_view prompt, const std::function<bool(const Answer &)> &set) {
    const Answer a = Ask(22, 5, prompt, 5);
    // A blank answer keeps the present reference. It cannot be used to clear one; a typed zero
    // reference does that.
    if (a.IsEmpty()) return;
    if (!set(a)) Refuse(23, 5, "BAD REFERENCE ");
    BlankRows(22, 23);
}

void Editor::BuildSpecialsMenu() {
    // The menu is a member and outlives this call, so its actions hold on to cfg_.specials itself,
    // not to a local copy, and see later changes to it.
    config::Specials &s = cfg_.specials;
    auto reference = [this](std::string_view prompt, std::function<bool(const Answer &)> set) {
        return [this, prompt, set] { AskReference(prompt, set); };
    };
    specialsMenu_ = {.items = {{"SKIPS", 0, topic::Specials, [&s] { s.skips = !s.skips; }},
                               {"TIMER", 0, topic::Specials + 1,
                                reference("TIMER REG # ",
                                          [this, &s](const Answer &a) {
                                              const long t = RegisterNumber(a);
                                              // Zero passes, as it removes the timer, and the
                                              // register may be at most the last one of the 4XXXX
                                              // size.
                                              if (t < 0 || t > cfg_.size4) return false;
                                              s.timerRegister = static_cast<int>(t);
                                              return true;
                                          })},
                               {"CLOCK", 0, topic::Specials + 2,
                                reference("CLOCK REG # ",
                                          [this, &s](const Answer &a) {
                                              const long c = RegisterNumber(a);
                                              const bool held =
                                                  config::SpecialWordsOf(cfg_.model).clockRegisters;
                                              // Zero is let through before the model is asked, so
                                              // a clock can be removed on a model that holds none.
                                              // Otherwise all seven registers must fit: with a
                                              // 4XXXX size of 100 the highest start is 94.
                                              if (c != 0 && (!held || c < 1 || c + 6 > cfg_.size4))
                                                  return false;
                                              s.clockRegisters = static_cast<int>(c);
                                              return true;
                                          })},
                               {"BATTERY", 0, topic::Specials + 3,
                                reference("BATTER COIL ",
                                          [this, &s](const Answer &a) {
                                              // A coil is typed as its plain number, without a
                                              // base to subtract; 0 passes and shows as none.
                                              if (!a.IsNumber() || a.value > cfg_.size0)
                                                  return false;
                                              s.batteryCoil = static_cast<int>(a.value);
                                              return true;
                                          })},
                               {"CHANNELS", 0, topic::Specials + 4,
                                [&s] { s.channelsRemote = !s.channelsRemote; }},
                               {"ASCII", 0, topic::Specials + 5, [this] { AsciiMenu(); }},
                               {.label = "Previous", .closes = true}},
                     .form = common::MenuForm::Line,
                     .row = 3,
                     .cell = 10};
}

void Editor::SpecialsScreen() {
    // Models outside the K12 family are set to remote on entry, before the first drawing, whatever
    // the configuration held.
    if (!config::IsK12Family(cfg_.model)) cfg_.specials.channelsRemote = true;
    RunLine(specialsBar_, [this] {
        ShowParametersBar();
        DrawSpecials();
    });
}

void Editor::AsciiMenu() {
    // The test comes before any line is built, so a model without the port gets the message and
    // returns to the specials line.
    if (!config::SpecialWordsOf(cfg_.model).asciiPort) {
        Refuse(23, 5, "K12 HAS NO ASCII PORT ");
        return;
    }
    config::Specials &s = cfg_.specials;
    config::AsciiPort &a = s.asciiPort;
    // The reference leads into cfg_.specials, so a step is stored at once. As on the ports screen,
    // 15 steps forward is one step back.
    auto baud = [&a](int by) { return [&a, by] { a.baud = (a.baud + by) % 16; }; };
    // The simple ASCII registers: 32 output registers from O\REG#, one input.
    auto registers = [this, &s](bool output) {
        return [this, &s, output] {
            AskReference(output ? "ASCII O\\REG# " : "ASCII I\\REG# ",
                         [this, &s, output](const Answer &ans) {
                             const long r = RegisterNumber(ans);
                             // The output block needs its last register inside the 4XXXX size:
                             // with 100 registers the highest start is 69, since 69 + 31 = 100.
                             // The input is a single register and ends where it starts.
                             const long last = output ? r + 31 : r;
                             const config::SpecialWords words = config::SpecialWordsOf(cfg_.model);
                             const bool held = output ? words.asciiOutput : words.asciiInput;
                             // The model's words are checked for the side being set, since it may
                             // hold one and not the other. Zero skips the check and clears the
                             // setting.
                             if (r != 0 && (!held || r < 1 || last > cfg_.size4)) return false;
                             (output ? s.asciiOutput : s.asciiInput) = static_cast<int>(r);
                             return true;
                         });
        };
    };
    namespace K = plat::keys;
    const common::Menu line{
        .items = {{"O\\REG#", 0, topic::Ascii, registers(true)},
                  {"BAUD", 0, topic::Ascii + 1, baud(1)},
                  {"DATA", 0, topic::Ascii + 2, [&a] { a.eightData = !a.eightData; }},
                  {"STOP", 0, topic::Ascii + 3, [&a] { a.twoStop = !a.twoStop; }},
                  {"PARITY", 0, topic::Ascii + 4, [&a] { a.parity = (a.parity + 1) % 4; }},
                  {"I\\REG#", 0, topic::Ascii + 5, registers(false)},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 4,
        .cell = 10,
        .keys = {{K::CtrlPgUp, baud(1)}, {K::CtrlPgDn, baud(15)}}};
    RunLine(line, asciiItem_, [this] {
        ShowParametersBar();
        specialsBar_.Draw();
        DrawSpecials();
    });
}

// ------------------------------------------------------------------ solve table

int Editor::SolveEntries() const {
    // This bounds the pages on the solve screen and the shifting done by Del and Ins; entries past
    // it are left alone for the smaller models.
    return config::IsK12Family(cfg_.model) ? config::kSolveEntries : 32;
}

void Editor::DrawSolvePage(int page) {
    static constexpr std::string_view kModes[] = {"NULL       ", "EOL        ", "WDT        ",
                                                  "CONTINUOUS ", "CONTROLLED "};
    const bool drop = config::IsDropStyle(cfg_.model);
    Text(6, 3, "POSITION  MODE         REFERENCE SENSE  SEGMENT    INPUT   OUTPUT", slot::BarFg,
         slot::BarBg);
    for (int r = 1; r <= 16; ++r) {
        // Row 1 of page 2 is index 16 and is shown as position 17. The page is not checked here,
        // so the caller must pass one that the table has.
        const int k = (page - 1) * 16 + r - 1;
        const config::SolveEntry &e = cfg_.solveTable[k];
        frame_.UseColours(r == solveRow_ ? slot::BarHighFg : slot::BarFg, slot::BarBg);
        const int row = 6 + r;
        Text(row, 3, std::string(70, ' '));
        Text(row, 5, ZeroPadded(k + 1, 2));
        // The mode serves as the index into kModes, so the names have to stay in the order of the
        // enumeration.
        Text(row, 13, kModes[static_cast<int>(e.mode)]);
        if (e.mode == SolveMode::Controlled) {
            // The control word holds the sense in bit 0x8000, a mark for 1XXXX references in bit
            // 0x4000 and the number in the low 14 bits: 0xC005 is shown as 10005 ON.
            const long ref =
                (e.control & 0x4000) ? 10000 + (e.control & 0x3FFF) : (e.control & 0x3FFF);
            Text(row, 26, ZeroPadded(ref, 5));
            Text(row, 36, (e.control & 0x8000) ? "ON " : "OFF");
        }
        if (e.mode == SolveMode::Continuous || e.mode == SolveMode::Controlled) {
            Text(row, 45, ZeroPadded(e.segment, 2));
            // Drop-style models show input and output as plain numbers, the others as channel
            // pairs.
            Text(row, 54, drop ? RightAligned(e.input, 5) : PairText(e.input));
            Text(row, 62, drop ? RightAligned(e.output, 5) : PairText(e.output));
        }
    }
}

void Editor::SolveScreen() {
    const int pages = SolveEntries() / 16;
    // The page is remembered between visits, but another model may have fewer pages by now.
    solvePage_ = std::clamp(solvePage_, 1, pages);
    // Until Input or Output is used on this visit, Ctrl-PgUp and Ctrl-PgDn have nothing to step
    // and do nothing.
    solveLastIo_ = nullptr;
    auto index = [this] { return (solvePage_ - 1) * 16 + solveRow_ - 1; };
    auto entry = [this, index]() -> config::SolveEntry & { return cfg_.solveTable[index()]; };
    auto active = [entry] {
        return entry().mode == SolveMode::Continuous || entry().mode == SolveMode::Controlled;
    };
    // The values run from 0 to 32, hence the 33. Adding it keeps a step back from going negative:
    // 0 - 1 + 33 gives 32.
    auto stepIo = [](int &v, int by) { v = (v + by + 33) % 33; };
    // Input and Output step their pair; Ctrl-PgUp and Ctrl-PgDn then step it
    // on either way.
    auto io = [=, this](int config::SolveEntry::*pair) {
        return [=, this] {
            if (!active()) return;
            // The pointer to member picks input or output of whichever entry is under the cursor
            // when the key is pressed.
            stepIo(entry().*pair, 1);
            solveLastIo_ = pair;
        };
    };
    auto again = [=, this](int by) {
        return [=, this] {
            // The remembered field is applied to the entry now under the cursor, so after moving
            // to another row the keys step the same column there. An inactive entry is left alone.
            if (active() && solveLastIo_) stepIo(entry().*solveLastIo_, by);
        };
    };
    namespace K = plat::keys;
    const common::Menu line{
        .items = {{"Mode", 0, topic::SolveTb,
                   [entry] {
                       config::SolveEntry &e = entry();
                       e.mode = static_cast<SolveMode>((static_cast<int>(e.mode) + 1) % 5);
                       // The comparisons rely on the order of the modes: those up to Wdt have no
                       // segment, input or output, and those up to Continuous have no reference.
                       // Stepping from Continuous to Controlled therefore keeps the segment, while
                       // wrapping round to the first mode clears everything.
                       if (e.mode <= SolveMode::Wdt) e.segment = e.input = e.output = 0;
                       if (e.mode <= SolveMode::Continuous) e.control = 0;
                   }},
                  {"Ref Num", 0, topic::SolveTb + 1,
                   [this, entry] {
                       config::SolveEntry &e = entry();
                       if (e.mode != SolveMode::Controlled) return;
                       const Answer a = Ask(4, 1, "ENTER REFERENCE ", 5);
                       BlankRow(4);
                       if (a.IsEmpty()) return;
                       // Above 10000 the number is a 1XXXX reference. Exactly 10000 is refused
                       // because it would leave 0 as the number, just as a typed 0 would.
                       if (!a.IsNumber() || a.value < 1 || a.value > 18192 || a.value == 10000) {
                           Refuse(4, 1, "ILLEGAL REFERENCE ");
                           return;
                       }
                       // The sense bit is saved first because the whole control word is replaced.
                       // With sense on, 10005 becomes 0x8000 | 0x4005 = 0xC005.
                       const uint16_t sense = e.control & 0x8000;
                       e.control =
                           sense | static_cast<uint16_t>(a.value > 10000 ? 0x4000 + a.value - 10000
                                                                         : a.value);
                   }},
                  {"Sense", 0, topic::SolveTb + 2,
                   [entry] {
                       if (entry().mode == SolveMode::Controlled) entry().control ^= 0x8000;
                   }},
                  {"Segment", 0, topic::SolveTb + 3,
                   [entry, active] {
                       // The segment runs from 1 to 32: a cleared entry with 0 goes to 1, and 32
                       // goes back to 1.
                       if (active()) entry().segment = entry().segment % 32 + 1;
                   }},
                  {"Input", 0, topic::SolveTb + 4, io(&config::SolveEntry::input)},
                  {"Output", 0, topic::SolveTb + 5, io(&config::SolveEntry::output)},
                  {"Default", 0, topic::SolveTb + 6,
                   [this] { config::ApplyDefaultSolveRule(cfg_); }},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 9,
        .keys = {{K::Up, [this] { solveRow_ = solveRow_ == 1 ? 16 : solveRow_ - 1; }},
                 {K::Down, [this] { solveRow_ = solveRow_ % 16 + 1; }},
                 {K::PgUp, [this] { solvePage_ = std::max(1, solvePage_ - 1); }},
                 {K::PgDn, [this, pages] { solvePage_ = std::min(pages, solvePage_ + 1); }},
                 {K::Del,
                  [this, index] {
                      auto &t = cfg_.solveTable;
                      const int k = index();
                      // The entries after the cursor move up by one and the last place is emptied.
                      // On the last entry the range is empty, so the entry is simply cleared.
                      std::move(t.begin() + k + 1, t.begin() + SolveEntries(), t.begin() + k);
                      t[SolveEntries() - 1] = config::SolveEntry{};
                  }},
                 {K::Ins,
                  [this, index] {
                      auto &t = cfg_.solveTable;
                      const int k = index();
                      // The copy has to run from the back because source and target overlap; from
                      // the front, one entry would be repeated to the end. The last entry in use
                      // is pushed out and lost.
                      std::move_backward(t.begin() + k, t.begin() + SolveEntries() - 1,
                                         t.begin() + SolveEntries());
                      t[k] = config::SolveEntry{};
                  }},
                 {K::CtrlPgUp, again(1)},
                 {K::CtrlPgDn, again(-1)}}};
    RunLine(line, solveItem_, [this] {
        ShowParametersBar();
        DrawSolvePage(solvePage_);
    });
}

// ------------------------------------------------------------------ remote ports

void Editor::DrawRs232Page(int page) {
    static constexpr std::string_view kData[] = {"5", "6", "7", "8"};
    // The order differs from kParities: here 1 is ODD and 3 is EVEN, so parity codes cannot be
    // carried over between the two kinds of port.
    static constexpr std::string_view kRemoteParity[] = {"NONE", "ODD ", "NONE", "EVEN"};
    Text(7, 3, "PORT #   MODE           DATA    STOP  PARITY   BAUD   ", slot::BarFg, slot::BarBg);
    for (int r = 1; r <= 16; ++r) {
        const int port = (page - 1) * 16 + r;
        const int row = 7 + r;
        frame_.UseColours(r == rsRow_ ? slot::BarHighFg : slot::BarFg, slot::BarBg);
        Text(row, 3, std::string(60, ' '));
        Text(row, 4, ZeroPadded(port, 2));
        // Ports beyond the configured number keep a row with the number alone, after the blanking
        // has removed any older values.
        if (port > cfg_.remotePorts) continue;
        const uint16_t w = cfg_.remotePortWords[port - 1];
        Text(row, 12, (w & 0x10) ? "KEYBOARD     " : "NON-KEYBOARD ");
        // Two bits at 10 give the data bits, two at 12 the parity, 0x8000 the stop bits and 0x10
        // the keyboard mode; the low four bits are the rate.
        Text(row, 28, kData[(w >> 10) & 3]);
        Text(row, 36, (w & 0x8000) ? "2" : "1");
        Text(row, 42, kRemoteParity[(w >> 12) & 3]);
        Text(row, 51, kRates[w & 0x0F]);
    }
}

void Editor::Rs232Screen() {
    // The word of the port under the cursor; a port beyond the configured
    // ones changes a scratch word that is thrown away.
    uint16_t scratch = 0;
    auto word = [this, &scratch]() -> uint16_t & {
        const int port = (rsPage_ - 1) * 16 + rsRow_;
        scratch = 0;
        // The reference is worked out at each call from page and row, so one set of actions serves
        // all ports. The scratch word is a local that stays valid because RunLine ends before this
        // method returns.
        return port <= cfg_.remotePorts ? cfg_.remotePortWords[port - 1] : scratch;
    };
    // Steps the two bits at `shift` round their four values.
    auto step2 = [word](int shift) {
        return [word, shift] {
            uint16_t &w = word();
            // The field is cleared and refilled modulo 4, so a step from 3 goes to 0 without
            // carrying into the bits above it.
            w = (w & ~(3 << shift)) | ((((w >> shift) & 3) + 1) % 4) << shift;
        };
    };
    auto baud = [word](int by) {
        return [word, by] {
            uint16_t &w = word();
            w = (w & ~0x0F) | (((w & 0x0F) + by) % 16);
        };
    };
    // There are two pages, so the same action serves both PgUp and PgDn.
    auto page = [this] { rsPage_ = rsPage_ == 1 ? 2 : 1; };
    namespace K = plat::keys;
    const common::Menu line{
        .items = {{"Mode", 0, topic::Rs232, [word] { word() ^= 0x10; }},
                  {"Data Bits", 0, topic::Rs232 + 1, step2(10)},
                  {"Stop Bits", 0, topic::Rs232 + 2, [word] { word() ^= 0x8000; }},
                  {"Parity", 0, topic::Rs232 + 3, step2(12)},
                  {"Baud", 0, topic::Rs232 + 4, baud(1)},
                  {"Default", 0, topic::Rs232 + 5,
                   [this] {
                       // The default word 0x3817 reads as KEYBOARD, 7 data bits, 1 stop bit, EVEN
                       // and 1200. It is given to every configured port, whichever row the cursor
                       // is on.
                       if (cfg_.remotePorts >= 2)
                           for (int k = 0; k < cfg_.remotePorts; ++k)
                               cfg_.remotePortWords[k] = 0x3817;
                   }},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 10,
        .keys = {{K::Up, [this] { rsRow_ = rsRow_ == 1 ? 16 : rsRow_ - 1; }},
                 {K::Down, [this] { rsRow_ = rsRow_ % 16 + 1; }},
                 {K::PgDn, page},
                 {K::PgUp, page},
                 {K::CtrlPgUp, baud(1)},
                 {K::CtrlPgDn, baud(15)}}};
    // The page is read from rsPage_ at each drawing, so a page turn shows as soon as its key
    // action has returned.
    RunLine(line, rsItem_, [this] {
        ShowParametersBar();
        DrawRs232Page(rsPage_);
    });
}

} // namespace cfgedit
