// Play-back of a message as the controller would print it, with the data
// fields shown as placeholders: n A's for ASCII, and the format letter
// repeated width x n times for the numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace msgedit {

// The printed bytes; a new line is "\r\n".  Words from 3 on are played until
// the message ends, or a code 7, 0 or 0x40-0x7F is met.
std::string PlayBack(std::span<const uint16_t> message);

} // namespace msgedit
