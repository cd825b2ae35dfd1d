// A project directory for LADTOOLS runs: settings, colours, an environment
// of C = I = 256, R = 16, H = 2048 and program files, all written through
// their codecs; a check run straight through the walk with its list file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladtools/check.h"
#include "ladtools/ladtools.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace ladtools::test {

using namespace plat::literals;
namespace K = plat::keys;
using ladder::Node;
using plat::test::Ends;

inline Node Rec(int code, int value, std::string_view mnemonic = "") {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value),
            ladder::MakeMnemonic(mnemonic)};
}
inline Node Son() {
    return Rec(4, 0);
}
inline Node Boc(int rows) {
    return Rec(0, rows);
}

// Register values with C = I = 256, R = 16: B3 = 32, B4 = 48.
inline constexpr int kB3 = 32, kB4 = 48;

// Function codes of the test environment (type 28-31, sub-code in bits 5-7).
inline constexpr int kBlockMove = 28 + 32; // index 1: 4xxxx operand, length up to 200
inline constexpr int kGroup = 29; // index 8: DISC operand group, flags 64 + 128, length up to 4095
inline constexpr int kUndefined = 30; // index 16: no definition

class LadtoolsTest : public ::testing::Test {
protected:
    LadtoolsTest() {
        h.keys.maxIdlePolls = 1000000; // walks poll the keyboard at every network
        h.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        env.modelClass = 0;
        env.ranges = {256, 256, 16, 2048};
        // Two nodes: an operand of 3xxxx or 4xxxx and the function node.
        env.functions[1] = {{2, 12, 0, 1, 0, kBlockMove, 0, 0, 200}, "BLKM"};
        // Two nodes: a DISC operand (0xxxx or 1xxxx) whose group covers the
        // function's length in words, marking the coils it drives.
        env.functions[8] = {{2, 96, 64 + 128, 1, 0, kGroup, 0, 15, 255}, "GRP "};
        WriteEnvironment();
    }

    void WriteEnvironment(std::string_view name = "PUMP.EVN") {
        ladder::WriteEnvironment(h.files, name, env);
    }
    void WriteProgram(const std::vector<Node> &records, std::string_view name = "PUMP") {
        h.files.DeleteIfExists(name);
        ladder::FileRecords file(h.files, name, plat::Create::IfMissing);
        for (std::size_t i = 0; i < records.size(); ++i)
            file.Write(static_cast<int>(i) + 1, records[i]);
    }
    std::vector<uint8_t> Bytes(std::string_view name) { return h.files.ReadAll(name); }
    std::string Text(std::string_view name) {
        const auto b = Bytes(name);
        return std::string(b.begin(), b.end());
    }
    std::string Row(int row) { return h.screen.RowUtf8(row); }

    // The errors of a list file as "NNNN CC R MESSAGE", header lines left out.
    std::vector<std::string> ListedErrors(std::string_view name = "ERR.LST") {
        std::vector<std::string> out;
        for (const std::string &line : h.files.ReadLines(name)) {
            if (line.size() < 29 || line.substr(9, 7) == "NETWORK") continue;
            out.push_back(line.substr(9, 4) + " " + line.substr(18, 2) + " " + line.substr(25, 1) +
                          " " + line.substr(28));
        }
        return out;
    }

    // Checks the records against the environment through the walk.
    std::vector<std::string> Check(const std::vector<Node> &records, int from = 1, int to = 9999) {
        WriteProgram(records);
        LadderEnvironment e;
        ReadLadderEnvironment(h.files, "PUMP.EVN", e);
        common::ColourTable colours = common::DefaultColourTable();
        ErrorList errors(h.platform, colours);
        errors.Prepare("ERR.LST");
        CheckHandler check(e);
        lastEnd = WalkNetworks(h.files, errors, e, {"PUMP", from, to}, check);
        return ListedErrors();
    }

    plat::test::RunResult Run(const Ends &expected,
                              plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(ladtools::RunLadtools, expected, where);
    }

    // The help files of the build.
    void CopyHelpFiles() {
        plat::FileSystem data(KELDRIN_BIN_DIR "/../data");
        for (const char *name : {"SHINX", "SHELP"})
            h.files.WriteAll(name, data.ReadAll(name));
    }
    // The colours of a cell as slots of the default colour table.
    bool HasColours(int row, int column, int fgSlot, int bgSlot) {
        const common::ColourTable c = common::DefaultColourTable();
        return h.screen.At(row, column).attr == plat::MakeAttr(c[fgSlot], c[bgSlot]);
    }

    plat::test::Harness h;
    ladder::EnvironmentFile env;
    WalkEnd lastEnd = WalkEnd::Aborted;
};

} // namespace ladtools::test
