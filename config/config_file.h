// The configuration file: the configuration image as 2-byte records, high
// byte first, word 0 in record 1.  A file is accepted only when it holds at
// least the 176 words of the fixed table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_image.h"

namespace plat {
class FileSystem;
}

namespace config {

std::vector<uint8_t> BytesFromWords(std::span<const uint16_t> words);
std::vector<uint16_t> WordsFromBytes(std::span<const uint8_t> bytes);

// The words of a file of 2-byte records; empty when it does not exist.
std::vector<uint16_t> ReadWordFile(plat::FileSystem &fs, std::string_view name);

struct ConfigRead {
    bool found = false;                // false: "CONFIGURATION FILE NOT FOUND", nothing changed
    std::vector<std::string> problems; // parts skipped as unsound
};

// Decodes the bytes of a configuration file into `c` and the catalogue;
// leaves both untouched when the file is too short.
ConfigRead ReadConfigurationBytes(std::span<const uint8_t> bytes, ControllerConfig &c,
                                  FunctionCatalogue &cat);

// Reads the named configuration file; the name becomes oldFileName.
ConfigRead ReadConfiguration(plat::FileSystem &fs, std::string_view name, ControllerConfig &c,
                             FunctionCatalogue &cat);

struct ConfigWrite {
    int error = kAllocated;       // non-zero: nothing was written
    int oldCopiesRefused = 0;     // "COPY DX FROM OLD FILE NOT POSSIBLE ", once each
    int libraryBlocksMissing = 0; // catalogued blocks the library no longer holds
    WriteWarnings warnings;
};

// Builds the image and replaces the file through a temporary file.  Library
// functions come from the model family's DX library, functions of a file
// read earlier from that file when it is the one being written.
ConfigWrite WriteConfiguration(plat::FileSystem &fs, std::string_view name,
                               const ControllerConfig &c, const FunctionCatalogue &cat);

// Line 1 of an R model's DX list file: the number of functions it lists.
// nullopt when the file is missing or the line is not a number 0..32.
std::optional<int> ReadListedFunctionCount(plat::FileSystem &fs, int model);

} // namespace config
