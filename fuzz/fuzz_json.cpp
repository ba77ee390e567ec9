// The one JSON parser every outside text goes through: no crash, no unbounded recursion,
// and what it accepts encodes and parses back to the same value.
#include <cstdlib>

#include "engine/json_util.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = quibbly::fuzz::text(data, size);
    auto j = engine::parseJson(in);
    if (j && !engine::nestingWithin(in)) std::abort();
    if (!j) return 0;
    if (engine::depthOf(*j) > engine::kMaxJsonDepth) std::abort();
    const std::string out = engine::toJson(*j);
    auto again = engine::parseJson(out);
    if (!again || engine::toJson(*again) != out) std::abort();
    return 0;
}
