// libFuzzer's entry point for a target of fuzz/ (the `fuzz` preset links its driver).
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ew::fuzz::fuzzOne(data, size);
}
