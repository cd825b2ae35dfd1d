// Writes the ladder files of the demo project: the program DEMO, its
// environment DEMO.EVN, the library DEMOLIB and its environment.  Files that
// exist are left as the user made them.
//
// The environments are those of the demo's controller: derived from its
// configuration DEMO.CFG and the standard function definitions DXPROM, both
// laid into the demo directory by the tools that run before this one
// (mkdemo_cfgedit, mkdemo_ksim).
//
//   mkdemo_ladder DEMO_DIR
#include <iostream>
#include <stdexcept>
#include <string>

#include "config/config_file.h"
#include "config/controller_config.h"
#include "config/model_table.h"
#include "ladder/environment.h"
#include "ladder/network.h"
#include "ladder/program_file.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

using namespace ladder;

constexpr std::string_view kConfiguration = "DEMO.CFG";
constexpr std::string_view kStandardFunctions = "DXPROM";
// The standard functions every controller holds, and two more when its
// extended functions are configured.
constexpr int kStandard = 18, kWithExtended = 20;

// The environment of the configuration: its model class and reference sizes,
// and the standard functions.  The demo's controller carries no loadable
// functions; a configuration that does is refused rather than described
// without them.
EnvironmentFile DemoEnvironment(plat::FileSystem &files) {
    config::ControllerConfig c;
    config::FunctionCatalogue catalogue;
    if (!config::ReadConfiguration(files, kConfiguration, c, catalogue).found)
        throw std::runtime_error(std::string(kConfiguration) + " not found");
    if (config::IsRModel(c.model))
        throw std::runtime_error("an R model's functions are not described by the demo");
    for (int slot = 0; slot < config::kDxSlots; ++slot)
        if (config::IsLoadableSlot(slot) && c.dxSlots[slot] != 0)
            throw std::runtime_error(std::string(kConfiguration) + " holds loadable functions");

    EnvironmentFile env;
    env.modelClass = c.model == config::kK12M || c.model == config::kK16AQ227 ? 0 : 1;
    env.ranges = {c.size0, c.size1, c.size3, c.size4};
    if (!files.Exists(kStandardFunctions))
        throw std::runtime_error(std::string(kStandardFunctions) + " not found");
    const std::vector<uint8_t> prom = files.ReadAll(kStandardFunctions);
    const DefinitionsRead standard =
        ParseDefinitions(std::string_view(reinterpret_cast<const char *>(prom.data()), prom.size()),
                         c.dxSlots[3] != 0 ? kWithExtended : kStandard);
    if (!standard.problems.empty())
        throw std::runtime_error(std::string(kStandardFunctions) + ": " + standard.problems.front());
    for (const FunctionDefinition &def : standard.definitions)
        env.functions[FunctionIndex(def.NodeCode())] = def;
    return env;
}

class DemoNetwork {
public:
    explicit DemoNetwork(const ReferenceRanges &ranges) : ranges_(ranges) {}
    DemoNetwork &Put(int r, int c, int type, std::string_view reference,
                     std::string_view mnemonic = "") {
        const auto value = reference.empty() ? 0 : *EncodeReference(ranges_, reference);
        return PutValue(r, c, type, value, mnemonic);
    }
    DemoNetwork &PutValue(int r, int c, int type, int value, std::string_view mnemonic = "") {
        buffer_.At(r, c) =
            Node{static_cast<uint8_t>(type), static_cast<int16_t>(value), MakeMnemonic(mnemonic)};
        buffer_.SetColumnMask(c, buffer_.ColumnMask(c) | RowBit(r));
        return *this;
    }
    DemoNetwork &Link(int r, int c) {
        buffer_.SetColumnMask(c, buffer_.ColumnMask(c) | LinkBit(r));
        return *this;
    }
    std::vector<Node> Records() const { return buffer_.Records(); }

private:
    const ReferenceRanges &ranges_;
    NetworkBuffer buffer_;
};

void WriteNetworks(plat::FileSystem &files, std::string_view name,
                   const std::vector<std::vector<Node>> &networks) {
    FileRecords file(files, name, plat::Create::IfMissing);
    int p = 1;
    for (const auto &net : networks)
        for (const Node &n : net)
            file.Write(p++, n);
    for (int i = 0; i < 8; ++i)
        file.Write(p++, kFillNode);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: mkdemo_ladder DEMO_DIR\n";
        return 2;
    }
    try {
        plat::FileSystem files(argv[1]);
        bool missing = false;
        for (const char *name : {"DEMO.EVN", "DEMOLIB.EVN", "DEMO", "DEMOLIB"})
            missing = missing || !files.Exists(name);
        if (!missing) return 0;
        const EnvironmentFile env = DemoEnvironment(files);
        const ReferenceRanges &r = env.ranges;
        for (const char *name : {"DEMO.EVN", "DEMOLIB.EVN"})
            if (!files.Exists(name)) WriteEnvironment(files, name, env);
        if (!files.Exists("DEMO")) {
            // Start and stop of a motor with its seal-in contact.
            const auto motor = DemoNetwork(r)
                                   .Put(1, 1, kContactOpen, "10001", "START")
                                   .Put(2, 1, kContactOpen, "00001", "MOTOR")
                                   .Link(1, 1)
                                   .Put(1, 2, kContactClosed, "10002", "STOP")
                                   .Put(1, 3, kCoil, "00001", "MOTOR")
                                   .Records();
            // The motor runs 5 s before the pump starts.
            const auto delay = DemoNetwork(r)
                                   .Put(1, 1, kContactOpen, "00001", "MOTOR")
                                   .PutValue(1, 2, kConstant, 50)
                                   .Put(2, 2, kTimer01s, "40001", "DELAY")
                                   .Put(1, 3, kCoil, "00002", "PUMP")
                                   .Records();
            // Counts the pump starts.
            const auto count = DemoNetwork(r)
                                   .Put(1, 1, kContactPositive, "00002", "PUMP")
                                   .PutValue(1, 2, kConstant, 1)
                                   .Put(2, 2, kRegister, "40002", "COUNT")
                                   .Put(3, 2, kAdd, "40002", "COUNT")
                                   .Records();
            WriteNetworks(files, "DEMO", {motor, delay, count});
        }
        if (!files.Exists("DEMOLIB")) {
            const auto latch = DemoNetwork(r)
                                   .Put(1, 1, kContactOpen, "10003", "ALARM")
                                   .Put(1, 2, kLatchedCoil, "00010", "ALMLT")
                                   .Records();
            WriteNetworks(files, "DEMOLIB", {latch});
        }
    } catch (const std::exception &e) {
        std::cerr << "mkdemo_ladder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
