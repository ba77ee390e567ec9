/*
 * Draws a labelled test ad and puts it behind the plug-in interfaces of the ad networks. The
 * networks share one SandboxAdScreen: each hands it callbacks, the screen fires them from engine
 * timers, and they become AdEvents for the network's listener. A second ad is refused while one is
 * up. AdBuddiz and Chartboost also need a cached ad, which a successful show uses up and closing
 * starts to fetch again. Network objects must live as long as the screen, since its pending timers
 * call back into them.
 */
#include "platform/ad_networks.h"

#include <algorithm>

#include "engine/engine.h"

namespace quibbly {

namespace {

// Channels run from 0 to 255 and are scaled to 0 to 1, so 51 becomes 0.2; alpha is already a
// fraction. The divisor is floating point because integer division would turn every value below
// 255 into 0.
engine::Color rgb(int r, int g, int b, double a = 1) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, a}; }

// Each network's test ad gets its own accent, so a screenshot tells them apart at a glance.
engine::Color accentFor(const std::string& network) {
    // Matches display names, not provider ids: "Vungle" gets green, "vungle" would get the grey at
    // the end.
    if (network == "AppLovin") return rgb(38, 132, 255);
    if (network == "Vungle") return rgb(46, 170, 110);
    if (network == "AdBuddiz") return rgb(150, 80, 210);
    if (network == "Chartboost") return rgb(240, 120, 30);
    if (network == "AppNext") return rgb(0, 150, 160);
    return rgb(120, 120, 120);
}

// Calls act when a touch that began on obj also ends on it, as a phone button does.
void makeTappable(engine::Engine& engine, engine::DisplayObject& obj, std::function<void()> act) {
    engine::DisplayObject* self = &obj;
    obj.addTouchListener([&engine, self, act = std::move(act)](engine::TouchEvent& ev) {
        switch (ev.phase) {
            case engine::TouchEvent::Phase::began:
                // Focus ties the rest of this touch to the object, so its end arrives here even
                // when the finger has slid off. The hit test at the end then decides whether it
                // was a tap.
                engine.stage().setFocus(self, ev.id);
                break;
            case engine::TouchEvent::Phase::ended:
                // Focus is released before act(), because act() may take the object off the stage,
                // as finish() does. Nothing uses self afterwards.
                engine.stage().setFocus(nullptr, ev.id);
                if (self->hitTest(ev.x, ev.y)) act();
                break;
            case engine::TouchEvent::Phase::cancelled:
                engine.stage().setFocus(nullptr, ev.id);
                break;
            default:
                break;
        }
        return true;
    });
}

}  // namespace

