// The environment derived from a configuration and the installation's
// definition files: which files count, and which fault stops it.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/environment.h"
#include "config/model_table.h"
#include "platform/test/harness.h"

namespace config {
namespace {

// A one-node definition line for function index `index` and its name line.
std::vector<std::string> Definition(int index, std::string_view name) {
    // The index is packed into a one-byte op code: the low five bits are 28 + index / 8, the top
    // three index % 8. Index 25 gives 28 + 3 + 32 = 63, or 0x3F; index 18 gives 28 + 2 + 64 = 94,
    // or 0x5E. Beyond index 31 the first part would spill into the upper bits.
    const int code = 28 + index / 8 + 32 * (index % 8);
    return {" 1  12  64  " + std::to_string(code) + "  0  0  100 ", std::string(name)};
}

// `count` standard definitions, indices 0 up, named S0, S1 ...
std::vector<std::string> Standard(int count) {
    // One definition is two lines, so the result has 2 x count lines.
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        for (auto &line : Definition(i, "S" + std::to_string(i)))
            lines.push_back(line);
    return lines;
}

// gtest builds a new fixture for each test, so no files or slots carry over; a test fills in what
// it needs and then calls Derive.
class DeriveEnvironmentTest : public ::testing::Test {
protected:
    plat::test::Harness h;
    ControllerConfig c;
    FunctionCatalogue cat;

