#pragma once
// `frame_rate`: frame-rate measurement. Of its work only the load-time step is used by this
// game: it reads "fr.txt" (the last measured frame rate and when it was measured). Nothing
// reads the result and nothing writes the file.
#include <nlohmann/json.hpp>

namespace kit {
class Saver;
}

namespace quibbly {

class FrameRate {
public:
    static constexpr const char* kFileName = "fr.txt";
    explicit FrameRate(kit::Saver& saver);
    // The saved record, an empty object when missing or damaged.
    nlohmann::json savedData;
};

}  // namespace quibbly
