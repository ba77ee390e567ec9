/*
 * Loads the saved record once, at construction, and replaces anything but an object with an empty
 * one.
 */
#include "server/frame_rate.h"

#include "kit/saver.h"

namespace quibbly {

FrameRate::FrameRate(kit::Saver& saver) {
    auto loaded = saver.Load(kFileName);
    savedData = (loaded && loaded->is_object()) ? *loaded : nlohmann::json::object();
}

}  // namespace quibbly
