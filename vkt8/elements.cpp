/*
 * Turns the compact built-in element table into the byte layout that loadable descriptors use, so
 * callers treat both kinds alike. A type is looked up in the table first and then, if loadable, in
 * the controller's slots. Search names come from a separate string, which also covers types 16 to
 * 18 that have no table entry.
 */
#include "vkt8/elements.h"

#include <array>
#include <string_view>

#include "vkt8/network.h"

namespace vkt8 {

namespace {

// One entry: node count, mask and flag per node from the top, type, name.
struct Builtin {
    int nodes;
    std::array<uint8_t, 6> maskFlags;
    uint8_t type;
    std::string_view name;
};

// Mask and flag alternate: DCTR's 0x8C accepts a constant, input or holding register on top, and
// its 0x04 only a holding register below.
constexpr std::array<Builtin, 18> kBuiltins = {{
    {1, {0x00, 0x00}, 7, "----"},
    {1, {0x60, 0x00}, 8, "]_[-"},
    {1, {0x60, 0x00}, 9, "]/[-"},
    {1, {0x60, 0x00}, 10, "]P[-"},
    {1, {0x60, 0x00}, 11, "]N[-"},
    {1, {0x60, 0x00}, 12, "(_)-"},
    {1, {0x60, 0x00}, 13, "(L)-"},
    {1, {0x80, 0x00}, 14, "SKPC"},
    {1, {0x0C, 0x00}, 15, "SKPR"},
    {2, {0x8C, 0x00, 0x04, 0x00}, 19, "DCTR"},
    {2, {0x8C, 0x00, 0x04, 0x00}, 20, "UCTR"},
    {2, {0x8C, 0x00, 0x04, 0x00}, 21, "T1.0"},
    {2, {0x8C, 0x00, 0x04, 0x00}, 22, "T0.1"},
    {2, {0x8C, 0x00, 0x04, 0x00}, 23, "T.01"},
    {3, {0x8C, 0x00, 0x8C, 0x00, 0x04, 0x80}, 24, "ADD_"},
    {3, {0x8C, 0x00, 0x8C, 0x00, 0x04, 0x80}, 25, "SUB_"},
    {3, {0x8C, 0x00, 0x8C, 0x00, 0x04, 0x80}, 26, "MUL_"},
    {3, {0x8C, 0x01, 0x8C, 0x00, 0x04, 0x81}, 27, "DIV_"},
}};

constexpr std::string_view kSearchNames =
    "NONE] [-]/[-]p[-]n[-( )-(L)-SKPCSKPRCNSTREG DISCDCTRUCTRT1.0T0.1T.01ADD SUB MUL DIV ";

ElementDescriptor Encode(const Builtin &b) {
    ElementDescriptor d;
    d.bytes[0] = static_cast<uint8_t>(b.nodes);
    for (int i = 0; i < 2 * b.nodes; ++i)
        d.bytes[static_cast<size_t>(1 + i)] = b.maskFlags[static_cast<size_t>(i)];
    // The type follows the node pairs and the name starts four bytes after it: with 3 nodes, at 7
    // and 11.
    size_t at = 1 + 2 * static_cast<size_t>(b.nodes);
    d.bytes[at] = b.type;
    for (size_t i = 0; i < 4; ++i)
        d.bytes[at + 4 + i] = static_cast<uint8_t>(b.name[i]);
    return d;
}

} // namespace

std::optional<ElementDescriptor> DescriptorOf(uint8_t type, const ControllerDescription &c) {
    for (const Builtin &b : kBuiltins)
        if (b.type == type) return Encode(b);
    if (IsLoadable(type)) return c.loadable[static_cast<size_t>(DescriptorSlot(type))];
    return std::nullopt;
}

std::string SearchName(uint8_t type, const ControllerDescription &c) {
    // Names are four characters each from type 7, so type 19 starts at 48, "DCTR".
    if (type >= 7 && type <= 27)
        return std::string(kSearchNames.substr(4 * static_cast<size_t>(type) - 28, 4));
    if (IsLoadable(type))
        if (auto d = DescriptorOf(type, c)) return d->Name();
    return "    ";
}

} // namespace vkt8
