/*
 * Cuts one byte string into files, lays them in a scratch directory held in memory and walks the
 * program's networks, returning a text for the first rule found broken. CheckWalk walks with a
 * checking handler and holds the error list on disk against the errors counted. CheckTransfer
 * walks twice with an output buffer, once per direction, and compares it with bounds worked out
 * from the raw bytes, without the walk's own code. No keys are queued, so nothing typed can end a
 * walk early.
 */
#include "walk_fuzz_body.h"

#include <algorithm>
#include <vector>

#include "common/colour_table.h"
#include "ladtools/check.h"
#include "ladtools/transfer.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/test/harness.h"
#include "tests/support/scratch_dir.h"

namespace ladtools::fuzz {

std::string CheckWalk(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    // The first byte counts pairs, so it can ask for up to 510 bytes, but gets no more than there
    // are: a first byte of 100 in an input of 50 bytes takes the other 49 and leaves the program
    // empty.
    const std::size_t envLength = std::min<std::size_t>(2u * bytes[0], bytes.size() - 1);
    const std::span<const uint8_t> envBytes = bytes.subspan(1, envLength);
    const std::span<const uint8_t> programBytes = bytes.subspan(1 + envLength);

    const testsupport::ScratchDir dir("keldrin-walk", testsupport::Storage::Memory);
    plat::test::Harness h(dir.path);
    // The walk looks for keys that never come, so the limit on idle polls is set out of its reach.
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
    // This form of std::equal compares the lengths too, so a file that was cut or has grown is
    // also caught.
    if (!std::equal(program.begin(), program.end(), programBytes.begin(), programBytes.end()))
        return "the program file changed";
    const std::vector<uint8_t> env = h.files.ReadAll("PUMP.EVN");
    if (!std::equal(env.begin(), env.end(), envBytes.begin(), envBytes.end()))
        return "the environment file changed";
    const long lines = static_cast<long>(h.files.ReadLines("ERR.LST").size());
    const long count = errors.Count();
    // Every started group of 50 errors adds two lines to the list: no errors give 0 lines, 50 give
    // 52 and 51 give 55.
    if (lines != count + 2 * ((count + 49) / 50))
        return "the list holds " + std::to_string(lines) + " lines for " + std::to_string(count) +
               " errors";
    return {};
}

std::string CheckTransfer(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return {};
    std::size_t at = 2;
    // Hands out the next n bytes, or what is left, and moves on. With counts of 1 and 0 and ten
    // bytes behind them, the index gets 7, the names none and the program 3.
    auto take = [&](std::size_t n) {
        n = std::min(n, bytes.size() - at);
        const auto part = bytes.subspan(at, n);
        at += n;
        return part;
    };
    const auto index = take(7u * bytes[0]);
    const auto names = take(53u * bytes[1]);
    const auto program = bytes.subspan(at);

    const testsupport::ScratchDir dir("keldrin-walk", testsupport::Storage::Memory);
    plat::test::Harness h(dir.path);
    h.keys.maxIdlePolls = 1 << 30;
    h.files.WriteAll("PUMP.INX", index);
    h.files.WriteAll("PUMP.MNE", names);
    h.files.WriteAll("PUMP", program);
    const LadderEnvironment environment;
    const common::ColourTable colours = common::DefaultColourTable();
    // The records from the first SON on: what a walk from network 1 writes
    // when no fill ends it.
    std::size_t first = program.size() / 8 * 8;
    // While first equals end no SON has been found; if none turns up, the output must be empty.
    std::size_t end = first;
    for (std::size_t i = 0; i + 8 <= program.size(); i += 8) {
        // The low five bits of the first byte are the record's code and the next two bytes its
        // value. For codes 0, 4, 8 and a fill record, first is 8 and end is 24, so 16 bytes are
        // expected. A code 5 with another value does not end the logic.
        if ((program[i] & 31) == 4 && first == end) first = i;
        if ((program[i] & 31) == 5 && program[i + 1] == 0 && program[i + 2] == 0 && first < end &&
            i > first) {
            end = i;
            break;
        }
    }
    for (int mode = 0; mode < 2; ++mode) {
        ErrorList errors(h.platform, colours);
        errors.Prepare("");
        std::unique_ptr<NodeHandler> handler;
        if (mode == 0)
            handler = std::make_unique<MnemRefHandler>(environment,
                                                       mnemonic::LoadIndex(h.files, "PUMP.INX"));
        else
            handler = std::make_unique<RefMnemHandler>(
                environment, mnemonic::LoadMnemonicFile(h.files, "PUMP.MNE"));
        RecordBuffer output;
        WalkNetworks(h.files, errors, environment, {"PUMP", 1, 9999}, *handler, &output);
        if (output.Bytes().size() != end - first)
            return "mode " + std::to_string(mode) + ": " + std::to_string(output.Bytes().size()) +
                   " output bytes for " + std::to_string(end - first);
        // Records of codes 17 and 18 may have their first byte changed by a transfer; for the
        // others the whole byte must match, the upper three bits included.
        for (std::size_t i = 0; i < output.Bytes().size(); i += 8)
            if (output.Bytes()[i] != program[first + i] && (program[first + i] & 31) != 17 &&
                (program[first + i] & 31) != 18)
                return "a node code changed";
    }
    const std::vector<uint8_t> after = h.files.ReadAll("PUMP");
    if (!std::equal(after.begin(), after.end(), program.begin(), program.end()))
        return "the program file changed";
    return {};
}

} // namespace ladtools::fuzz
