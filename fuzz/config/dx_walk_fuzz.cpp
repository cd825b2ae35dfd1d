// Any bytes as a DX library and as a configuration file: both walks of the
// loadable blocks, checked.  Run with
//   build-fuzz/fuzz/fuzz_dx_walks -max_total_time=60
#include <cstdio>
#include <cstdlib>

#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string error = config::fuzz::CheckLoadableWalks({data, size});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
