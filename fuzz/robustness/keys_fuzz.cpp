// libFuzzer entry for one program, chosen when built (KELDRIN_FUZZ_PROGRAM):
//   build-fuzz/fuzz/fuzz_cfgedit_keys -max_total_time=60
#include <cstdio>
#include <cstdlib>

#include "key_fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string error =
        robustness::RunKeyScript(robustness::Program::KELDRIN_FUZZ_PROGRAM, {data, size});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
