/*
 * Turns the text of a fault rule into a FaultRule and picks the rules that apply to a request.
 * ParseFault cuts the text at the first '@': ParseAction takes the kind and arguments from the
 * left part, ParseMatch the conditions from the right. FaultEngine keeps the armed rules in order,
 * and Fire tests them against a request's key, updating the counter and random generator held in
 * each rule. Carrying out a fault is left to the caller, who gets pointers to the rules that
 * fired.
 */
#include "ksim/faults.h"

#include <sstream>
#include <stdexcept>

namespace ksim {
namespace {

// An empty string gives no parts and a trailing separator adds none, so "exc:" counts as zero
// arguments and "1," as one.
std::vector<std::string> Split(const std::string &s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// Base 0 lets stol read the prefix: "16" and "0x10" both give 16, "010" gives 8. The whole string
// must be used up, so "12x" is refused.
long Number(const std::string &s) {
    size_t used = 0;
    long v = 0;
    try {
        v = std::stol(s, &used, 0);
    } catch (const std::exception &) {
        // Overflow and non-numbers both land here; zero characters used makes the test below throw
        // the readable error.
        used = 0;
    }
    if (used != s.size() || s.empty()) throw std::invalid_argument("bad number '" + s + "'");
    return v;
}

// Two digits make one byte: "0A1B" gives 10, 27. The added "0x" makes Number read base 16 and
// refuse a pair such as "0G".
std::vector<uint8_t> Hex(const std::string &s) {
    if (s.size() % 2 != 0 || s.empty()) throw std::invalid_argument("bad hex '" + s + "'");
    std::vector<uint8_t> out;
    for (size_t i = 0; i < s.size(); i += 2)
        out.push_back(static_cast<uint8_t>(Number("0x" + s.substr(i, 2))));
    return out;
}

// A fault action of a rule: its name, the fault it makes and how many
// arguments it takes.
struct FaultAction {
    const char *name;
    FaultKind kind;
    size_t minArgs, maxArgs;
};

// ParseAction reads args[0] without a further check for the kinds it treats specially, so those
// rows must keep minArgs at 1 or more.
constexpr FaultAction kActions[] = {
    {"drop", FaultKind::Drop, 0, 0},
    {"busy", FaultKind::Busy, 0, 1},
    {"busyforever", FaultKind::BusyForever, 0, 0},
    {"nak", FaultKind::Nak, 0, 1},
    {"exc", FaultKind::Exception, 1, 2},
    {"badcrc", FaultKind::BadCrc, 0, 0},
    {"truncate", FaultKind::Truncate, 1, 1},
    {"dropbyte", FaultKind::DropByte, 1, 1},
    {"prefix", FaultKind::Prefix, 1, 1},
    {"split", FaultKind::Split, 2, 2},
    {"pad256", FaultKind::Pad256, 0, 0},
    {"delay", FaultKind::Delay, 1, 1},
    {"station", FaultKind::Station, 1, 1},
    {"rxdrop", FaultKind::RxDrop, 0, 1},
    {"status", FaultKind::Status, 1, 1},
    {"battery", FaultKind::Battery, 1, 1},
    {"memprotect", FaultKind::MemoryProtect, 1, 1},
    {"reply", FaultKind::Reply, 1, 1},
    {"stale", FaultKind::Stale, 0, 0},
};

const FaultAction *FindAction(const std::string &name) {
    for (const FaultAction &a : kActions)
        if (name == a.name) return &a;
    return nullptr;
}

void ParseAction(const std::string &text, FaultRule &rule) {
    // Without a colon find gives npos, and substr then takes the whole text as the name.
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    const FaultAction *action = FindAction(name);
    if (!action) throw std::invalid_argument("unknown action '" + name + "'");
    rule.kind = action->kind;
    std::vector<std::string> args;
    if (colon != std::string::npos) args = Split(text.substr(colon + 1), ',');
    if (args.size() < action->minArgs || args.size() > action->maxArgs)
        throw std::invalid_argument("wrong arguments for '" + name + "'");
    switch (rule.kind) {
    case FaultKind::Prefix:
    case FaultKind::Reply:
        rule.hex = Hex(args[0]);
        break;
    case FaultKind::Status: {
        auto eq = args[0].find('=');
        if (eq == std::string::npos) throw std::invalid_argument("status needs WORD=VALUE");
        long word = Number(args[0].substr(0, eq));
        if (word != 101 && word != 105) throw std::invalid_argument("status word is 101 or 105");
        // "status:105=0x10" is kept as the args 105, 16.
        rule.args = {static_cast<int>(word), static_cast<int>(Number(args[0].substr(eq + 1)))};
        break;
    }
    case FaultKind::Battery:
    case FaultKind::MemoryProtect: {
        const std::string &v = args[0];
        // The two kinds share one vocabulary; 1 stands for bad or on, 0 for ok or off.
        bool on = v == "bad" || v == "on";
        if (!on && v != "ok" && v != "off") throw std::invalid_argument("bad value '" + v + "'");
        rule.args = {on ? 1 : 0};
        break;
    }
    default:
        // Arguments stay in the order written, and left-out optional ones are not filled in:
        // args.size() tells how many were given.
        for (const std::string &a : args)
            rule.args.push_back(static_cast<int>(Number(a)));
    }
}

// Items may come in any order; a repeated key overwrites the earlier value.
void ParseMatch(const std::string &text, FaultRule &rule) {
    for (const std::string &item : Split(text, ',')) {
        if (item == "once") {
            rule.once = true;
            continue;
        }
        auto eq = item.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("bad match '" + item + "'");
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "fn")
            rule.fn = static_cast<int>(Number(value));
        else if (key == "sub")
            rule.sub = static_cast<int>(Number(value));
        else if (key == "nth")
            rule.nth = static_cast<int>(Number(value));
        else if (key == "every")
            rule.every = static_cast<int>(Number(value));
        else if (key == "seed")
            rule.random.seed(static_cast<uint32_t>(Number(value)));
        else if (key == "prob")
            rule.probability = std::stod(value);
        else if (key == "addr") {
            auto dash = value.find('-');
            int from = static_cast<int>(Number(value.substr(0, dash)));
            // A single address becomes a range of one: "addr=100" gives 100 to 100, "addr=100-110"
            // both ends as written.
            int to =
                dash == std::string::npos ? from : static_cast<int>(Number(value.substr(dash + 1)));
            rule.addresses = std::make_pair(from, to);
        } else {
            throw std::invalid_argument("unknown match '" + key + "'");
        }
    }
}

} // namespace

FaultRule ParseFault(const std::string &text) {
    FaultRule rule;
    rule.text = text;
    size_t at = text.find('@');
    ParseAction(text.substr(0, at), rule);
    if (at != std::string::npos) ParseMatch(text.substr(at + 1), rule);
    return rule;
}

// The reference holds only until the next Arm or Clear, since the vector may move its rules. Ids
// keep counting after Clear, so none is given twice.
const FaultRule &FaultEngine::Arm(FaultRule rule) {
    rule.id = nextId_++;
    rules_.push_back(std::move(rule));
    return rules_.back();
}

// The pointers lead into rules_, so use them before arming or clearing rules.
std::vector<const FaultRule *> FaultEngine::Fire(const RequestKey &key) {
    std::vector<const FaultRule *> fired;
    for (FaultRule &r : rules_) {
        if (r.spent || r.IsStateFault()) continue;
        if (r.fn && *r.fn != key.fn) continue;
        if (r.sub && *r.sub != key.sub) continue;
        if (r.addresses && (key.address < r.addresses->first || key.address > r.addresses->second))
            continue;
        // Only requests that pass the filters above are counted: with fn=3,nth=2 the second
        // function 3 request fires, whatever came between.
        ++r.seen;
        if (r.nth > 0 && r.seen != r.nth) continue;
        if (r.every > 0 && r.seen % r.every != 0) continue;
        // A negative probability means none was set. A number is drawn only after the count tests
        // pass, so the same seed and requests repeat the same choices.
        if (r.probability >= 0 &&
            std::uniform_real_distribution<double>(0, 1)(r.random) >= r.probability)
            continue;
        // An nth rule can match its count just once, so it is retired like a once rule. The rule
        // stays in the list, which keeps the pointers already collected valid.
        if (r.once || r.nth > 0) r.spent = true;
        fired.push_back(&r);
    }
    return fired;
}

} // namespace ksim
