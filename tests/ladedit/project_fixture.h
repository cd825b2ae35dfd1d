// A project directory for LADEDIT runs: settings, colours, an environment and
// a program file, all written through their codecs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladedit/ladedit.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace ladedit::test {

using namespace plat::literals;
namespace K = plat::keys;
using plat::test::Ends;

inline ladder::Node Rec(int code, int value, std::string_view mnemonic = "") {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value),
            ladder::MakeMnemonic(mnemonic)};
}

class LadeditTest : public ::testing::Test {
protected:
    LadeditTest() {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        env.modelClass = 1;
        // A two-node function (one operand and the function node, with a
        // length) in group 28, sub-code 1, and a one-node function at 29/0.
        env.functions[1] = {{2, 68, 64, 1, 0, 28 + 32, 0, 0, 200}, "BLKM"};
        env.functions[8] = {{1, 4, 0, 29, 0, 0, 0}, "CHK "};
        WriteEnvironment();
    }

    void WriteEnvironment() { ladder::WriteEnvironment(h.files, "PUMP.EVN", env); }
    void WriteProgram(const std::vector<ladder::Node> &records) {
        h.files.DeleteIfExists("PUMP");
        ladder::FileRecords file(h.files, "PUMP", plat::Create::IfMissing);
        for (std::size_t i = 0; i < records.size(); ++i)
            file.Write(static_cast<int>(i) + 1, records[i]);
    }
    std::vector<ladder::Node> ReadProgram() {
        ladder::FileRecords file(h.files, "PUMP", plat::Create::Never);
        std::vector<ladder::Node> out;
        for (int n = 1; n <= file.Count(); ++n)
            out.push_back(file.Read(n));
        return out;
    }
    plat::test::RunResult Run(const Ends &expected,
                              plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(ladedit::RunLadedit, expected, where);
    }
    std::string Row(int row) { return h.screen.RowUtf8(row); }
    // The seven characters of one line (0-2) of cell (r, c).
    std::string CellLine(int r, int c, int line) {
        return plat::Cp437ToUtf8(h.screen.Text(3 * r + 1 + line, 7 * c - 5, 7));
    }

    plat::test::Harness h;
    ladder::EnvironmentFile env;
};

} // namespace ladedit::test
