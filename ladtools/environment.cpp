/*
 * Loads the reference sizes of an environment file, turns them into ranges of node values, and
 * writes a program together with its environment file. ReadLadderEnvironment fills the
 * LadderEnvironment that ComputeRanges works from, so ranges computed earlier do not follow a
 * later read. Missing files leave as plat::IoError carrying the file name, which callers use to
 * tell which file failed.
 */
#include "ladtools/environment.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"

namespace ladtools {

ladder::EnvironmentFile LadderEnvironment::Defaults() {
    ladder::EnvironmentFile f;
    f.ranges = {256, 256, 16, 2048};
    return f;
}

void ReadLadderEnvironment(plat::FileSystem &files, std::string_view name,
                           LadderEnvironment &environment) {
    // The three outcomes are kept apart: a missing file raises, an empty one returns with both the
    // sizes and the read flag untouched, and a file the codec gives nothing for raises as if
    // missing.
    if (!files.Exists(name)) throw plat::IoError(ENOENT, "open", std::string(name));
    if (files.Length(name).value_or(0) == 0) return;
    auto read = ladder::ReadEnvironment(files, name);
    if (!read) throw plat::IoError(ENOENT, "open", std::string(name));
    environment.file = read->environment;
    environment.read = true;
}

ReferenceRanges ComputeRanges(const LadderEnvironment &environment) {
    const ladder::ReferenceRanges &r = environment.file.ranges;
    ReferenceRanges out;
    out.coils = {0, r.coils - 1};
    // Inputs start right after the coils, so a new coil count moves every input value. With 256 of
    // each, coils are 0-255 and inputs 256-511. A size of 0 gives high = low - 1, an empty range.
    out.inputs = {r.coils, r.coils + r.inputs - 1};
    out.b3 = r.InputRegisterBase();
    out.inputRegisters = {out.b3, out.b3 + r.inputRegisters - 1};
    out.b4 = r.HoldingRegisterBase();
    out.holdingRegisters = {out.b4, out.b4 + r.holdingRegisters - 1};
    return out;
}

std::string CopiedEnvironment(plat::FileSystem &files, std::string_view from) {
    std::vector<std::string> lines = files.ReadLines(from);
    // A line of blanks only gives npos, and erase then empties the whole line.
    for (std::string &line : lines)
        line.erase(0, line.find_first_not_of(' '));
    return plat::TextFileBytes(lines);
}

void SaveWithEnvironment(plat::FileSystem &files, std::string_view program,
                         const std::vector<uint8_t> *records, std::string_view environment,
                         std::string_view environmentText) {
    // The image only views the caller's text, which must stay alive until WriteAll returns.
    const plat::FileImage text{environment,
                               std::span(reinterpret_cast<const uint8_t *>(environmentText.data()),
                                         environmentText.size())};
    if (records) {
        files.WriteAll(std::vector<plat::FileImage>{text, {program, *records}});
    } else {
        // The program is deleted after the environment file is written, so a failed write leaves
        // the old program in place.
        files.WriteAll(std::span(&text, 1));
        files.DeleteIfExists(program);
    }
}

std::string EnvironmentName(std::string_view program) {
    return std::string(program) + ".EVN";
}

} // namespace ladtools
