// Random key scripts through the full-screen programs, run headless in a
// realistic project directory (settings, colour table, help files, the
// installation data, a mnemonic file and its index).  Shared by a bounded
// run in the unit tests and by the libFuzzer targets under fuzz/robustness.
//
// The first byte of a script picks the project's variant (settings of two or
// thirteen lines, a mnemonic file or none, how the serial port answers, damaged
// mnemonic, configuration and index files); every further byte is one key from
// the program's own table.  A run may end only
// by the script running out, by a program start or by the fatal box; after it
// every settings, colour, configuration, mnemonic and index file the run wrote
// must read back whole through its codec and no temporary file may be left.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace robustness {

enum class Program { Cfgedit, Symbols, Pcxfer, MainMenu, Keldrin, Tabed, Ladtools, Msgedit };

// What broke, or "".
std::string RunKeyScript(Program program, std::span<const uint8_t> bytes);

// The bytes of every file in a directory, by name.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string &dir);

// The checks made after a run on the files of the directory `files` serves
// that are new or differ from `before`.
std::string CheckProjectFiles(plat::FileSystem &files, const std::string &dir,
                              const std::map<std::string, std::vector<uint8_t>> &before = {});

} // namespace robustness
