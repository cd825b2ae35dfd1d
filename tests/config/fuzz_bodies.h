// Bodies of the DX walk fuzz targets, shared by the libFuzzer target under
// fuzz/config and by a bounded run in the unit tests.  Each returns an empty
// text when every check held, otherwise what broke.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace config::fuzz {

// Treats the bytes as a DX library and as a configuration file and walks the
// blocks of both: every place found lies inside its area, follows the one
// before it, holds a 4-byte name, and the places together are the words the
// walk passed over.
std::string CheckLoadableWalks(std::span<const uint8_t> bytes);

} // namespace config::fuzz
