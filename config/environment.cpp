/*
 * Collects the model class, reference sizes and function definitions that go with a configuration.
 * DeriveEnvironment adds the standard definitions first, then those of an R model's list file or
 * of the library functions in the loadable slots. Text lines pass through ParseDefinitionLine,
 * library functions through ParseLoadableBlock and DefinitionValues. The first fault returns at
 * once, with whatever was defined up to then still in the result.
 */
#include "config/environment.h"

#include "config/config_file.h"
#include "config/model_table.h"
#include "platform/files.h"

namespace config {

namespace {

// `count` definitions from line `first` (1-based) of a definition file.
bool TakeDefinitions(const std::vector<std::string> &lines, size_t first, int count,
                     ladder::EnvironmentFile &env) {
    for (int i = 0; i < count; ++i) {
        const size_t at = first - 1 + 2 * static_cast<size_t>(i);
        if (at + 1 >= lines.size()) return false;
        const auto values = ParseDefinitionLine(lines[at]);
        if (!values) return false;
        env.Define({*values, lines[at + 1]});
    }
    return true;
}

// The standard functions without the extended ones, and with them.
constexpr int kStandard = 18, kWithExtended = 20;

} // namespace

std::optional<std::vector<int>> ParseDefinitionLine(std::string_view line) {
    std::vector<int> values;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size()) break;
        int v = 0, digits = 0;
        // The limit of 4 digits keeps v small. In \"00012\" the scan stops before the 2, which is
        // no blank, so the line is refused.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && digits < 4) {
            v = v * 10 + (line[at++] - '0');
            ++digits;
        }
        if (digits == 0 || v > 255 || (at < line.size() && line[at] != ' ' && line[at] != '\t'))
            return std::nullopt;
        values.push_back(v);
    }
    // The first number is n and fixes the count: a line starting with 2 must hold 9 numbers. The
    // empty test must come first because values[0] is read next.
    if (values.empty() || values[0] < 1 || values[0] > 3 ||
        values.size() != static_cast<size_t>(2 * values[0] + 5))
        return std::nullopt;
    return values;
}

EnvironmentMade DeriveEnvironment(plat::FileSystem &files, const ControllerConfig &c,
                                  const FunctionCatalogue &catalogue) {
    EnvironmentMade made;
    ladder::EnvironmentFile &env = made.environment;
    auto fail = [&](EnvironmentFault fault) {
        made.fault = fault;
        return made;
    };
    const auto &slots = c.dxSlots;
    env.modelClass = (c.model == kK12M || c.model == kK16AQ227) ? 0 : 1;
    env.ranges = {c.size0, c.size1, c.size3, c.size4};
    // A missing file counts as an empty list, which TakeDefinitions refuses, so it is reported as
    // StandardIncomplete.
    const std::vector<std::string> prom = files.Exists(kStandardFunctions)
                                              ? files.ReadLines(kStandardFunctions)
                                              : std::vector<std::string>{};
    if (IsRModel(c.model)) {
        const std::string listName = RModelListName(c.model);
        const auto n = ReadListedFunctionCount(files, c.model);
        if (!n) return fail(EnvironmentFault::ListMissing);
        if (!TakeDefinitions(prom, 1, kStandard, env))
            return fail(EnvironmentFault::StandardIncomplete);
        if (!TakeDefinitions(files.ReadLines(listName), 2, *n, env))
            return fail(EnvironmentFault::ListIncomplete);
        return made;
    }
    if (!TakeDefinitions(prom, 1, slots[3] != 0 ? kWithExtended : kStandard, env))
        return fail(EnvironmentFault::StandardIncomplete);
    // This pass runs before the library is read, so a configuration function in a late slot is
    // reported ahead of a missing library function in an earlier one.
    for (int s = 2; s < kDxSlots; ++s)
        if (IsLoadableSlot(s) && IsConfigPlace(slots[s]))
            return fail(EnvironmentFault::ConfigurationFunction);
    std::vector<uint16_t> library;
    bool read = false;
    for (int s = 2; s < kDxSlots; ++s) {
        if (!IsLoadableSlot(s) || slots[s] == 0) continue;
        // Read once, at the first loadable slot in use; without such a slot the library file is
        // not needed.
        if (!read) library = ReadWordFile(files, LibraryNameFor(c.model));
        read = true;
        const CatalogueEntry &e = catalogue.places[slots[s]];
        // The position counts from 1. Testing Empty first keeps position 0 from becoming index -1.
        const auto block = e.Empty() ? std::nullopt : ParseLoadableBlock(library, e.position - 1);
        if (!block || block->nodes < 1) return fail(EnvironmentFault::LibraryFunctionMissing);
        env.Define({DefinitionValues(*block, OpCodeOfSlot(s)), block->name});
    }
    return made;
}

} // namespace config