    EnvironmentMade Derive() { return DeriveEnvironment(h.files, c, cat); }
};

TEST_F(DeriveEnvironmentTest, FaultsNameTheFileAtFault) {
    using F = EnvironmentFault;
    struct Case {
        const char *what;
        int model;
        int prom;                      // standard definitions in DXPROM
        std::vector<std::string> list; // DXR10; empty: no file
        std::array<int, 3> slots;      // slots 3 (extended), 2 and 5
        F fault;
    } cases[] = {
        {"R model without its list", kK16R10, 18, {}, {0, 0, 0}, F::ListMissing},
        {"R list whose count is no number", kK16R10, 18, {"X"}, {0, 0, 0}, F::ListMissing},
        {"R list short of its count",
         kK16R10,
         18,
         {" 2 ", Definition(20, "A")[0], "A"},
         {0, 0, 0},
         F::ListIncomplete},
        {"R model, DXPROM short", kK16R10, 17, {" 0 "}, {0, 0, 0}, F::StandardIncomplete},
        {"extended functions need 20", kK16AQ235, 18, {}, {3, 0, 0}, F::StandardIncomplete},
        {"slot of an empty library place", kK16AQ235, 20, {}, {3, 0, 7}, F::LibraryFunctionMissing},
        {"configuration's own function before the library",
         kK16AQ235,
         20,
         {},
         {3, 6, kFirstConfigPlace},
         F::ConfigurationFunction},
    };
    for (const Case &k : cases) {
        // A harness per case, because a DXPROM or DXR10 left by the case before could change the
        // fault. The catalogue has no entries, so place 7 names no function. In the last row slot
        // 2 points to the empty place 6 as well, yet the configuration's own function in slot 5 is
        // what must be reported.
        plat::test::Harness run;
        run.files.WriteLines("DXPROM", Standard(k.prom));
        if (!k.list.empty()) run.files.WriteLines("DXR10", k.list);
        ControllerConfig cfg;
        cfg.model = k.model;
        cfg.dxSlots[3] = cfg.dxSlots[4] = k.slots[0];
        cfg.dxSlots[2] = k.slots[1];
        cfg.dxSlots[5] = k.slots[2];
        EXPECT_EQ(DeriveEnvironment(run.files, cfg, cat).fault, k.fault) << k.what;
    }
}

TEST_F(DeriveEnvironmentTest, RModelTakesEighteenStandardThenItsListWhichReplaces) {
    // Two definitions more than an R model takes: f[18] and f[19] staying undefined shows that the
    // rest of DXPROM is passed over.
    h.files.WriteLines("DXPROM", Standard(20));
    std::vector<std::string> list = {" 2 "};
    for (auto &line : Definition(25, "NEW"))
        list.push_back(line);
    for (auto &line : Definition(4, "R4"))
        list.push_back(line); // a standard function's index
    h.files.WriteLines("DXR10", list);
    c.model = kK16R10;
    c.dxSlots[3] = c.dxSlots[4] = 3; // extended functions add nothing to an R model
    const EnvironmentMade made = Derive();
    ASSERT_EQ(made.fault, EnvironmentFault::None);
    const auto &f = made.environment.functions;
    EXPECT_EQ(made.environment.modelClass, 1);
    EXPECT_EQ(f[17].name, "S17");
    EXPECT_FALSE(f[18].Defined());
    EXPECT_FALSE(f[19].Defined());
    EXPECT_EQ(f[25].name, "NEW");
    EXPECT_EQ(f[4].name, "R4");
}

// The file lists DXPROM's definitions first, then slot 2's function, then
// slots 5-15 in order, though slot 2's function has a lower index than the
// extended functions.
TEST_F(DeriveEnvironmentTest, DefinitionsFollowDxpromThenSlotTwoThenTheOtherSlots) {
    // Index 18 is left free here because SQRT, op code 0x5E, takes it.
    std::vector<std::string> prom = Standard(18);
    for (const auto &[index, name] : {std::pair{19, "EMTH"}, {20, "XMRD"}})
        for (auto &line : Definition(index, name))
            prom.push_back(line);
    h.files.WriteLines("DXPROM", prom);
    std::vector<uint16_t> library;
    for (const auto &[name, op] : {std::pair{"FIFO", 0x3F}, {"SQRT", 0x5E}}) {
        const auto block = EncodeLoadableBlock({name, op, 999, {{4, 0}, {1, 0}}, {0xF000}});
        // Both blocks have the same length, so library.size() / block.size() is 0 for FIFO and 1
        // for SQRT. Positions are 1-based words, and a library name carries its op code as a fifth
        // character.
        cat.places[kFirstLibraryPlace + library.size() / block.size()] = {
            std::string(name) + char(op), static_cast<int>(library.size()) + 1,
            static_cast<int>(block.size())};
        library.insert(library.end(), block.begin(), block.end());
    }
    library.push_back(0);
    h.files.WriteAll("DXK16", BytesFromWords(library));
    c.model = kK16AQ235;
    c.dxSlots[3] = c.dxSlots[4] = 3;
    c.dxSlots[9] = kFirstLibraryPlace;     // FIFO, op code 3F
    c.dxSlots[2] = kFirstLibraryPlace + 1; // SQRT, op code 5E
    const EnvironmentMade made = Derive();
    ASSERT_EQ(made.fault, EnvironmentFault::None);
    const std::string text = ladder::FormatEnvironment(made.environment);
    std::vector<std::string> names;
    for (std::size_t at = 0, line = 0; at < text.size(); ++line) {
        const std::size_t end = text.find("\r\n", at);
        if (line >= 7 && (line - 7) % 2 == 0) names.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 18; ++i)
        expected.push_back("S" + std::to_string(i));
    // Sorted by index, SQRT (18) would come before EMTH (19) and XMRD (20), so a list in index
    // order fails here.
    for (const char *name : {"EMTH", "XMRD", "SQRT", "FIFO"})
        expected.push_back(name);
    EXPECT_EQ(names, expected);
}

TEST_F(DeriveEnvironmentTest, ModelClassAndSizes) {
    h.files.WriteLines("DXPROM", Standard(18));
    struct Case {
        int model, modelClass;
    } cases[] = {{kK12M, 0}, {kK16AQ227, 0}, {kK16AQ235, 1}};
    for (const Case &k : cases) {
        // Eighteen standard definitions suffice, since no slot asks for extended functions. size0
        // becomes the number of coils and size4 that of holding registers.
        c.model = k.model;
        c.size0 = 512;
        c.size4 = 1024;
        const EnvironmentMade made = Derive();
        ASSERT_EQ(made.fault, EnvironmentFault::None) << k.model;
        EXPECT_EQ(made.environment.modelClass, k.modelClass) << k.model;
        EXPECT_EQ(made.environment.ranges.coils, 512);
        EXPECT_EQ(made.environment.ranges.holdingRegisters, 1024);
    }
}

} // namespace
} // namespace config
