// Writes the ladder files of the demo project: the program DEMO, its
// environment DEMO.EVN, the library DEMOLIB and its environment.  Files that
// exist are left as the user made them.
//
// The environments are those of the demo's controller: derived from its
// configuration DEMO.CFG and the installation's function definitions (DXPROM
// and the rest), laid into the demo directory by the tools that run before
// this one (mkdemo_cfgedit, mkdemo_ksim).
//
//   mkdemo_ladder DEMO_DIR
#include <iostream>
#include <stdexcept>
#include <string>

#include "config/config_file.h"
#include "config/environment.h"
#include "ladder/environment.h"
#include "ladder/network.h"
#include "ladder/program_file.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

using namespace ladder;

constexpr std::string_view kConfiguration = "DEMO.CFG";

// What stopped the environment, for the tool's message.
std::string FaultText(config::EnvironmentFault fault, int model) {
    using Fault = config::EnvironmentFault;
    const std::string list = config::RModelListName(model);
    switch (fault) {
    case Fault::None:
        break;
    case Fault::ListMissing:
        return list + " not found or not a function list";
    case Fault::StandardIncomplete:
        return std::string(config::kStandardFunctions) + " not found or incomplete";
    case Fault::ListIncomplete:
        return list + " incomplete";
    case Fault::ConfigurationFunction:
        return std::string(kConfiguration) + " selects a function it carries itself";
    case Fault::LibraryFunctionMissing:
        return std::string(config::LibraryNameFor(model)) + " lacks a selected function";
    }
    return "";
}

// The environment of the demo's configuration, as the configuration editor
// creates it.
EnvironmentFile DemoEnvironment(plat::FileSystem &files) {
    config::ControllerConfig c;
    config::FunctionCatalogue catalogue;
    if (!config::ReadConfiguration(files, kConfiguration, c, catalogue).found)
        throw std::runtime_error(std::string(kConfiguration) + " not found");
    const config::EnvironmentMade made = config::DeriveEnvironment(files, c, catalogue);
    if (made.fault != config::EnvironmentFault::None)
        throw std::runtime_error(FaultText(made.fault, c.model));
    return made.environment;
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
