#pragma once
// Profile pictures: a social id, or the full address of a picture (a celebrity's photo),
// turned into an on-screen picture that is downloaded once and then served from the
// documents directory as "fb" + hash of the URL + ".jpg".
//
// getFacebookPicAsDisplayObject never waits: it returns at once a group showing the picture
// from disk, or a grey placeholder while the download runs. A download goes through the
// engine's HTTP download (a temporary file renamed only when complete) into a staging name;
// only a file that decodes as a picture is then put under its final name, so a truncated
// body, an error page or any other non-picture never takes the picture's place. A picture
// that arrives after its screen removed the placeholder is not shown; the file stays and
// serves the next request.
//
// These are operations of the social module in the system's words (`fb_utils`); they live in
// their own class, reached as game.fb_pics. Everything runs on the game thread; completions
// arrive in the engine's network phase.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display.h"
#include "engine/types.h"

namespace engine {
class Engine;
}
namespace quibbly {

class FbPics {
public:
    static constexpr double kDefaultSize = 50;
    // The social network is asked for this many times the displayed size.
    static constexpr double kRequestScale = 1.5;
    static constexpr double kFrameCornerRadius = 3;
    static constexpr double kFrameStrokeWidth = 3;

    // graphBaseURL: scheme and host of the social network's graph endpoint, without a
    // trailing slash (configuration).
    FbPics(engine::Engine& engine, std::string graphBaseURL);
    // The same with the address asked at every use (the scheme follows the settings).
    FbPics(engine::Engine& engine, std::function<std::string()> graphBaseURL);

    // Remembers the picture URL of a social id for the rest of the run.
    void storePicURL(const std::string& id, const std::string& url);
    // The remembered URL of the id, else the graph address asking for 1.5 times the size.
    std::string getPicURL(const std::string& id, double width, double height) const;
    // A group centred on its own position showing the picture of a social id or URL; with a
    // frame colour, a rounded outline on top. Until the picture is on disk it shows the
    // portrait tile of displayName (see makePortraitTile).
    std::shared_ptr<engine::Group> getFacebookPicAsDisplayObject(const std::string& idOrUrl,
                                                                 std::optional<engine::Color> frameColor = std::nullopt,
                                                                 double width = kDefaultSize,
                                                                 double height = kDefaultSize,
                                                                 const std::string& displayName = "");

    // The stand-in for a picture that is not on disk (always, offline): a tile in a colour
    // taken from the name, a soft silhouette and the name's initials (none for a name
    // without letters). The same name always gives the same tile. Centred on (0, 0).
    std::shared_ptr<engine::Group> makePortraitTile(const std::string& displayName, double width, double height);
    // The initials of a name: the first letter of its first and of its last word, upper case
    // for ASCII letters ("Ada Lovelace" -> "AL", "Pelé" -> "P", "J. R. R. Tolkien" -> "JT").
    static std::string initialsOf(const std::string& name);
    // The tile colour of a name, from a fixed set of dark colours that white initials read on.
    static engine::Color tileColorFor(const std::string& name);

    // Scheme and host of the graph endpoint from the configuration ("facebookGraphServer",
    // HOST[:PORT] or a full address).
    static std::string graphBaseURLFromConfig(const nlohmann::json& config);
    std::string graphBaseURL() const { return m_graphBaseURL(); }

    // The cache file name (in the documents directory) of a picture URL.
    static std::string fileNameForURL(const std::string& url);
    // The text form of the URL's hash, the key of the bookkeeping below.
    static std::string keyForURL(const std::string& url);

    // Downloads still waiting for their picture, by key (tests and diagnostics).
    size_t pendingCount() const { return fbPicGroups.size(); }

    // The pictures on disk are a bounded cache, since servers choose the addresses (content,
    // friends, app requests): a download over maxOneBytes is not kept, and after each new
    // picture the oldest ones go until at most maxFiles files and maxBytes bytes are left.
    // Room for every packaged celebrity's photo and a few hundred friends.
    struct CacheLimits {
        size_t maxFiles = 500;
        uint64_t maxBytes = 256u * 1024u * 1024u;
        uint64_t maxOneBytes = 16u * 1024u * 1024u;
    };
    CacheLimits cacheLimits;

private:
    void fbPicListener(const std::string& url, const std::string& stagingPath, bool isError, int status);
    // Removes the oldest cached pictures but keep until the cache is within its limits.
    void trimCache(const std::string& keep);
    // The picture from the documents directory scaled so its larger side is width, or null.
    std::shared_ptr<engine::Image> loadScaled(const std::string& fileName, double width);

    engine::Engine& m_engine;
    std::function<std::string()> m_graphBaseURL;
    std::map<std::string, std::string> m_picURLs;  // social id -> picture URL
    // Download bookkeeping by key: the group waiting, its placeholder, the width asked for.
    // The groups and placeholders are held weakly: a screen that was left lets them go.
    std::map<std::string, std::weak_ptr<engine::Group>> fbPicGroups;
    std::map<std::string, std::weak_ptr<engine::DisplayObject>> fbTempPics;
    std::map<std::string, double> fbPicWidths;
    uint64_t m_downloadCounter = 0;
};

}  // namespace quibbly
