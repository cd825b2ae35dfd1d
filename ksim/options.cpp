// Command line, start-up order and the control socket's commands.
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "ksim/image.h"
#include "ksim/ksim.h"
#include "ksim/loaders.h"
#include "ksim/model.h"

namespace ksim {
namespace {

// Converts the whole text to a number and checks it against low and high, both inclusive. The
// exception carries the option's name, so callers need no message of their own.
int Integer(const std::string &option, const std::string &v, int low, int high) {
    size_t used = 0;
    int n = 0;
    try {
        // Base 0 lets the prefix choose the notation: 16 and 0x10 both give 16, while 010 is octal
        // and gives 8.
        n = std::stoi(v, &used, 0);
    } catch (const std::exception &) {
        used = 0;
    }
    // Comparing the characters used with the length refuses trailing text: 12x converts to 12 with
    // 2 characters used out of 3.
    if (used != v.size() || n < low || n > high)
        throw std::invalid_argument(option + ": '" + v + "' is not a number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    return n;
}

// 8E1, 8N1, 8O2, 7E1 ...: start bit, data bits, parity bit, stop bits.
int FrameBits(const std::string &v) {
    // The length is tested first, so the three indexes that follow are within the text.
    if (v.size() != 3 || (v[0] != '7' && v[0] != '8') ||
        std::string("ENOeno").find(v[1]) == std::string::npos || (v[2] != '1' && v[2] != '2'))
        throw std::invalid_argument("--frame: '" + v + "' is not like 8E1");
    bool parity = v[1] != 'N' && v[1] != 'n';
    // Subtracting '0' turns a digit character into its number. 8E1 gives 1 + 8 + 1 + 1 = 11 bits,
    // 7N2 gives 1 + 7 + 0 + 2 = 10.
    return 1 + (v[0] - '0') + (parity ? 1 : 0) + (v[2] - '0');
}

} // namespace

// This text is kept by hand: a new option, or a changed default or range in the parser, has to be
// entered here as well.
std::string UsageText() {
    return "KSIM [options]            the controller on a pseudo-terminal linked as COM1\n"
           "KSIM --dump IMAGE logic|config|state|messages|extended\n"
           "  --dir D              project directory (default .)\n"
           "  --port COM1|COM2     name of the link in D\n"
           "  --image F|none       memory image (default D/KSIM.IMG)\n"
           "  --reset              start from the configuration, ignoring the image\n"
           "  --cfg F              configuration file; default: a K12M 256/256/16/2048\n"
           "  --blank              all memory 0: no configuration (dim awareness)\n"
           "  --ladder F --sta F --asc F --ext F   load project files\n"
           "  --functions F        standard function definitions (default D/DXPROM if any)\n"
           "  --station N          station address (default 1)\n"
           "  --baud auto|N        line rate (default: as the port is set)\n"
           "  --frame 8E1          character format (default 8E1, 11 bits)\n"
           "  --pace real|off      pace replies at the line rate (default real)\n"
           "  --line strict|lenient  strict: a request inside the silence after a reply is\n"
           "                       line noise (default lenient)\n"
           "  --reply-delay-ms N   turnaround (default 5)\n"
           "  --reset-ms N         Start's reset time under 126 (default 1500)\n"
           "  --profile immediate|realistic   deferred replies with busy polls\n"
           "  --exc-fn 141|plus128 function byte of programming exceptions\n"
           "  --fault RULE         fault rule, repeatable (see the control socket's fault)\n"
           "  --trace F  -v        event trace to a file / to stderr\n"
           "  --control SOCK       control socket for tests\n"
           "  --scan-ms N          scan period while running (default 10)\n"
           "  --virtual-clock      scan only on the control socket's scan and clock\n";
}

// Reads the arguments from left to right. A repeated option replaces its earlier value, except for
// fault rules, which add up. Help only sets the flag and parsing goes on, so a bad option after it
// still throws.
Options ParseOptions(const std::vector<std::string> &args, bool &help) {
    Options o;
    help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Fetches the option's value and moves i onto it, so the loop's own step then passes over
        // it. The reference a was bound before that and still names the option in messages. The
        // next argument is taken as it is, even if it begins with a dash.
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h")
            help = true;
        else if (a == "--dir")
            o.dir = value();
        else if (a == "--port") {
            o.port = value();
            if (o.port != "COM1" && o.port != "COM2")
                throw std::invalid_argument("--port: COM1 or COM2");
        } else if (a == "--image")
            o.image = value();
        else if (a == "--cfg")
            o.cfg = value();
        else if (a == "--ladder")
            o.ladder = value();
        else if (a == "--sta")
            o.sta = value();
        else if (a == "--asc")
            o.asc = value();
        else if (a == "--ext")
            o.ext = value();
        else if (a == "--functions")
            o.functions = value();
        else if (a == "--trace")
            o.trace = value();
        else if (a == "--control")
            o.control = value();
        else if (a == "-v")
            o.verbose = true;
        else if (a == "--blank")
            o.blank = true;
        else if (a == "--reset")
            o.reset = true;
        else if (a == "--station")
            o.controller.station = static_cast<uint8_t>(Integer(a, value(), 1, 255));
        else if (a == "--baud") {
            const std::string &v = value();
            // Rate 0 stands for auto. Numbers start at 50, so a typed rate cannot be mistaken for
            // it.
            o.timing.fixedBaud = v == "auto" ? 0 : Integer(a, v, 50, 115200);
        } else if (a == "--frame")
            o.timing.bitsPerChar = FrameBits(value());
        else if (a == "--pace") {
            const std::string &v = value();
            // Both words are checked before the comparison below, otherwise a misspelt value would
            // quietly count as off. The other two-word options follow the same pattern.
            if (v != "real" && v != "off") throw std::invalid_argument("--pace: real or off");
            o.timing.paced = v == "real";
        } else if (a == "--line") {
            const std::string &v = value();
            if (v != "strict" && v != "lenient")
                throw std::invalid_argument("--line: strict or lenient");
            o.timing.strictGap = v == "strict";
        } else if (a == "--reply-delay-ms")
            o.timing.turnaround = Integer(a, value(), 0, 60000) / 1000.0;
        else if (a == "--reset-ms")
            o.timing.resetTime = Integer(a, value(), 0, 600000) / 1000.0;
        else if (a == "--profile") {
            const std::string &v = value();
            if (v != "immediate" && v != "realistic")
                throw std::invalid_argument("--profile: immediate or realistic");
            o.controller.profile = v == "realistic" ? Profile::Realistic : Profile::Immediate;
        } else if (a == "--exc-fn") {
            const std::string &v = value();
            if (v != "141" && v != "plus128")
                throw std::invalid_argument("--exc-fn: 141 or plus128");
            o.controller.exceptions =
                v == "141" ? ExceptionStyle::Fixed141 : ExceptionStyle::Plus128;
        } else if (a == "--fault") {
            o.faults.push_back(value());
            // The parsed result is dropped here; the options keep the rule as text.
            ParseFault(o.faults.back()); // refuse a bad rule before starting
        } else if (a == "--scan-ms") {
            // Given in milliseconds and kept in seconds: 10 becomes 0.01. The lower limit of 1
            // keeps the period above zero.
            o.controller.scanPeriod = Integer(a, value(), 1, 10000) / 1000.0;
        } else if (a == "--virtual-clock") {
            o.controller.virtualClock = true;
        } else if (a == "--dump") {
            // The two values are fetched in separate statements because the order in which
            // function arguments are evaluated is not fixed; inside one call, image and listing
            // name could change places.
            std::string image = value();
            o.dump = std::make_pair(image, value());
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    // Done after the loop because --dir may come after other options. The word none is not empty,
    // so it passes through unchanged.
    if (o.image.empty()) o.image = o.dir + "/KSIM.IMG";
    return o;
}

// Fills the controller in a fixed order: function definitions, then one source of memory, then the
// project files on top. The first source that applies wins: image, blank, configuration file,
// default model. Returns the CONFIG line that tells which one it was.
std::string PrepareController(const Options &o, Controller &c) {
    std::string functions = o.functions;
    if (functions.empty()) {
        for (const char *name : {"DXPROM", "dxprom"}) {
            std::string candidate = o.dir + "/" + name;
            // Opening the file only tests that it can be read; it is closed at once, since the
            // reader below takes the path. The upper-case name is tried first, and if neither
            // opens, no definitions are set.
            if (std::FILE *f = std::fopen(candidate.c_str(), "rb")) {
                std::fclose(f);
                functions = candidate;
                break;
            }
        }
    }
    if (!functions.empty()) c.SetStandardDescriptors(ReadFunctionDefinitions(functions));

    std::string origin;
    // The tests run from left to right, so the image is not touched after --reset or with none. If
    // LoadImage returns false, the start falls through to the other sources instead of stopping.
    if (!o.reset && o.image != "none" && LoadImage(o.image, c)) {
        c.RestoreAfterPowerCycle();
        origin = "image " + o.image;
        // The image has won over a --cfg or --blank that was also given, so the line tells the
        // user how to make that option count.
        if (!o.cfg.empty() || o.blank) origin += " (--reset to start from the configuration)";
    } else if (o.blank) {
        c.PowerUpBlank();
        origin = "blank";
    } else if (!o.cfg.empty()) {
        std::vector<uint16_t> words = ReadConfigurationWords(o.cfg);
        c.LoadConfiguration(words);
        origin = "configuration " + o.cfg;
    } else {
        std::vector<uint16_t> words = BuildK12Configuration(ModelChoice{});
        c.LoadConfiguration(words);
        origin = "default model";
    }
    // These run whatever the source was, so project files are also loaded into a controller
    // restored from an image.
    if (!o.ladder.empty()) LoadLadder(o.ladder, c);
    if (!o.sta.empty()) LoadStateTable(o.sta, c);
    if (!o.asc.empty()) LoadMessages(o.asc, c);
    if (!o.ext.empty()) LoadExtended(o.ext, c);
    const Layout &l = c.layout();
    return "CONFIG " + origin + " C=" + std::to_string(l.configLength) +
           " logic=" + std::to_string(l.logicStart) + "+" + std::to_string(l.logicSize) +
           (c.state().dim ? " dim" : "");
}

// ------------------------------------------------------------ control

namespace {

// The number is already checked against the layout for the first four kinds. An extended index is
// not, so reading and writing each compare it with the memory's size.
struct Reference {
    enum Kind { Coil, Input, Register3, Register4, Extended } kind;
    int number; // from 1, or the extended index from 0
};

// 00017, 10003, 30001, 40001, and 6FRRRR for record RRRR of extended file F.
Reference ParseReference(const std::string &s, const Layout &l) {
    // With nothing but digits and a fixed length, the conversions below cannot meet a sign, stray
    // text or an overflow.
    bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    if (digits && s.size() == 6 && s[0] == '6') {
        int file = s[1] - '0', record = std::stoi(s.substr(2));
        // Each file spans 10000 records: 620015 is file 2, record 15, and gives index 10015. File
        // 0 drops to the length check below and is refused as a bad reference.
        if (file >= 1) return {Reference::Extended, (file - 1) * 10000 + record};
    }
    if (!digits || s.size() != 5) throw std::invalid_argument("bad reference " + s);
    // The first digit selects the table and the other four are the number: 40001 gives 1 in the
    // table for 4. Number 0, a number past the table's end and an unused first digit all reach the
    // throw at the end.
    int n = std::stoi(s.substr(1));
    switch (s[0]) {
    case '0':
        if (n >= 1 && n <= l.q0) return {Reference::Coil, n};
        break;
    case '1':
        if (n >= 1 && n <= l.q1) return {Reference::Input, n};
        break;
    case '3':
        if (n >= 1 && n <= l.q3) return {Reference::Register3, n};
        break;
    case '4':
        if (n >= 1 && n <= l.q4) return {Reference::Register4, n};
        break;
    }
    throw std::invalid_argument("no reference " + s + " in this controller");
}

uint16_t GetReference(Controller &c, const Reference &r) {
    const Layout &l = c.layout();
    auto &s = c.memory().page15;
    switch (r.kind) {
    case Reference::Coil: {
        // References count from 1 and bit positions from 0, so coil 00017 is bit 16 of the coil
        // table.
        BitAddress b = BitOf(l.coils, r.number - 1);
        return (s[b.word] & b.mask) ? 1 : 0;
    }
    case Reference::Input: {
        BitAddress b = BitOf(l.inputs, r.number - 1);
        return (s[b.word] & b.mask) ? 1 : 0;
    }
    case Reference::Register3:
        return s[l.reg3 + r.number - 1];
    case Reference::Register4:
        return s[l.reg4 + r.number - 1];
    case Reference::Extended:
        // The index counts from 0, so one equal to the size is already outside.
        if (r.number >= static_cast<int>(c.memory().extended.size()))
            throw std::invalid_argument("no such extended register");
        return c.memory().extended[r.number];
    }
    return 0;
}

// Writes straight into memory, without consulting the disable tables; a coil set here can be
// solved again by a later scan.
void SetReference(Controller &c, const Reference &r, uint16_t v) {
    const Layout &l = c.layout();
    auto &s = c.memory().page15;
    auto setBit = [&](BitAddress b) {
        // Only the masked bit changes and its neighbours in the word stay. Every value except 0
        // turns the bit on, so setting a coil to 5 reads back as 1.
        s[b.word] = v ? (s[b.word] | b.mask) : (s[b.word] & ~b.mask);
    };
    switch (r.kind) {
    case Reference::Coil:
        setBit(BitOf(l.coils, r.number - 1));
        break;
    case Reference::Input:
        setBit(BitOf(l.inputs, r.number - 1));
        break;
    case Reference::Register3:
        s[l.reg3 + r.number - 1] = v;
        break;
    case Reference::Register4:
        s[l.reg4 + r.number - 1] = v;
        break;
    case Reference::Extended:
        if (r.number >= static_cast<int>(c.memory().extended.size()))
            throw std::invalid_argument("no such extended register");
        c.memory().extended[r.number] = v;
        break;
    }
    // Reached only after a write: a refused extended index throws before it and leaves the
    // controller unmarked.
    c.MarkChanged();
}

int Value(const std::string &s, int low, int high) {
    return Integer("value", s, low, high);
}

// The error word is printed in hexadecimal, the last error in decimal. The size passed to snprintf
// bounds the line to the buffer.
std::string StateLine(const Controller &c) {
    const RunState &s = c.state();
    char line[160];
    std::snprintf(line, sizeof line,
                  "OK running=%d portstop=%d login=%d dim=%d errors=0x%04X lasterr=%d battery=%s "
                  "memprotect=%s",
                  s.running, s.portStop, c.loggedIn(), s.dim, s.errors, c.latchedError(),
                  s.batteryBad ? "bad" : "ok", s.memoryProtect ? "on" : "off");
    return line;
}

// A newline at the end of the text adds no empty line, but empty lines in between are kept. Empty
// text gives an empty list.
std::vector<std::string> ListLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace

// Runs one command and returns its reply lines. Most replies are a single line starting with OK or
// ERR; dump and trace send their lines first and a bare OK last. The flags save and quit are only
// ever raised here, so the caller must clear them beforehand.
std::vector<std::string> ControlCommand(const std::string &line, Controller &c, Station &station,
                                        const Trace &trace, double now, bool &save, bool &quit) {
    std::istringstream in(line);
    std::vector<std::string> w;
    // Words are split at white space and there is no quoting, so an argument, such as a fault
    // rule, cannot contain a space.
    for (std::string word; in >> word;)
        w.push_back(word);
    if (w.empty()) return {"ERR empty command"};
    const std::string &cmd = w[0];
    try {
        // The word count is part of each match: a known command with too many or too few words
        // ends up as unknown.
        if (cmd == "get" && w.size() == 2)
            return {"OK " + std::to_string(GetReference(c, ParseReference(w[1], c.layout())))};
        if (cmd == "set" && w.size() == 3) {
            // The range takes signed and unsigned notation for the same 16 bits: -1 and 65535 both
            // store 0xFFFF.
            SetReference(c, ParseReference(w[1], c.layout()),
                         static_cast<uint16_t>(Value(w[2], -32768, 65535)));
            return {"OK"};
        }
        if (cmd == "word" && (w.size() == 3 || w.size() == 4)) {
            int page = Value(w[1], 0, 15);
            if (page != 0 && page != 15) return {"ERR page 0 or 15"};
            // The highest address depends on the page, so the page has to be settled first.
            int address = Value(w[2], 0, page == 0 ? kPage0Words - 1 : kPage15Words - 1);
            if (w.size() == 4)
                c.WriteWord(page, address, static_cast<uint16_t>(Value(w[3], -32768, 65535)));
            // Read again after a write, so the reply shows what the memory now returns, not the
            // number that was sent.
            return {"OK " + std::to_string(c.ReadWord(page, address))};
        }
        if (cmd == "state" && w.size() == 1) return {StateLine(c)};
        if (cmd == "fault" && w.size() == 2) {
            if (w[1] == "clear") {
                station.ClearFaults();
                return {"OK"};
            }
            return {"OK " + station.ArmFault(w[1], now)};
        }
        if (cmd == "dump" && w.size() == 2) {
            std::vector<std::string> out = ListLines(DumpListing(c, w[1]));
            out.push_back("OK");
            return out;
        }
        if (cmd == "trace" && w.size() <= 2) {
            size_t n =
                w.size() == 2 ? static_cast<size_t>(Value(w[1], 1, 100000)) : trace.recent().size();
            const auto &recent = trace.recent();
            // The smaller of the two counts keeps the start inside the container: asking for 20 of
            // 5 events returns all 5, asking for 2 returns the last 2 in their stored order.
            std::vector<std::string> out(recent.end() - std::min(n, recent.size()), recent.end());
            out.push_back("OK");
            return out;
        }
        if (cmd == "save" && w.size() == 1) {
            // Nothing is written here; the reply is made before the caller can act on the flag.
            save = true;
            return {"OK"};
        }
        if (cmd == "quit" && w.size() == 1) {
            quit = true;
            return {"OK"};
        }
        if ((cmd == "scan" || cmd == "clock") && w.size() == 2) {
            // Stepping by hand is refused unless the controller was started with the virtual
            // clock.
            if (!c.options().virtualClock) return {"ERR scan and clock need --virtual-clock"};
            if (cmd == "scan")
                c.RunScans(Value(w[1], 0, 1000000));
            else if (w[1].size() > 1 && w[1][0] == '+')
                c.AdvanceClock(Value(w[1].substr(1), 0, 100000000) / 1000.0);
            else
                return {"ERR clock +MS"};
            char t[32];
            std::snprintf(t, sizeof t, "OK t=%.3f", c.clock());
            return {t};
        }
        if (cmd == "flow" && w.size() == 2) {
            FlowEdges edges;
            // Number 0 passes the range check but Flow refuses it, as it does a number past the
            // last network. While the controller is stopped, a valid network answers with all
            // edges 00.
            if (!c.Flow(Value(w[1], 0, 65535), edges)) return {"ERR no network " + w[1]};
            std::string out = "OK";
            for (uint8_t e : edges) {
                // Exactly enough for a space, two hexadecimal digits and the terminator, since an
                // edge is one byte.
                char b[4];
                std::snprintf(b, sizeof b, " %02X", e);
                out += b;
            }
            return {out};
        }
    } catch (const std::exception &e) {
        // The helpers above report bad input by throwing; turning that into an ERR line here lets
        // one bad command fail without ending the program.
        return {std::string("ERR ") + e.what()};
    }
    return {"ERR unknown command: " + line};
}

} // namespace ksim
