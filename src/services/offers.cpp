/*
 * Turns the server's offer list into checked offers, a bounded picture cache on disk and a
 * weighted draw list, then shows drawn offers. init rebuilds all of it and must run before showAd
 * can find anything. Downloads finish later and mark their offer as fetched only if no newer init
 * has run. showAd draws a name and leaves the display to present, which looks the offer up again
 * by that name.
 */
#include "services/offers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/popups.h"
#include "kit/screen.h"
#include "server/ltv.h"
#include "server/settings.h"

namespace quibbly {

namespace {

// A text field that counts: a non-empty text. Anything else is absent.
std::optional<std::string> textField(const nlohmann::json& offer, const char* key) {
    auto it = offer.find(key);
    if (it == offer.end() || !it->is_string()) return std::nullopt;
    std::string s = it->get<std::string>();
    if (s.empty()) return std::nullopt;
    return s;
}

bool is2xx(int status) { return status >= 200 && status < 300; }

constexpr const char* kPicturePrefix = "offer_";
constexpr const char* kPictureSuffix = ".img";
constexpr const char* kDownloadSuffix = ".download";

// Size of a regular file, 0 for anything else.
uint64_t regularFileSize(const std::filesystem::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link counts as 0 bytes, whatever it
    // points to.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec))) return 0;
    const auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<uint64_t>(n);
}

}  // namespace

Offers::Offers(engine::Engine& engine, Settings& settings, Ltv& ltv, kit::Popups& popups, const kit::Screen& screen)
    : m_engine(engine), m_settings(settings), m_ltv(ltv), m_popups(popups), m_screen(screen) {}

std::string Offers::imageFileNameFor(const std::string& imageURL) {
    return std::string(kPicturePrefix) + engine::md5Hex(imageURL) + kPictureSuffix;
}

bool Offers::isPictureFileName(const std::string& name) {
    const size_t prefix = std::strlen(kPicturePrefix), suffix = std::strlen(kPictureSuffix);
    // The exact length, 6 + 32 + 4 = 42 characters, is tested first, which keeps the later offsets
    // in range. Only lower-case hex digits pass, so imageFileNameFor depends on md5Hex writing
    // them that way.
    if (name.size() != prefix + 32 + suffix || name.compare(0, prefix, kPicturePrefix) != 0 ||
        name.compare(prefix + 32, suffix, kPictureSuffix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix),
                       name.begin() + static_cast<std::ptrdiff_t>(prefix + 32),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int Offers::typeFor(const Offer& offer) {
    // The order decides: an offer with a picture is an image offer even if it also has both texts,
    // and a text without a button text falls through to the web type.
    if (offer.imageURL) return TYPE_NATIVE_IMAGE;
    if (offer.text && offer.buttonText) return TYPE_NATIVE_DIALOG;
    return TYPE_WEB;
}

int64_t Offers::entriesFor(const nlohmann::json& priority) {
    if (priority.is_number_integer()) {
        // Unsigned values are compared before any conversion, because one above the int64_t range
        // would not survive the cast. So 250 gives 100, and -3 takes the signed path below and
        // gives 0.
        if (priority.is_number_unsigned()) {
            return priority.get<uint64_t>() > static_cast<uint64_t>(kMaxEntriesPerOffer)
                       ? kMaxEntriesPerOffer
                       : static_cast<int64_t>(priority.get<uint64_t>());
        }
        const int64_t p = priority.get<int64_t>();
        return p <= 0 ? 0 : std::min(p, kMaxEntriesPerOffer);
    }
    if (priority.is_number_float()) {
        // 3.0 is a whole number; 2.5 is not.
        const double d = priority.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d <= 0) return 0;
        // The cap is tested before the cast, since converting a double too large for int64_t is
        // undefined: 1e30 gives 100, 3.0 gives 3.
        return d >= static_cast<double>(kMaxEntriesPerOffer) ? kMaxEntriesPerOffer : static_cast<int64_t>(d);
    }
    return 0;
}

void Offers::init() {
    // Downloads started by an earlier init carry the old number and will leave the new offers
    // alone.
    ++m_generation;
    offers.clear();
    order.clear();
    drawList.clear();
    currentOffer.clear();

    auto it = m_settings.t.find("offers");
    if (it == m_settings.t.end() || !it->is_array()) {
        m_engine.print("offers: the offers setting is not a list; no offers");
        return;
    }
    // 1. The usable offers, by name; a later one of the same name replaces an earlier one.
    size_t index = 0;
    for (const auto& element : *it) {
        ++index;
        if (!element.is_object()) {
            m_engine.print("offers: entry " + std::to_string(index) + " is not an object; skipped");
            continue;
        }
        Offer offer;
        auto url = textField(element, "url");
        if (!url) continue;  // an offer without a url is ignored
        auto nameIt = element.find("name");
        if (nameIt == element.end() || !nameIt->is_string()) {
            m_engine.print("offers: entry " + std::to_string(index) + " has no name; skipped");
            continue;
        }
        offer.name = nameIt->get<std::string>();
        offer.url = *url;
        offer.imageURL = textField(element, "imageURL");
        offer.text = textField(element, "text");
        offer.buttonText = textField(element, "buttonText");
        if (offer.imageURL) offer.imageFile = imageFileNameFor(*offer.imageURL);
        offer.type = typeFor(offer);
        auto priority = element.find("priority");
        offer.priority = priority == element.end() ? 0 : entriesFor(*priority);

        // Must come before the assignment, which creates the key. A repeated name keeps its first
        // place but takes the later data: A, B, A gives the order A, B with the second A's fields.
        if (offers.find(offer.name) == offers.end()) order.push_back(offer.name);
        offers[offer.name] = std::move(offer);
    }
    // 2. Pictures, within the cache's bounds.
    prunePictures();
    // Counts distinct files, so offers with the same picture address share one of the 16 places.
    // An offer without a place stays in the draw list, but showAd returns false when it is drawn.
    std::set<std::string> pictures;
    for (const auto& name : order) {
        Offer& offer = offers[name];
        if (!offer.imageURL) continue;
        if (pictures.count(offer.imageFile) == 0 && pictures.size() >= kMaxPictures) {
            m_engine.print("offers: no room for the picture of '" + offer.name + "' (at most " +
                           std::to_string(kMaxPictures) + " pictures)");
            continue;
        }
        pictures.insert(offer.imageFile);
        fetchPicture(offer);
    }
    // 3. The draw list.
    for (const auto& name : order) {
        const Offer& offer = offers[name];
        // Priorities 3 and 1 make four entries, three of them for the first offer; priority 0 adds
        // none, so that offer is kept but never drawn.
        drawList.insert(drawList.end(), static_cast<size_t>(offer.priority), name);
    }
}

void Offers::fetchPicture(Offer& offer) {
    auto& files = m_engine.files();
    auto& probe = m_engine.backend().imageProbe();
    const std::string path = files.pathForFile(offer.imageFile, engine::BaseDir::documents);
    // A cached file that decodes is used without a download; a damaged one is fetched again.
    if (probe.canDecode(path)) {
        offer.imageFetched = true;
        return;
    }
    // Downloaded beside the destination and put in place only when it is a picture that
    // fits in the cache.
    const std::string temp = path + kDownloadSuffix;
    // The callback gets copies, not the Offer reference: a later init clears the map, and the
    // reference would dangle.
    const uint64_t generation = m_generation;
    const std::string name = offer.name, url = *offer.imageURL, file = offer.imageFile;
    // Not bound: a download that outlives the module still removes its temporary file.
    m_engine.http().download(
        url, temp,
        [this, owner = m_lifetime.owner(), generation, name, url, file, path,
         temp](const engine::HttpResponse& response) {
            // Tested before any member is used, since `this` is no longer valid once the module is
            // gone; the captured temp path still is.
            if (!owner.alive()) {
                std::remove(temp.c_str());
                return;
            }
            auto& probe = m_engine.backend().imageProbe();
            const uint64_t size = regularFileSize(temp);
            bool ok = !response.isError && is2xx(response.status);
            // An old file at the destination will be replaced, so its size is taken off the total;
            // the temporary file is not in the total, as its name fails isPictureFileName. With 7
            // MB cached, 1 MB of it the old copy, a new 2 MB picture makes 7 - 1 + 2 = 8 MB, which
            // just fits.
            if (ok &&
                (size > kMaxOnePictureBytes || pictureBytes() - regularFileSize(path) + size > kMaxPictureBytes)) {
                m_engine.print("offers: the picture of '" + name + "' does not fit in the cache (" +
                               std::to_string(size) + " bytes)");
                std::remove(temp.c_str());
                return;
            }
            // Decoding is tried before the rename, so a file that is no picture never reaches the
            // final name.
            if (ok) ok = probe.canDecode(temp) && std::rename(temp.c_str(), path.c_str()) == 0;
            if (!ok) {
                std::remove(temp.c_str());
                m_engine.print("offers: could not download the picture of '" + name + "' from " + url);
                return;
            }
            // The finished picture stays on disk even when the offer list has changed; only the
            // flag is withheld.
            if (generation != m_generation) return;
            auto it = offers.find(name);
            if (it != offers.end() && it->second.imageFile == file) it->second.imageFetched = true;
        });
}

void Offers::prunePictures() {
    std::set<std::string> used;
    for (const auto& [name, offer] : offers)
        if (offer.imageURL) used.insert(offer.imageFile);
    std::error_code ec;
    // Paths are collected first and removed after the walk, because deleting entries during a
    // directory iteration may or may not show in it.
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(m_engine.files().documentsDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string file = it->path().filename().string();
        const bool download =
            file.size() > std::strlen(kDownloadSuffix) &&
            file.compare(file.size() - std::strlen(kDownloadSuffix), std::string::npos, kDownloadSuffix) == 0;
        // Without the suffix, an unfinished download is judged by the picture it belongs to.
        if (download) file.resize(file.size() - std::strlen(kDownloadSuffix));
        if (!isPictureFileName(file)) continue;
        // An unfinished download is only removed when nothing is fetching it.
        if (used.count(file) == 0) stale.push_back(it->path());
    }
    for (const auto& p : stale) std::filesystem::remove(p, ec);
}

uint64_t Offers::pictureBytes() const {
    uint64_t total = 0;
    std::error_code ec;
    // The directory is read again on each call, so the total reflects what is on disk; if the walk
    // fails, the sum so far is returned.
    for (std::filesystem::directory_iterator it(m_engine.files().documentsDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isPictureFileName(it->path().filename().string())) total += regularFileSize(it->path());
    }
    return total;
}

bool Offers::showAd() {
    if (drawList.empty()) return false;
    // range gives a position from 1 to the list's size, hence the - 1. currentOffer changes even
    // when the picture is missing and false is returned; no second offer is drawn in that case.
    currentOffer = drawList[static_cast<size_t>(m_engine.random().range(1, static_cast<int64_t>(drawList.size())) - 1)];
    const Offer& offer = offers[currentOffer];
    if (offer.type == TYPE_NATIVE_IMAGE && !offer.imageFetched) {
        m_engine.print("offers: the picture of '" + offer.name + "' is not fetched yet");
        return false;
    }
    // Only the name goes into the timer, since init may rebuild the map before it fires.
    const std::string name = currentOffer;
    m_engine.timers().after(
        kShowDelayMs, [this, name] { present(name); }, m_lifetime.owner());
    return true;
}

void Offers::present(const std::string& name) {
    auto it = offers.find(name);
    if (it == offers.end()) return;  // init ran again and dropped it
    const Offer offer = it->second;
    engine::Engine* eng = &m_engine;
    Ltv* ltv = &m_ltv;
    // Holds the engine and Ltv pointers and a copy of the address rather than `this`, so a click
    // in an open dialog does not need the Offers object or the map entry. The engine and Ltv must
    // outlive the dialog.
    auto click = [eng, ltv, url = offer.url] {
        ltv->recordAdClick();
        eng->native().openURL(url);
    };

    if (offer.type == TYPE_NATIVE_DIALOG) {
        m_engine.native().showAlert(
            *offer.text, "", {*offer.buttonText, "Cancel"},
            [click](int index) {
                if (index == 1) click();
            },
            2, 1);
        return;
    }

    kit::MessageDialogOptions o;
    o.dimAlpha = 0.5;
    // The dialog's own text colours are white, drawn on the skin's white box; the offers
    // take the game's dark text and blue buttons so they can be read.
    o.titleColor = kit::Colors::darkgray;
    o.textColor = kit::Colors::darkgray;
    o.okTextColor = kit::Colors::quibbly_blue;
    o.cancelTextColor = kit::Colors::gray;
    if (offer.type == TYPE_NATIVE_IMAGE) {
        // Either text may be absent in an image offer, so both fall back to an empty string.
        o.title = offer.buttonText.value_or("");
        o.text = offer.text.value_or("");
        o.textWidth = m_screen.screenWidth - 50;
        o.image = offer.imageFile;
        o.directory = engine::BaseDir::documents;
        o.cancelText = "Cancel";
        o.okCallBackFn = click;
        o.imageCallBackFn = click;
    } else {
        // The page is shown inside the popup itself, so no click callback is set and the button
        // only closes it.
        o.url = offer.url;
        o.okText = "Close";
    }
    m_popups.newDialog(std::move(o));
}

}  // namespace quibbly