const char* adEventKindName(AdEvent::Kind kind) {
    switch (kind) {
        case AdEvent::Kind::displayed:
            return "displayed";
        case AdEvent::Kind::clicked:
            return "clicked";
        case AdEvent::Kind::closed:
            return "closed";
        case AdEvent::Kind::failedToShow:
            return "failedToShow";
        case AdEvent::Kind::cached:
            return "cached";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind is left out.
    return "unknown";
}

// ---------------------------------------------------------------------------------------
// The test ad

SandboxAdScreen::SandboxAdScreen(engine::Engine& engine) : m_engine(engine) {}

// Takes a visible ad off the stage without reporting closed.
SandboxAdScreen::~SandboxAdScreen() {
    if (m_group) m_group->removeSelf();
}

// The timer is tied to this screen's lifetime, not to that of the network that called, so what fn
// captures must last as long as the screen.
void SandboxAdScreen::later(int64_t delayMs, std::function<void()> fn) {
    m_engine.timers().after(delayMs, std::move(fn), m_lifetime.owner());
}

bool SandboxAdScreen::show(const std::string& networkName, const std::string& note, Handlers handlers) {
    // m_group doubles as the "ad is up" flag. Refusing before the handlers are stored leaves the
    // visible ad with its own callbacks.
    if (m_group) return false;
    m_handlers = std::move(handlers);

    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    // The origin can be negative where the screen extends beyond the content area: with left -20
    // and width 360, the centre cx is 160.
    const double left = area.screenOriginX, top = area.screenOriginY;
    const double w = area.actualContentWidth, h = area.actualContentHeight;
    const double cx = left + w / 2;
    const engine::Color accent = accentFor(networkName);

    m_group = display.newGroup(&m_engine.stage().system());
    m_group->name = "sandbox ad";

    // The ad covers the whole screen, letterbox bands included, and swallows every touch
    // that misses its two active parts, as a real interstitial does.
    auto bg = display.newRect(m_group.get(), cx, top + h / 2, w, h);
    bg->setFillColor(rgb(24, 26, 40));
    bg->takesAllTouches = true;
    bg->addTouchListener([](engine::TouchEvent&) { return true; });

    // Header: the "Test ad" badge and the network's name.
    const double headerY = top + 34;
    auto badge = display.newRoundedRect(m_group.get(), left + 52, headerY, 74, 24, 12);
    badge->setFillColor(rgb(255, 204, 0));
    auto badgeText =
        display.newText(m_group.get(), "Test ad", left + 52, headerY, font, 13, 0, engine::TextAlign::center);
    badgeText->setFillColor(rgb(30, 30, 30));
    auto name = display.newText(m_group.get(), networkName, left + 98, headerY, font, 18, 0, engine::TextAlign::left);
    // Anchored at its left edge, so a long name grows to the right, away from the badge. The badge
    // spans left + 15 to left + 89, and the name starts at left + 98.
    name->anchorX = 0;
    name->setFillColor(rgb(255, 255, 255));

    // The close button: a round button with a drawn cross, top right.
    auto closeButton = display.newGroup(m_group.get());
    closeButton->name = "sandbox ad close";
    const double closeX = left + w - 34, closeY = headerY;
    // A corner radius of half the side turns the square into a circle.
    auto closeDisc = display.newRoundedRect(closeButton.get(), closeX, closeY, 34, 34, 17);
    closeDisc->setFillColor(rgb(255, 255, 255, 0.16));
    closeDisc->strokeWidth = 1.5;
    closeDisc->setStrokeColor(rgb(255, 255, 255, 0.7));
    for (double angle : {45.0, -45.0}) {
        auto bar = display.newRect(closeButton.get(), closeX, closeY, 16, 2.5);
        bar->rotation = angle;
        bar->setFillColor(rgb(255, 255, 255));
    }
    auto closeLabel =
        display.newText(closeButton.get(), "Close", closeX - 24, closeY, font, 13, 0, engine::TextAlign::right);
    // Anchored at its right edge, 24 from the centre of the disc. The disc's radius is 17, which
    // leaves a gap of 7.
    closeLabel->anchorX = 1;
    closeLabel->setFillColor(rgb(220, 222, 235));
    // The listener sits on the group, so the "Close" text can be tapped as well as the disc.
    makeTappable(m_engine, *closeButton, [this] { finish(false); });
    closeButton->keyFocusable = true;
    closeButton->keyLabel = "Close";
    closeButton->keyRole = engine::KeyRole::cancel;  // Escape and the back key close the ad

    // The body: the advertiser's card; tapping it is a click.
    auto body = display.newGroup(m_group.get());
    body->name = "sandbox ad body";
    // The card shrinks with small screens and is capped on large ones. At 320 by 480 it is 280 by
    // 350, spanning top + 76 to top + 426, which leaves room for the header above and the footer
    // at top + 454.
    const double cardW = std::min(w - 40, 290.0), cardH = std::min(h - 130, 350.0);
    const double cardY = top + 76 + cardH / 2;
    auto card = display.newRoundedRect(body.get(), cx, cardY, cardW, cardH, 16);
    card->setFillColor(rgb(250, 250, 252));
    // Centred 60 below the card's top edge with a height of 120, so the two tops are flush. The
    // square foot covers 100 to 120, enough to hide the lower corners of radius 16.
    auto band = display.newRoundedRect(body.get(), cx, cardY - cardH / 2 + 60, cardW, 120, 16);
    band->setFillColor(accent);
    // Squares off the band's lower corners where it meets the card.
    auto bandFoot = display.newRect(body.get(), cx, cardY - cardH / 2 + 110, cardW, 20);
    bandFoot->setFillColor(accent);
    auto big =
        display.newText(body.get(), networkName, cx, cardY - cardH / 2 + 50, font, 34, 0, engine::TextAlign::center);
    big->setFillColor(rgb(255, 255, 255));
    auto sub = display.newText(body.get(), "Sample advertisement", cx, cardY - cardH / 2 + 88, font, 15, 0,
                               engine::TextAlign::center);
    sub->setFillColor(rgb(255, 255, 255, 0.9));

    // The advertised app, as interstitials present one: its icon, its name, its store line.
    const double white = cardY - cardH / 2 + 120;  // top of the white part of the card
    const double rowY = white + 40;
    const double iconX = cx - cardW / 2 + 44;
    auto icon = display.newRoundedRect(body.get(), iconX, rowY, 48, 48, 12);
    icon->setFillColor(accent);
    auto initial =
        display.newText(body.get(), networkName.substr(0, 1), iconX, rowY, font, 26, 0, engine::TextAlign::center);
    initial->setFillColor(rgb(255, 255, 255));
    auto appName =
        display.newText(body.get(), "Sample App", iconX + 36, rowY - 10, font, 17, 0, engine::TextAlign::left);
    appName->anchorX = 0;
    appName->setFillColor(rgb(30, 32, 45));
    auto appLine = display.newText(body.get(), "Free \u00b7 Casual game", iconX + 36, rowY + 12, font, 12, 0,
                                   engine::TextAlign::left);
    appLine->anchorX = 0;
    appLine->setFillColor(rgb(130, 132, 145));
    auto rule = display.newRect(body.get(), cx, rowY + 38, cardW - 40, 1);
    rule->setFillColor(rgb(225, 226, 232));

    auto line1 = display.newText(body.get(), "This is a test ad shown by the desktop sandbox.", cx, rowY + 66, font, 14,
                                 cardW - 50, engine::TextAlign::center);
    line1->setFillColor(rgb(60, 62, 75));
    if (!note.empty()) {
        auto noteText = display.newText(body.get(), note, cx, rowY + 100, font, 13, 0, engine::TextAlign::center);
        noteText->setFillColor(rgb(120, 122, 135));
    }
    // A call-to-action button inside the card (part of the tappable body).
    const double ctaY = cardY + cardH / 2 - 40;
    auto cta = display.newRoundedRect(body.get(), cx, ctaY, cardW - 40, 44, 22);
    cta->setFillColor(accent);
    auto ctaText =
        display.newText(body.get(), "Tap to visit the advertiser", cx, ctaY, font, 15, 0, engine::TextAlign::center);
    ctaText->setFillColor(rgb(255, 255, 255));
    makeTappable(m_engine, *body, [this] { finish(true); });
    body->keyFocusable = true;

    auto footer = display.newText(m_group.get(), "No ad network is contacted; nothing is charged.", cx, top + h - 26,
                                  font, 11, w - 40, engine::TextAlign::center);
    footer->setFillColor(rgb(160, 162, 180));

    // Deferred so that the caller has the return value before any event arrives. m_handlers is
    // read when the timer fires, so an ad closed before then reports no displayed.
    later(0, [this] {
        if (m_handlers.displayed) m_handlers.displayed();
    });
    return true;
}

void SandboxAdScreen::close() {
    if (m_group) finish(false);
}

// The guard makes a second tap or close() harmless. State is cleared before anything is reported,
// so a closed handler can show the next ad at once.
void SandboxAdScreen::finish(bool clicked) {
    if (!m_group) return;
    auto group = std::move(m_group);
    m_group.reset();
    group->removeSelf();
    Handlers handlers = std::move(m_handlers);
    // A moved-from std::function has an unspecified value, so the members are emptied explicitly;
    // otherwise a displayed timer still pending could call an old handler.
    m_handlers = {};
    // Reported on the next frame, as the plug-ins' events arrive.
    later(0, [handlers, clicked] {
        if (clicked && handlers.clicked) handlers.clicked();
        if (handlers.closed) handlers.closed();
    });
}

// ---------------------------------------------------------------------------------------
// The sandbox networks

void SandboxAppLovin::init(const std::string& sdkKey, AdListener listener) {
    (void)sdkKey;  // the sandbox needs no key
    m_listener = std::move(listener);
    // Kept apart from the listener, because an empty listener is still a valid initialisation.
    m_initialised = true;
}

void SandboxAppLovin::show() {
    if (!m_initialised) return;
    // Returns a callback instead of reporting at once. The listener is looked up when the callback
    // runs, so one set by a later init() receives the event.
    auto report = [this](AdEvent::Kind kind) {
        return [this, kind] {
            if (m_listener) m_listener(AdEvent{"applovin", kind, false});
        };
    };
    m_screen.show("AppLovin", "",
                  {report(AdEvent::Kind::displayed), report(AdEvent::Kind::clicked), report(AdEvent::Kind::closed)});
}

void SandboxAdProviderLibrary::init(const std::string& providerName, const std::string& appId, AdListener listener) {
    (void)appId;
    // Initialising a provider again replaces its listener. It does not select the provider;
    // setCurrentProvider() does, and it accepts names that were never initialised, which show()
    // then refuses.
    m_providers[providerName] = std::move(listener);
}

void SandboxAdProviderLibrary::setCurrentProvider(const std::string& providerName) { m_current = providerName; }

// True means the ad was drawn; false means an uninitialised provider or a screen already in use.
// Tapping the card still closes the ad, but its empty clicked handler leaves closed as the only
// report.
bool SandboxAdProviderLibrary::show(const std::string& adType, const AdShowOptions& options) {
    auto it = m_providers.find(m_current);
    if (it == m_providers.end()) {
        m_engine.print("ads library: provider '" + m_current + "' was not initialised");
        return false;
    }
    (void)adType;
    const std::string provider = m_current;
    // Turns the lower-case provider id into the display name that accentFor() knows. Another id,
    // say "foo", is shown as it stands with the grey accent.
    const std::string title = provider == "vungle" ? "Vungle" : provider == "appnext" ? "AppNext" : provider;
    // A copy, so the ad on screen keeps reporting to the listener it started with even if init()
    // replaces the stored one.
    AdListener listener = it->second;
    auto report = [listener, provider](AdEvent::Kind kind) {
        return [listener, provider, kind] {
            if (listener) listener(AdEvent{provider, kind, false});
        };
    };
    // The sound option changes nothing but this text, and just for Vungle.
    const std::string note =
        provider == "vungle" ? (options.soundOn ? "Video ad, sound on" : "Video ad, sound off") : "";
    // The library reports no click; its providers tell only start and end.
    return m_screen.show(title, note, {report(AdEvent::Kind::displayed), nullptr, report(AdEvent::Kind::closed)});
}

void SandboxAdBuddiz::report(AdEvent::Kind kind) {
    if (m_listener) m_listener(AdEvent{"adbuddiz", kind, false});
}

// The publisher key must be set first: without it nothing is scheduled, and the call has to be
// repeated afterwards. Two calls within kCacheMs start one timer and give one cached report.
void SandboxAdBuddiz::cacheAds() {
    // Caching needs a key; a real network needs a moment to fetch an ad.
    if (m_key.empty() || m_ready || m_caching) return;
    m_caching = true;
    m_screen.later(kCacheMs, [this] {
        // Both flags change before the report, so a listener may call showAd() straight from the
        // cached event.
        m_caching = false;
        m_ready = true;
        report(AdEvent::Kind::cached);
    });
}

// Readiness covers the cached ad and a free screen. When the show is refused, m_ready keeps its
// value, so an ad blocked by another one can still be shown later.
void SandboxAdBuddiz::showAd() {
    if (!isReadyToShowAd() ||
        !m_screen.show("AdBuddiz", "",
                       {[this] { report(AdEvent::Kind::displayed); }, [this] { report(AdEvent::Kind::clicked); },
                        [this] {
                            report(AdEvent::Kind::closed);
                            cacheAds();  // the plug-in fetches the next ad by itself
                        }})) {
        m_screen.later(0, [this] { report(AdEvent::Kind::failedToShow); });
        return;
    }
    // Clearing this after show() works because the handlers run on later frames: by the time
    // closed calls cacheAds(), m_ready is false and a new fetch starts. Were it still true,
    // cacheAds() would return at once.
    m_ready = false;
}

void SandboxChartboost::report(AdEvent::Kind kind) {
    if (m_listener) m_listener(AdEvent{"chartboost", kind, false});
}

void SandboxChartboost::init(const std::string& appId, const std::string& signature, AdListener listener) {
    (void)appId;
    (void)signature;
    m_listener = std::move(listener);
    m_initialised = true;
}

// Does nothing before init(), while an ad is cached or while one is being fetched, so repeated
// calls do not stack timers.
void SandboxChartboost::cacheInterstitial() {
    if (!m_initialised || m_cached || m_caching) return;
    m_caching = true;
    m_screen.later(kCacheMs, [this] {
        m_caching = false;
        m_cached = true;
        report(AdEvent::Kind::cached);
    });
}

// Before init() the call is silent, with no event at all. Once initialised, both a missing ad and
// a busy screen report failedToShow, on a later frame so that the listener never runs inside this
// call.
void SandboxChartboost::showInterstitial() {
    if (!m_initialised) return;
    if (!m_cached) {
        m_engine.print("Chartboost: no interstitial cached yet");
        m_screen.later(0, [this] { report(AdEvent::Kind::failedToShow); });
        return;
    }
    if (!m_screen.show("Chartboost", "",
                       {[this] { report(AdEvent::Kind::displayed); }, [this] { report(AdEvent::Kind::clicked); },
                        [this] {
                            report(AdEvent::Kind::closed);
                            cacheInterstitial();
                        }})) {
        m_screen.later(0, [this] { report(AdEvent::Kind::failedToShow); });
        return;
    }
    // Spent only after a successful show; a refusal by a busy screen keeps the cached ad. It is
    // cleared before the closed handler can run, so the refill there is not turned away.
    m_cached = false;
}

}  // namespace quibbly
