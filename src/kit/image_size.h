#pragma once
// The pixel size of a PNG or JPEG file, read from its header, for widgets that show a
// picture at its own size (the message dialog's image). Nothing for other or broken files.
#include <optional>
#include <string>
#include <utility>

namespace kit {

std::optional<std::pair<int, int>> imagePixelSize(const std::string& fullPath);

}  // namespace kit
