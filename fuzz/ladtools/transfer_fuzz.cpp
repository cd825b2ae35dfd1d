// libFuzzer entry: run with  build-fuzz/fuzz/fuzz_ladtools_transfer -max_total_time=60
#include <cstdio>
#include <cstdlib>

#include "walk_fuzz_body.h"

// An empty text from CheckTransfer is a pass; other text is printed and followed by an abort,
// which makes libFuzzer keep the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string error = ladtools::fuzz::CheckTransfer({data, size});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
