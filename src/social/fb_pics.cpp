/*
 * Shows profile pictures from a disk cache and fills that cache by download. A request becomes a
 * URL, and the URL's hash is the key that ties together the cached file, the waiting group, its
 * placeholder and the width asked for. On a miss the group gets a tile drawn from the name, and
 * fbPicListener later checks the downloaded file, moves it to its cache name, trims the cache and
 * swaps the picture in if the placeholder is still in its group. The listener works the key out
 * again from the URL, so both sides must derive it alike.
 */
#include "social/fb_pics.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "engine/image_header.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/string_extensions.h"

namespace quibbly {

namespace {

// Dark, muted colours: white initials on each of them have a contrast of at least 4.5:1.
constexpr engine::Color kTileColors[] = {
    {52 / 255.0, 92 / 255.0, 150 / 255.0, 1}, {40 / 255.0, 110 / 255.0, 60 / 255.0, 1},
    {150 / 255.0, 40 / 255.0, 90 / 255.0, 1}, {100 / 255.0, 50 / 255.0, 140 / 255.0, 1},
    {0 / 255.0, 100 / 255.0, 100 / 255.0, 1}, {170 / 255.0, 60 / 255.0, 20 / 255.0, 1},
    {70 / 255.0, 85 / 255.0, 100 / 255.0, 1}, {115 / 255.0, 80 / 255.0, 60 / 255.0, 1},
};

// The bytes of the first UTF-8 character of s from at.
std::string firstCharacter(const std::string& s, size_t at) {
    // Takes in the continuation bytes (10xxxxxx) after the first byte, so "é", stored as C3 A9,
    // comes back as two bytes and is never cut in half. Only a single byte from a to z is raised
    // to upper case. at must lie inside s.
    size_t end = at + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    std::string c = s.substr(at, end - at);
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
    return c;
}

// Bytes from 0x80 up count as letters, so a name beginning with an accented or non-Latin character
// still gets an initial.
bool startsWord(unsigned char c) { return std::isalpha(c) || c >= 0x80; }

}  // namespace

// Collects the byte offset of each word that begins with a letter, then takes the first and the
// last of them. Dots and hyphens split words like spaces: "Jean-Luc Picard" gives offsets 0, 5 and
// 9, hence "JP".
std::string FbPics::initialsOf(const std::string& name) {
    std::vector<size_t> starts;
    bool inWord = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool space = c == ' ' || c == '\t' || c == '.' || c == '-';
        if (space) {
            inWord = false;
        } else if (!inWord && (c & 0xC0) != 0x80) {
            // Set before the letter test, so a word that begins with a digit or a sign gives no
            // initial at all: in "(Bob)" the bracket opens the word and the B no longer starts
            // one.
            inWord = true;
            if (startsWord(c)) starts.push_back(i);
        }
    }
    if (starts.empty()) return "";
    std::string out = firstCharacter(name, starts.front());
    // A trailing "Jr." or a roman numeral is no surname.
    size_t last = starts.size() - 1;
    // "Ada Lovelace Jr." has three starts; last steps from 2 to 1 and the result is "AL". The loop
    // stops at 0, so "Bob Jr" gives just "B".
    while (last > 0) {
        // Without a space or dot after the word, find_first_of gives npos; the count is then far
        // past the end, and substr cuts it to the rest of the name.
        const std::string word = name.substr(starts[last], name.find_first_of(" .", starts[last]) - starts[last]);
        if (word == "Jr" || word == "Sr" || word == "II" || word == "III") {
            --last;
            continue;
        }
        break;
    }
    if (last > 0) out += firstCharacter(name, starts[last]);
    return out;
}

engine::Color FbPics::tileColorFor(const std::string& name) {
    // FNV-1a: stable across runs and platforms, unlike std::hash.
    uint32_t h = 2166136261u;
    // The product wraps at 32 bits, which is well defined for unsigned values. An empty name keeps
    // the start value, which is 5 modulo the 8 colours. Adding or reordering colours changes the
    // tile of existing names.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return kTileColors[h % std::size(kTileColors)];
}

