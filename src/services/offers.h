#pragma once
// `offers`: the game's own house ads, a list of offers in the settings (`offers`). init
// keeps the usable offers by name, fetches their pictures into the documents directory and
// builds the draw list, in which each offer's name stands as often as its priority; showAd
// draws one and shows it 1 ms later as a native alert, a message popup with its picture, or
// a message popup with the page in a web view.
//
// The offers come from the server, so every field is checked: an offer that is not an
// object or has no usable url or name is skipped; a priority that is not a whole number
// gives no entries, a negative one none, and one offer adds at most kMaxEntriesPerOffer
// entries. The server chooses the picture addresses, so nothing of an address becomes a
// file name: a picture is kept as "offer_" and the MD5 of its address, with ".img" (the
// game's save files, the profile pictures and the analytics log live in the same
// directory). The pictures are a bounded cache: at most kMaxPictures files and
// kMaxPictureBytes bytes, none over kMaxOnePictureBytes; pictures no offer uses any more are
// removed at init.
//
// Runs on the game thread. Picture downloads complete later; a completion for an offer
// that init has since replaced or dropped changes nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
}
namespace kit {
class Popups;
class Screen;
}  // namespace kit

namespace quibbly {

class Ltv;
class Settings;

struct Offer {
    std::string name;
    std::string url;
    std::optional<std::string> imageURL;
    std::optional<std::string> text;
    std::optional<std::string> buttonText;
    int64_t priority = 0;  // entries in the draw list, after the checks and the cap
    int type = 0;
    bool imageFetched = false;
    std::string imageFile;  // plain file name in the documents directory (image offers)
};

class Offers {
public:
    static constexpr int TYPE_NATIVE_IMAGE = 1;
    static constexpr int TYPE_NATIVE_DIALOG = 2;
    static constexpr int TYPE_WEB = 3;
    // The most entries one offer may add to the draw list: a server's priority of millions
    // would otherwise fill memory, and no sensible mix of offers needs more.
    static constexpr int64_t kMaxEntriesPerOffer = 100;
    static constexpr int64_t kShowDelayMs = 1;
    static constexpr size_t kMaxPictures = 16;
    static constexpr uint64_t kMaxPictureBytes = 8u * 1024u * 1024u;
    static constexpr uint64_t kMaxOnePictureBytes = 2u * 1024u * 1024u;

    Offers(engine::Engine& engine, Settings& settings, Ltv& ltv, kit::Popups& popups, const kit::Screen& screen);
    Offers(const Offers&) = delete;
    Offers& operator=(const Offers&) = delete;

    // Reads the `offers` setting, fetches missing pictures, builds the draw list.
    void init();
    // True when an offer is about to be shown.
    bool showAd();

    // Kept offers by name, and the order in which their names first appeared.
    std::map<std::string, Offer> offers;
    std::vector<std::string> order;
    std::vector<std::string> drawList;
    // The name of the offer drawn last (empty before the first draw).
    std::string currentOffer;

    // The picture's file name in the documents directory: "offer_", the MD5 of the address
    // in hex, ".img".
    static std::string imageFileNameFor(const std::string& imageURL);
    static bool isPictureFileName(const std::string& name);
    // The type an offer's fields give it.
    static int typeFor(const Offer& offer);
    // Entries an offer's `priority` value gives (0 for a missing, fractional, negative or
    // non-number priority; at most kMaxEntriesPerOffer).
    static int64_t entriesFor(const nlohmann::json& priority);

private:
    void fetchPicture(Offer& offer);
    // Removes the cached pictures (and unfinished downloads) that no kept offer uses.
    void prunePictures();
    // Bytes of the cached pictures on disk.
    uint64_t pictureBytes() const;
    void present(const std::string& name);
    engine::Engine& m_engine;
    Settings& m_settings;
    Ltv& m_ltv;
    kit::Popups& m_popups;
    const kit::Screen& m_screen;
    uint64_t m_generation = 0;  // bumped by every init: stale downloads are ignored
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
