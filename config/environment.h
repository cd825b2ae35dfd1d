// The environment file a configuration calls for: the controller's model
// class and reference sizes, and the definitions of the DX functions it holds.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "config/controller_config.h"
#include "config/dx.h"
#include "ladder/environment.h"

namespace plat {
class FileSystem;
}

namespace config {

// The list of the standard functions every controller holds.
inline constexpr std::string_view kStandardFunctions = "DXPROM";

// One definition line of DXPROM or an R model's list file: 2n + 5 numbers
// 0..255 with n from 1 to 3.  nullopt for anything else.
std::optional<std::vector<int>> ParseDefinitionLine(std::string_view line);

// Why an environment could not be made; each names the file at fault.
enum class EnvironmentFault {
    None,
    ListMissing,            // the R model's list file is missing or its first line is no count
    StandardIncomplete,     // DXPROM is missing or holds too few sound definitions
    ListIncomplete,         // the R model's list file holds fewer sound definitions than it counts
    ConfigurationFunction,  // a slot holds a function carried only by the configuration
    LibraryFunctionMissing, // a slot's function is not a sound block of the DX library
};

struct EnvironmentMade {
    ladder::EnvironmentFile environment; // complete only when fault is None
    EnvironmentFault fault = EnvironmentFault::None;
};

// The environment of configuration `c` with its function catalogue:
// - model class 0 for the K12M and the K16AQ227, 1 for every other model;
//   the coil, input, input register and holding register sizes of `c`;
// - an R model: the first 18 definitions of DXPROM, then the definitions its
//   list file (DXR20, DXR10, DXR05) counts on its first line;
// - any other model: the first 18 definitions of DXPROM (20 when the
//   extended functions are configured), then for each loadable slot in use
//   its library function's definition with the slot's op code, read from the
//   DX library of the model's family.
// A later definition with the same function index replaces an earlier one.
// The files are read by their fixed names, and only as far as needed; the
// first fault found ends the work.  File failures raise plat::IoError.
EnvironmentMade DeriveEnvironment(plat::FileSystem &files, const ControllerConfig &c,
                                  const FunctionCatalogue &catalogue);

} // namespace config