// Parts are added back to front: tile, shoulders, head, initials. All sizes follow the shorter
// side s, so the figure keeps its proportions on a tile that is not square.
std::shared_ptr<engine::Group> FbPics::makePortraitTile(const std::string& displayName, double width, double height) {
    auto& display = m_engine.display();
    auto tile = display.newGroup(nullptr);
    tile->name = "fb pic placeholder";
    const engine::Color base = tileColorFor(displayName);
    auto bg = display.newRect(tile.get(), 0, 0, width, height);
    bg->setFillColor(base);
    bg->name = "portrait tile";
    // The silhouette: head and shoulders barely lighter than the tile, so the initials
    // over it stay the thing one reads.
    const double s = std::min(width, height);
    const engine::Color soft = kit::shade(base, 1.1);
    // For a 50 by 50 tile this is 39 by 16, centred at y 17, so its lower edge meets the tile's
    // edge at 25.
    auto shoulders = display.newRoundedRect(tile.get(), 0, height / 2 - s * 0.16, s * 0.78, s * 0.32, s * 0.15);
    shoulders->setFillColor(soft);
    // The corner radius is half the side, which makes the head a circle: 22 across with radius 11
    // for s = 50. The initials share its centre.
    auto head = display.newRoundedRect(tile.get(), 0, -s * 0.07, s * 0.44, s * 0.44, s * 0.22);
    head->setFillColor(soft);
    const std::string initials = initialsOf(displayName);
    if (!initials.empty()) {
        const double size = s * 0.3;
        auto text =
            display.newText(tile.get(), initials, 0, -s * 0.07, std::string(), size, 0, engine::TextAlign::center);
        text->setFillColor(kit::Colors::white);
        text->name = "portrait initials";
    }
    return tile;
}

// Trailing slashes go because getPicURL adds its own before the id. The address is then fixed for
// the life of the object.
FbPics::FbPics(engine::Engine& engine, std::string graphBaseURL) : m_engine(engine) {
    while (!graphBaseURL.empty() && graphBaseURL.back() == '/') graphBaseURL.pop_back();
    m_graphBaseURL = [base = std::move(graphBaseURL)] { return base; };
}

// The function must not be empty: getPicURL and graphBaseURL call it without a check.
FbPics::FbPics(engine::Engine& engine, std::function<std::string()> graphBaseURL)
    : m_engine(engine), m_graphBaseURL(std::move(graphBaseURL)) {}

std::string FbPics::graphBaseURLFromConfig(const nlohmann::json& config) {
    std::string host = engine::getString(config, "facebookGraphServer", "graph.facebook.com");
    if (host.empty()) host = "graph.facebook.com";
    if (host.find("://") != std::string::npos) return host;
    return "https://" + host;
}

void FbPics::storePicURL(const std::string& id, const std::string& url) { m_picURLs[id] = url; }

// A remembered URL is returned whatever size is asked for. Otherwise a size of 50 asks for 75, and
// as the size is part of the URL it is part of the key too: one friend shown at two sizes is two
// cached files.
std::string FbPics::getPicURL(const std::string& id, double width, double height) const {
    auto it = m_picURLs.find(id);
    if (it != m_picURLs.end()) return it->second;
    return m_graphBaseURL() + "/" + id + "/picture?type=square&width=" + engine::formatNumber(width * kRequestScale) +
           "&height=" + engine::formatNumber(height * kRequestScale);
}

std::string FbPics::keyForURL(const std::string& url) { return kit::StringExtensions::getQuarnHash(url); }

// The same name is put together again in getFacebookPicAsDisplayObject and fbPicListener, and
// trimCache recognises cached pictures by its shape, so a change here has to be made there as
// well.
std::string FbPics::fileNameForURL(const std::string& url) { return "fb" + keyForURL(url) + ".jpg"; }

std::shared_ptr<engine::Image> FbPics::loadScaled(const std::string& fileName, double width) {
    const std::string path = m_engine.files().pathForFile(fileName, engine::BaseDir::documents);
    if (!m_engine.files().exists(path)) return nullptr;
    if (!m_engine.backend().imageProbe().canDecode(path)) return nullptr;
    // Uniformly scaled so that the larger side equals the width.
    double w = width, h = width;
    // With a width of 50, a 200 by 100 picture becomes 50 by 25 and a 100 by 200 one 25 by 50. If
    // the header can't be read, the picture is drawn as a square of that width.
    if (auto size = engine::readImageHeaderOfFile(path)) {
        if (size->width >= size->height) {
            h = width * size->height / size->width;
        } else {
            w = width * size->width / size->height;
        }
    }
    auto image = m_engine.display().newImage(nullptr, fileName, w, h, engine::BaseDir::documents);
    if (!image->loaded()) return nullptr;
    return image;
}

