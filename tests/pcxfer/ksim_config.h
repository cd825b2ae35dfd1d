// Controller configurations for KSIM's --cfg in the tests that run against it.
#pragma once

#include <string>

namespace pcxfer::test {

// A K16B-Q227 configuration with 16k extended registers, written into dir by
// the configuration codec; its path.
std::string ExtendedConfiguration(const std::string &dir);

// A K12M configuration with the smallest tables (16 coils, inputs and input
// registers, 32 holding registers), room for ten messages and 23 extended
// registers, so that a transfer is a few dozen exchanges; written into dir,
// its path.
std::string SmallConfiguration(const std::string &dir);

} // namespace pcxfer::test
