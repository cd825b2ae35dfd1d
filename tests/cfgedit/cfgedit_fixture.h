// CFGEDIT run headless in a scratch project PUMP with the installation data.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cfgedit/cfgedit.h"
#include "cfgedit/install_data.h"
#include "common/colour_table.h"
#include "config/config_file.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace cfgedit {

namespace K = plat::keys;
using plat::test::Ends;

class CfgeditTest : public ::testing::Test {
protected:
    plat::test::Harness h;

    void SetUp() override {
        h.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        plat::FileSystem source(KELDRIN_DX_SOURCE);
        LayInstallationData(source, h.files);
    }

    plat::test::RunResult Run(const Ends &expected,
                              plat::test::Where where = plat::test::Where::Here()) {
        return h.Run(RunCfgedit, expected, where);
    }

    // A row of the screen as text, trailing blanks cut.
    std::string Row(int row) {
        std::string s = plat::Cp437ToUtf8(h.screen.Text(row, 1, 80));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    bool ScreenHas(std::string_view text) {
        for (int r = 1; r <= 25; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }

    // Moves a bar's highlight from `at` to `item` of `n` with Tab and chooses it.
    void Pick(int &at, int item, int n) {
        for (int k = 0; k < (item - at + n) % n; ++k)
            h.keys.Type(K::Tab);
        h.keys.Type(K::Enter);
        at = item;
    }
    int mainAt = 1, parAt = 1, sizeAt = 1, specAt = 1, envAt = 1, dxAt = 1, fileAt = 1;
    void Main(int item) { Pick(mainAt, item, 5); }
    void Parameters(int item) {
        Main(4);
        Pick(parAt, item, 7);
    }

    // Keys that step the PLC style from K12M to the given model and return
    // to the main bar.
    void ChooseModel(int model) {
        Main(2);
        for (int m = 1; m < model; ++m)
            h.keys.Type(K::Enter);
        h.keys.Type(K::Esc);
    }
    void WriteConfig() {
        Main(1);
        Pick(fileAt, 2, 4);
        h.keys.Type(K::Enter, K::Esc);
    }

    config::ControllerConfig ReadBack() {
        config::ControllerConfig c;
        config::FunctionCatalogue cat;
        EXPECT_TRUE(config::ReadConfiguration(h.files, "PUMP.CFG", c, cat).found);
        return c;
    }
};

} // namespace cfgedit