std::shared_ptr<engine::Group> FbPics::getFacebookPicAsDisplayObject(const std::string& idOrUrl,
                                                                     std::optional<engine::Color> frameColor,
                                                                     double width, double height,
                                                                     const std::string& displayName) {
    auto& display = m_engine.display();
    auto group = display.newGroup(nullptr);
    group->name = "fb pic";

    // A plain text search, not a pattern.
    const bool isURL = idOrUrl.find("http://") != std::string::npos || idOrUrl.find("https://") != std::string::npos;
    // The key comes from the final URL, not from the id, so storing another URL for an id leads to
    // a new file rather than to the old picture.
    const std::string url = isURL ? idOrUrl : getPicURL(idOrUrl, width, height);
    const std::string key = keyForURL(url);
    const std::string fileName = "fb" + key + ".jpg";

    if (auto image = loadScaled(fileName, width)) {
        group->insert(image);
        image->x = 0;
        image->y = 0;
    } else {
        auto placeholder = makePortraitTile(displayName, width, height);
        group->insert(placeholder);
        // One entry per key: a later request for the same URL takes it over, and the arriving
        // picture goes to that later group.
        fbPicGroups[key] = group;
        fbTempPics[key] = placeholder;

        // The counter gives each download its own staging file, even for the same URL. The
        // ".download" ending keeps it out of trimCache, which looks for names ending in ".jpg".
        const std::string staging = m_engine.files().pathForFile(
            "fb" + key + ".jpg." + std::to_string(++m_downloadCounter) + ".download", engine::BaseDir::documents);
        m_engine.http().download(url, staging, [this, url, staging](const engine::HttpResponse& r) {
            fbPicListener(url, staging, r.isError, r.status);
        });
    }

    // Added last so that it lies over the picture or the placeholder, and without a fill so that
    // they show through. It has the size asked for, even where the scaled picture is narrower or
    // lower.
    if (frameColor) {
        auto frame = display.newRoundedRect(group.get(), 0, 0, width, height, kFrameCornerRadius);
        frame->setFillColor(kit::Colors::none);
        frame->strokeWidth = kFrameStrokeWidth;
        frame->setStrokeColor(*frameColor);
        frame->name = "fb pic frame";
    }
    // Setting this after the download was started is early enough, because completions arrive
    // later, in the network phase.
    fbPicWidths[key] = width;
    return group;
}

