#include "walk_fuzz_body.h"

#include <algorithm>
#include <vector>

#include "common/colour_table.h"
#include "ladtools/check.h"
#include "platform/test/harness.h"

namespace ladtools::fuzz {

std::string CheckWalk(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    const std::size_t envLength = std::min<std::size_t>(2u * bytes[0], bytes.size() - 1);
    const std::span<const uint8_t> envBytes = bytes.subspan(1, envLength);
    const std::span<const uint8_t> programBytes = bytes.subspan(1 + envLength);

    plat::test::Harness h;
    h.keys.maxIdlePolls = 1 << 30;
    h.files.WriteAll("PUMP.EVN", envBytes);
    h.files.WriteAll("PUMP", programBytes);
    LadderEnvironment environment;
    ReadLadderEnvironment(h.files, "PUMP.EVN", environment);
    const common::ColourTable colours = common::DefaultColourTable();
    ErrorList errors(h.platform, colours);
    errors.Prepare("ERR.LST");
    CheckHandler check(environment);
    const WalkEnd end =
        WalkNetworks(h.files, errors, environment, {"PUMP", 1 + bytes[0] % 3, 9999}, check);
    if (end != WalkEnd::Completed) return "a walk without keys ended as aborted";

    const std::vector<uint8_t> program = h.files.ReadAll("PUMP");
    if (!std::equal(program.begin(), program.end(), programBytes.begin(), programBytes.end()))
        return "the program file changed";
    const std::vector<uint8_t> env = h.files.ReadAll("PUMP.EVN");
    if (!std::equal(env.begin(), env.end(), envBytes.begin(), envBytes.end()))
        return "the environment file changed";
    const long lines = static_cast<long>(h.files.ReadLines("ERR.LST").size());
    const long count = errors.Count();
    if (lines != count + 2 * ((count + 49) / 50))
        return "the list holds " + std::to_string(lines) + " lines for " + std::to_string(count) +
               " errors";
    return {};
}

} // namespace ladtools::fuzz
