// The fault matrices' cells in child processes: what a cell returns comes
// back, its failures and its crash are the running test's, headed by the
// cell's name.
#include "tests/support/fault_cells.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::CellRun;
using testsupport::RunInChildren;

TEST(FaultCells, EveryCellRunsInAChildAndItsResultComesBack) {
    const std::vector<CellRun> runs =
        RunInChildren({"a", "b", "c", "d", "e"}, 2, [](std::size_t i) {
            return testsupport::Pack({std::to_string(i), "", "x:y", std::to_string(getpid())});
        });
    ASSERT_EQ(runs.size(), 5u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_TRUE(runs[i].held);
        const std::vector<std::string> f = testsupport::Unpack(runs[i].result);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f[0], std::to_string(i));
        EXPECT_EQ(f[1], "");
        EXPECT_EQ(f[2], "x:y");
        EXPECT_NE(f[3], std::to_string(getpid())) << "the cell ran in the test's own process";
    }
}

// A failing cell and one whose process ends on its own fail the running test
// (seen from a process of their own, which says what it saw).
TEST(FaultCellsDeathTest, AFailingOrEndingCellFailsTheTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::vector<CellRun> runs = RunInChildren({"a", "b", "c"}, 3, [](std::size_t i) {
                if (i == 1) ADD_FAILURE() << "cell b failed";
                if (i == 2) _exit(3);
                return std::string("done");
            });
            std::fprintf(stderr, "held %d %d %d failed %d\n", int(runs[0].held), int(runs[1].held),
                         int(runs[2].held), int(::testing::Test::HasNonfatalFailure()));
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "held 1 0 0 failed 1");
}

} // namespace
