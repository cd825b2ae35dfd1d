// The body of the walk's fuzz target, shared by the libFuzzer target under
// fuzz/ladtools and by a bounded run in the unit tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ladtools::fuzz {

// The bytes as an environment file (the first byte gives its length in
// pairs) and a program file (the rest), checked from network 1, 2 or 3.
// Returns an empty text when every check held, otherwise what broke: the
// files must stay as they were and the list must hold every error reported.
std::string CheckWalk(std::span<const uint8_t> bytes);

// The bytes as an index (the first byte gives its records), a mnemonic file
// (the second byte gives its records) and a program file (the rest), taken
// through Mnem-Ref and Ref-Mnem.  The source must stay as it was and each
// output must hold the source's records from the first network on.
std::string CheckTransfer(std::span<const uint8_t> bytes);

} // namespace ladtools::fuzz
