/*
 * Checks the program and environment formats by properties that must hold for arbitrary bytes,
 * since no expected output exists for such input. Both bodies accept damaged input and judge what
 * the code makes of it: whatever was read must be written in valid form and read back unchanged.
 * The first failed property ends the check and its text is returned.
 */
#include "fuzz_bodies.h"

#include <string_view>
#include <vector>

#include "ladder/environment.h"
#include "ladder/program.h"

namespace ladder::fuzz {

namespace {

// Row bits and node records agree, and nothing stands outside 13 bits.
std::string CheckWritten(const NetworkBuffer &b) {
    const std::vector<Node> records = b.Records();
    if (static_cast<int>(records.size()) != b.RecordCount()) return "record count differs";
    if (!IsStart(records[0])) return "network does not start with SON";
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (IsStart(records[i]) || IsEndOfLogic(records[i])) return "start or end mark inside";
        if (IsColumnRecord(records[i]) && (records[i].value & ~kColumnMaskBits))
            return "column record above 13 bits";
    }
    NetworkBuffer again;
    if (!again.Load(records).Clean()) return "written network does not load cleanly";
    // A clean load alone isn't enough: nodes could land in other rows without any being dropped.
    if (again.Records() != records) return "written network does not load back the same";
    return {};
}

} // namespace

std::string CheckProgramFile(std::span<const uint8_t> bytes) {
    MemoryRecords file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<NetworkPosition> found;
    NetworkPosition pos;
    for (int k = 1;; ++k) {
        const NetworkSearch s = FindNetwork(file, pos, k);
        if (!s.found) break;
        // Every hop must go to a higher record, which also ends the loop, because the file is
        // finite.
        if (s.at.record <= pos.record) return "search went backward";
        pos = s.at;
        found.push_back(pos);
        const int length = NetworkLength(file, pos.record);
        // The last record of the network is pos.record + length - 1: a start at 6 with length 3
        // ends at 8.
        if (length < 1 || pos.record + length - 1 > file.Count()) return "bad network length";
        NetworkBuffer b;
        // The load report is ignored because random networks may well be damaged; only what the
        // buffer writes afterwards has to be valid.
        ReadNetwork(file, pos.record, b);
        if (auto e = CheckWritten(b); !e.empty()) return e;
    }
    // Network i is found[i - 1]. With three networks i runs 2, 1; with none or one the body never
    // runs, so found.back() is not called on an empty vector.
    for (std::size_t i = found.size(); i-- > 1;) {
        const NetworkSearch s = FindNetwork(file, found.back(), static_cast<int>(i));
        if (!s.found || s.at.record != found[i - 1].record) return "backward search differs";
    }
    const int end = EndOfLogic(file);
    if (end < 0 || end > file.Count()) return "end of logic outside the file";
    return {};
}

std::string CheckEnvironment(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const EnvironmentRead first = ParseEnvironment(text);
    for (const auto &f : first.environment.functions) {
        if (f.values.empty()) continue;
        // The node count, a mask and flags for each node, the node code, the carried value and two
        // length numbers: 9 values for two nodes.
        if (f.values.size() != static_cast<std::size_t>(2 * f.NodeCount() + 5))
            return "definition list of the wrong length";
        if (FunctionIndex(f.NodeCode()) >= kFunctionCount) return "bad function index";
        (void)f.LargestLength();
    }
    const std::string written = FormatEnvironment(first.environment);
    const EnvironmentRead second = ParseEnvironment(written);
    // Problems in the first reading are expected and not checked; the written text must have none.
    if (!second.problems.empty()) return "written file reads with problems: " + second.problems[0];
    if (FormatEnvironment(second.environment) != written) return "written file reads differently";
    return {};
}

} // namespace ladder::fuzz
