// The elements the on-line editor places: the built-in table of relays,
// skips, counters, timers and arithmetic, and the loadable functions the
// controller describes, all in the descriptor layout.
#pragma once

#include <optional>
#include <string>

#include "vkt8/controller_description.h"

namespace vkt8 {

// Class-mask bits: which reference classes a node accepts.
namespace accepts {
inline constexpr uint8_t Constant = 0x80, Coils = 0x40, Inputs = 0x20, Class2 = 0x10,
                         InputRegisters = 0x08, HoldingRegisters = 0x04, Class5 = 0x02,
                         Length = 0x01;
}
// Flag bits: a block length in 16s, the element's length added, the
// destination block.
namespace flag {
inline constexpr uint8_t Blocks = 0x3F, AddsLength = 0x40, Destination = 0x80;
}

// The descriptor of a function-node type: the built-in entry, or the
// controller's loadable descriptor in its slot; nothing for an empty slot or
// a type that is no element.
std::optional<ElementDescriptor> DescriptorOf(uint8_t type, const ControllerDescription &c);
// The 4-character search name of a type: "NONE", "] [-" ... for 7-27, the
// descriptor's name for a loadable type, blanks otherwise.
std::string SearchName(uint8_t type, const ControllerDescription &c);

} // namespace vkt8
