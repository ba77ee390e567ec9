#pragma once
// `sharing`: the share link and texts, fixed when the module loads, and the system share
// sheet. The menu with one button per way of sharing is popup_share.
//
// The flag `_EASTER_EGG_MODE` (set by popup_share's hidden gesture; nothing in this game
// reads it) lives here as EASTER_EGG_MODE. Game thread only.
#include <string>

namespace engine {
class Engine;
}

namespace quibbly {

class Analytics;
class Globals;
class ShareSheet;

class Sharing {
public:
    Sharing(engine::Engine& engine, const Globals& globals, Analytics& analytics, ShareSheet& shareSheet);

    std::string url;      // the app constant sharing_url
    std::string title;    // "Play Quibbly with me!"
    std::string message;  // "Come play Quibbly with me!"
    std::string image;    // full path of the packaged "Icon-152.png"

    // Logs "Share via Google from " + source, then opens the share sheet for no particular
    // service with prefix + message, the link and the picture.
    void shareViaGoogle(const std::string& source, const std::string& prefix);

    bool EASTER_EGG_MODE = false;

private:
    Analytics& m_analytics;
    ShareSheet& m_shareSheet;
};

}  // namespace quibbly
