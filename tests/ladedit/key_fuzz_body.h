// The body of the editor's fuzz target, shared by the libFuzzer target under
// fuzz/ and by a bounded run in the unit tests: the bytes become keys that
// LADEDIT runs headless on a small project; afterwards the network buffer
// must still write a valid network.  Returns what broke, or "".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ladder/network.h"

namespace ladedit::fuzz {

std::string RunKeyScript(std::span<const uint8_t> bytes);

// Row bits and records agree, no node stands right of a coil in its row,
// every block is whole.
std::string CheckNetwork(const ladder::NetworkBuffer &buffer);

} // namespace ladedit::fuzz
