#pragma once
// Drawn profile pictures for the sandbox network: a head and shoulders on a coloured ground,
// the colours chosen from the account id, encoded as PNG at the asked size.
#include <cstdint>
#include <string>

namespace backend {

constexpr int kMinAvatarSize = 8;
constexpr int kMaxAvatarSize = 1024;

// A square PNG of side `size` (clamped to kMinAvatarSize..kMaxAvatarSize).
std::string drawAvatarPng(int64_t accountId, int size);

}  // namespace backend
