// Any bytes as a configuration file: read, then written again.
#include <cstddef>
#include <cstdint>

#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    config::ControllerConfig c;
    config::FunctionCatalogue cat;
    const auto read = config::ReadConfigurationBytes({data, size}, c, cat);
    if (read.found) (void)config::BuildConfigImage(c, {}, 0);
    return 0;
}
