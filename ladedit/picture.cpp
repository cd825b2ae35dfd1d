/*
 * Builds the text of a cell from a ladder node: its type picks the form, and small helpers make
 * the top line from a constant, a length or a reference. Nothing is kept between calls; the result
 * depends on the node and the environment alone. Every glyph is one CP437 byte, so string length
 * equals screen width. MergeLinks works on a finished picture, since it overwrites last
 * characters. OperationName supplies the block names that the picture itself has no room for.
 */
#include "ladedit/picture.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;

namespace {

// Callers add two characters to this, so a line is seven wide only when the text is five.
std::string Mnemonic(const Node &n) {
    return std::string(MnemonicText(n.mnemonic));
}

std::string ConstantTop(int value) {
    return plat::Fit(std::string("┤"_cp) + plat::ZeroPadded(value, 4) + std::string("├─"_cp),
                     kCellWidth);
}

// The value holds the length times 8 plus three low bits, which the division drops: 99 gives 12
// and shows as 012. A four-digit length takes the place of the gap.
std::string LengthTop(int value) {
    const int length = value / 8;
    if (length == 0) return std::string("┤???"_cp) + std::string(" ├─"_cp);
    const std::string digits = plat::ZeroPadded(length, 3);
    const std::string gap = digits.size() > 3 ? "" : " ";
    return plat::Fit(std::string("┤"_cp) + digits + gap + std::string("├─"_cp), kCellWidth);
}

std::string ReferenceTop(const std::string &reference) {
    return plat::Fit(std::string("┤"_cp) + plat::Fit(reference, 5) + std::string("─"_cp),
                     kCellWidth);
}

// A negative value means no reference and shows as question marks instead of being decoded.
CellPicture Relay(std::string_view top, const Node &n, const ReferenceRanges &ranges) {
    const std::string reference = n.value < 0 ? "?????" : DecodeDiscrete(ranges, n.value);
    return {{std::string(top), plat::Fit(reference, 5) + "  ", Mnemonic(n) + "  "}};
}

constexpr std::string_view kBoxSide = "│    │ "_cp;
constexpr std::string_view kBoxBottom = "└────┘ "_cp;
constexpr std::string_view kSkipBody = "│SKIP│ "_cp;
constexpr std::string_view kBoxLeft = "│"_cp;

} // namespace

CellPicture Picture(const Node &n, const EnvironmentFile &env) {
    const ReferenceRanges &ranges = env.ranges;
    const std::string blank(kCellWidth, ' ');
    const std::string boxSide(kBoxSide), boxBottom(kBoxBottom), skipBody(kSkipBody);
    // The five-character mnemonic takes the place of the box's right edge: 1 + 5 + 1 makes seven.
    std::string named(kBoxLeft);
    named += Mnemonic(n) + " ";
    switch (n.Type()) {
    case kNull:
        return {{"-------", blank, blank}};
    case kHorizontal:
        return {{std::string("───────"_cp), blank, blank}};
    case kContactOpen:
        return Relay("──┤ ├──"_cp, n, ranges);
    case kContactClosed:
        return Relay("──┤/├──"_cp, n, ranges);
    case kContactPositive:
        return Relay("──┤p├──"_cp, n, ranges);
    case kContactNegative:
        return Relay("──┤n├──"_cp, n, ranges);
    case kCoil:
        return Relay("──( )──"_cp, n, ranges);
    case kLatchedCoil:
        return Relay("──(L)──"_cp, n, ranges);
    case kSkipConstant:
        return {{ConstantTop(n.value), skipBody, boxBottom}};
    case kSkipRegister:
        return {{ReferenceTop(DecodeRegister(ranges, n.value)), skipBody, boxBottom}};
    // Constants, registers and discretes leave the box open below, to join the node under them.
    case kConstant:
        return {{ConstantTop(n.value), boxSide, boxSide}};
    case kRegister:
        return {{ReferenceTop(DecodeRegister(ranges, n.value)), named, boxSide}};
    case kDiscrete:
        return {{ReferenceTop(DecodeDiscrete(ranges, n.value)), named, boxSide}};
    case kFunction1:
    case kFunction2:
    case kFunction3:
    case kFunction4: {
        const FunctionDefinition &f = env.Function(n.code);
        // A function of one node carries its name inside the box; for larger ones OperationName
        // returns it.
        const std::string middle = f.NodeCount() == 1
                                       ? std::string("│"_cp) + f.ShortName() + std::string("│ "_cp)
                                       : boxSide;
        return {{LengthTop(n.value), middle, boxBottom}};
    }
    default:
        if (n.Type() >= kDownCounter && n.Type() <= kDivide)
            return {{ReferenceTop(DecodeRegister(ranges, n.value)), named, boxBottom}};
        return {{blank, blank, blank}};
    }
}

void MergeLinks(CellPicture &p, bool above, bool below) {
    auto last = [&](int line, std::string_view glyph) { p.lines[line].back() = glyph[0]; };
    if (above && below)
        last(0, "╫"_cp);
    else if (above)
        last(0, "╨"_cp);
    else if (below)
        last(0, "╥"_cp);
    // A link downwards runs through the two lower lines; a link upwards ends on the top line.
    if (below) {
        last(1, "║"_cp);
        last(2, "║"_cp);
    }
}

std::string OperationName(const Node &n, const EnvironmentFile &env) {
    // Indexed by the distance from kDownCounter, so the order must follow the node types up to
    // kDivide.
    static constexpr const char *kNames[] = {"DCTR", "UCTR", "T1.0", "T0.1", "T.01",
                                             "ADD ", "SUB ", "MUL ", "DIV "};
    const int type = n.Type();
    if (type >= kDownCounter && type <= kDivide) return kNames[type - kDownCounter];
    if (IsFunction(type) && env.Function(n.code).NodeCount() != 1)
        return env.Function(n.code).ShortName();
    return "";
}

} // namespace ladedit
