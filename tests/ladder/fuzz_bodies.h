// Bodies of the ladder fuzz targets, shared by the libFuzzer targets under
// fuzz/ and by a bounded run in the unit tests.  Each returns an empty text
// when every check held, otherwise what broke.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ladder::fuzz {

// Treats the bytes as a program file: walks its networks forward and back,
// loads each into the buffer and checks that it writes a valid network.
std::string CheckProgramFile(std::span<const uint8_t> bytes);

// Treats the bytes as an environment file: reads it, writes it and reads the
// result back, which must give the same text and no problems.
std::string CheckEnvironment(std::span<const uint8_t> bytes);

} // namespace ladder::fuzz
