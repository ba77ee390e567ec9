/*
 * Builds the link, texts and icon path once, as public fields that the share menu reads directly;
 * shareViaGoogle() sends the same fields itself.
 */
#include "services/sharing.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "platform/analytics.h"
#include "platform/share_sheet.h"

namespace quibbly {

Sharing::Sharing(engine::Engine& engine, const Globals& globals, Analytics& analytics, ShareSheet& shareSheet)
    : url(globals.sharing_url),
      title(std::string("Play ") + APP_NAME + " with me!"),
      message(std::string("Come play ") + APP_NAME + " with me!"),
      image(engine.files().pathForFile("Icon-152.png", engine::BaseDir::resources)),
      m_analytics(analytics),
      m_shareSheet(shareSheet) {}

void Sharing::shareViaGoogle(const std::string& source, const std::string& prefix) {
    m_analytics.logEvent("Share via Google from " + source);
    // Nothing separates prefix and message, so the prefix must bring its own trailing space.
    m_shareSheet.show(ShareRequest{"", prefix + message, url, image});
}

}  // namespace quibbly