void FbPics::trimCache(const std::string& keep) {
    namespace fs = std::filesystem;
    struct Cached {
        fs::file_time_type time;
        std::string name;
        uint64_t bytes;
    };
    std::vector<Cached> cached;
    uint64_t total = 0;
    std::error_code ec;
    // The error_code forms keep an unreadable directory from throwing; the scan just ends and
    // trimming goes on with what was found.
    for (fs::directory_iterator it(m_engine.files().documentsDir(), ec), end; !ec && it != end; it.increment(ec)) {
        // The length test wants at least one character between "fb" and ".jpg", which take 6
        // together.
        const std::string name = it->path().filename().string();
        // "fb" + hash + ".jpg" only: neither "fb.txt" nor a download under way.
        if (name.size() <= 6 || name.rfind("fb", 0) != 0 || name.compare(name.size() - 4, 4, ".jpg") != 0) continue;
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        const uint64_t bytes = it->file_size(e);
        const auto time = it->last_write_time(e);
        if (e) continue;
        cached.push_back({time, name, bytes});
        total += bytes;
    }
    if (cached.size() <= cacheLimits.maxFiles && total <= cacheLimits.maxBytes) return;
    // Oldest means written longest ago, not shown longest ago. Equal times are ordered by name, so
    // the choice does not depend on the directory order.
    std::sort(cached.begin(), cached.end(),
              [](const Cached& a, const Cached& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    size_t count = cached.size();
    for (const auto& c : cached) {
        if (count <= cacheLimits.maxFiles && total <= cacheLimits.maxBytes) break;
        // The kept file still counts towards both limits; other files have to make room for it.
        if (c.name == keep) continue;
        std::error_code e;
        // The totals fall only when a file is really gone. If one can't be removed, the loop goes
        // on to the next oldest.
        if (fs::remove(m_engine.files().pathForFile(c.name, engine::BaseDir::documents), e)) {
            --count;
            total -= c.bytes;
        }
    }
}

// Each check that fails deletes the staging file and returns, which leaves the placeholder on
// screen. The size is checked before the decoder sees the file, and the final name is given only
// after both.
void FbPics::fbPicListener(const std::string& url, const std::string& stagingPath, bool isError, int status) {
    std::error_code ec;
    if (isError || status < 200 || status >= 300 || url.empty()) {
        m_engine.print("fb_pics: picture download failed for " + url);
        std::filesystem::remove(stagingPath, ec);
        return;
    }
    const std::string key = keyForURL(url);
    const std::string fileName = "fb" + key + ".jpg";
    const std::string finalPath = m_engine.files().pathForFile(fileName, engine::BaseDir::documents);

    // On an error file_size returns a huge number, so ec is tested first; a missing file then
    // falls to the exists check below.
    const auto size = std::filesystem::file_size(stagingPath, ec);
    if (!ec && size > cacheLimits.maxOneBytes) {
        m_engine.print("fb_pics: downloaded picture over " + std::to_string(cacheLimits.maxOneBytes) +
                       " bytes, not kept: " + url);
        std::filesystem::remove(stagingPath, ec);
        return;
    }
    // Only a picture is kept under the final name, also when no screen waits for it any more.
    if (!m_engine.files().exists(stagingPath) || !m_engine.backend().imageProbe().canDecode(stagingPath)) {
        m_engine.print("fb_pics: downloaded file is not a picture: " + url);
        std::filesystem::remove(stagingPath, ec);
        return;
    }
    // Both names are in the documents directory, and rename replaces a file already there, so
    // loadScaled finds either the old picture or the complete new one.
    std::filesystem::rename(stagingPath, finalPath, ec);
    if (ec) {
        m_engine.print("fb_pics: could not keep the picture " + fileName + ": " + ec.message());
        std::filesystem::remove(stagingPath, ec);
        return;
    }
    // Runs before the picture is loaded below, so the new file is passed as the one to keep.
    trimCache(fileName);

    // No entry means that no group waits, for instance when an earlier download of the same URL
    // has already served it. The file stays cached.
    auto groupIt = fbPicGroups.find(key);
    auto tempIt = fbTempPics.find(key);
    if (groupIt == fbPicGroups.end() || tempIt == fbTempPics.end()) return;
    // Locking holds both objects until the end of this function, so the placeholder can be taken
    // out of the group without vanishing midway. The entries are erased whether or not the picture
    // can be shown.
    auto group = groupIt->second.lock();
    auto placeholder = tempIt->second.lock();
    fbPicGroups.erase(groupIt);
    fbTempPics.erase(tempIt);

    double width = kDefaultSize;
    if (auto w = fbPicWidths.find(key); w != fbPicWidths.end()) width = w->second;

    // The screen was left meanwhile: the picture is not shown; the file serves the next request.
    const bool onScreen = group && placeholder && !placeholder->isRemoved() && !group->isRemoved() &&
                          placeholder->parent() == group.get();
    if (!onScreen) return;
    // Loaded before the placeholder is removed, so a picture that fails to load leaves the tile in
    // place.
    auto image = loadScaled(fileName, width);
    if (!image) return;
    // Read before removeSelf, after which the placeholder has no position in the group. In a
    // framed group the placeholder comes first and the frame second, so the picture goes in at the
    // front of the order and the frame stays over it.
    const int at = group->indexOf(placeholder.get());
    placeholder->removeSelf();
    // In the placeholder's place: behind the frame.
    group->insert(static_cast<size_t>(at < 0 ? 0 : at), image);
    image->x = 0;
    image->y = 0;
}

}  // namespace quibbly
