// libFuzzer entry: run with  build-fuzz/fuzz/fuzz_vkt8_translate -max_total_time=60
#include <cstdio>
#include <cstdlib>

#include "fuzz_bodies.h"

// libFuzzer keeps an input when the run crashes, so an error text from CheckOnlineTranslation is
// printed and then turned into an abort.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string error = vkt8::fuzz::CheckOnlineTranslation({data, size});
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return 0;
}
