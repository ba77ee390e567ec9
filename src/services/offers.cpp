#include "services/offers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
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

}  // namespace

Offers::Offers(engine::Engine& engine, Settings& settings, Ltv& ltv, kit::Popups& popups, const kit::Screen& screen)
    : m_engine(engine), m_settings(settings), m_ltv(ltv), m_popups(popups), m_screen(screen) {}

std::optional<std::string> Offers::imageFileNameFor(const std::string& imageURL) {
    const auto slash = imageURL.find_last_of('/');
    std::string name = slash == std::string::npos ? imageURL : imageURL.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // No other separator either: the file stays a plain name in the documents directory.
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

int Offers::typeFor(const Offer& offer) {
    if (offer.imageURL) return TYPE_NATIVE_IMAGE;
    if (offer.text && offer.buttonText) return TYPE_NATIVE_DIALOG;
    return TYPE_WEB;
}

int64_t Offers::entriesFor(const nlohmann::json& priority) {
    if (priority.is_number_integer()) {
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
        return d >= static_cast<double>(kMaxEntriesPerOffer) ? kMaxEntriesPerOffer : static_cast<int64_t>(d);
    }
    return 0;
}

void Offers::init() {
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
        if (offer.imageURL) {
            auto file = imageFileNameFor(*offer.imageURL);
            if (!file) {
                m_engine.print("offers: picture address of '" + offer.name + "' names no plain file; skipped");
                continue;
            }
            offer.imageFile = *file;
        }
        offer.type = typeFor(offer);
        auto priority = element.find("priority");
        offer.priority = priority == element.end() ? 0 : entriesFor(*priority);

        if (offers.find(offer.name) == offers.end()) order.push_back(offer.name);
        offers[offer.name] = std::move(offer);
    }
    // 2. Pictures.
    for (const auto& name : order) {
        Offer& offer = offers[name];
        if (offer.imageURL) fetchPicture(offer);
    }
    // 3. The draw list.
    for (const auto& name : order) {
        const Offer& offer = offers[name];
        drawList.insert(drawList.end(), static_cast<size_t>(offer.priority), name);
    }
}

void Offers::fetchPicture(Offer& offer) {
    auto& files = m_engine.files();
    auto& probe = m_engine.backend().imageProbe();
    const std::string path = files.pathForFile(offer.imageFile, engine::BaseDir::documents);
    if (probe.canDecode(path)) {
        offer.imageFetched = true;
        return;
    }
    if (files.exists(path)) {
        m_engine.print("offers: " + offer.imageFile + " exists and is not a picture; not replaced");
        return;
    }
    // Downloaded beside the destination and put in place only when it is a picture and
    // nothing else has taken the name in the meantime.
    const std::string temp = path + ".download";
    const uint64_t generation = m_generation;
    const std::string name = offer.name, url = *offer.imageURL, file = offer.imageFile;
    // Not bound: a download that outlives the module still removes its temporary file.
    m_engine.http().download(url, temp, [this, owner = m_lifetime.owner(), generation, name, url, file, path, temp](
                                            const engine::HttpResponse& response) {
        if (!owner.alive()) {
            std::remove(temp.c_str());
            return;
        }
        auto& probe = m_engine.backend().imageProbe();
        bool ok = !response.isError && is2xx(response.status) && probe.canDecode(temp);
        if (ok && m_engine.files().exists(path) && !probe.canDecode(path)) ok = false;
        if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) {
            std::remove(temp.c_str());
            m_engine.print("offers: could not download the picture of '" + name + "' from " + url);
            return;
        }
        if (generation != m_generation) return;
        auto it = offers.find(name);
        if (it != offers.end() && it->second.imageFile == file) it->second.imageFetched = true;
    });
}

bool Offers::showAd() {
    if (drawList.empty()) return false;
    currentOffer = drawList[static_cast<size_t>(m_engine.random().range(1, static_cast<int64_t>(drawList.size())) - 1)];
    const Offer& offer = offers[currentOffer];
    if (offer.type == TYPE_NATIVE_IMAGE && !offer.imageFetched) {
        m_engine.print("offers: the picture of '" + offer.name + "' is not fetched yet");
        return false;
    }
    const std::string name = currentOffer;
    m_engine.timers().after(kShowDelayMs, [this, name] { present(name); }, m_lifetime.owner());
    return true;
}

void Offers::present(const std::string& name) {
    auto it = offers.find(name);
    if (it == offers.end()) return;  // init ran again and dropped it
    const Offer offer = it->second;
    engine::Engine* eng = &m_engine;
    Ltv* ltv = &m_ltv;
    auto click = [eng, ltv, url = offer.url] {
        ltv->recordAdClick();
        eng->native().openURL(url);
    };

    if (offer.type == TYPE_NATIVE_DIALOG) {
        m_engine.native().showAlert(*offer.text, "", {*offer.buttonText, "Cancel"}, [click](int index) {
            if (index == 1) click();
        }, 2, 1);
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
        o.title = offer.buttonText.value_or("");
        o.text = offer.text.value_or("");
        o.textWidth = m_screen.screenWidth - 50;
        o.image = offer.imageFile;
        o.directory = engine::BaseDir::documents;
        o.cancelText = "Cancel";
        o.okCallBackFn = click;
        o.imageCallBackFn = click;
    } else {
        o.url = offer.url;
        o.okText = "Close";
    }
    m_popups.newDialog(std::move(o));
}

}  // namespace quibbly
