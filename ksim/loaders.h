// Readers of the project files that set a controller up without a transfer:
// the configuration (.CFG, words high byte first), the ladder program
// (8-byte records, values low byte first, column records folded), the state
// table (.STA, low byte first), the messages (.ASC, high byte first), the
// extended registers (.EXT, 20-byte records) and the function definitions
// (definitions file or environment file).  All throw std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ksim/controller.h"

namespace ksim {

std::vector<uint8_t> ReadFileBytes(const std::string &path);

// Record n, high byte first, is word n-1; fewer than 176 words is refused.
std::vector<uint16_t> ReadConfigurationWords(const std::string &path);

// The following load into a controller whose configuration is in place.
void LoadLadder(const std::string &path, Controller &controller);
void LoadStateTable(const std::string &path, Controller &controller);
void LoadMessages(const std::string &path, Controller &controller);
void LoadExtended(const std::string &path, Controller &controller);

// Two lines per function: the definition numbers and the 4-character name.
// An environment file (six header lines) or a bare definitions list.
std::vector<Descriptor> ReadFunctionDefinitions(const std::string &path);

} // namespace ksim
