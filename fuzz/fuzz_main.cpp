// The libFuzzer entry of one target; the build compiles this file once per
// target with BS_FUZZ_FUNCTION naming the function of fuzz_targets.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::BS_FUZZ_FUNCTION(fuzz::Input(data, size));
  return 0;
}
