/*
 * Plays an app store on the desktop: a purchase request opens a confirmation sheet, and the button
 * pressed there decides which transaction the listener hears about. Control runs from purchase
 * through showSheet and closeSheet to report, which numbers the transaction and delivers it from a
 * timer. Restoring and consuming skip the sheet and go straight to report. The set of owned
 * products ties them together: buying adds to it, consuming removes from it and restoring reads
 * it.
 */
#include "platform/store.h"

#include <algorithm>

#include "engine/engine.h"

namespace quibbly {

namespace {

engine::Color rgb(int r, int g, int b, double a = 1) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, a}; }

}  // namespace

SandboxStore::SandboxStore(engine::Engine& engine, bool active, std::map<std::string, Product> catalogue)
    : m_engine(engine), m_canStart(active), m_catalogue(std::move(catalogue)) {}

SandboxStore::~SandboxStore() {
    // The sheet hangs in the engine's system layer and its buttons call back into this store, so
    // it has to leave the display before the store goes.
    if (m_sheet) m_sheet->removeSelf();
}

void SandboxStore::init(const std::string& storeName, StoreListener listener) {
    m_listener = std::move(listener);
    m_storeName = storeName;
    m_active = m_canStart && (storeName == "apple" || storeName == "google");
}

void SandboxStore::report(StoreTransaction transaction) {
    // Callers pass 0 as the identifier; the real number is set before the lambda copies the
    // transaction, so the listener and m_unfinished agree on it.
    transaction.identifier = m_nextTransaction++;
    m_unfinished.insert(transaction.identifier);
    // Stores answer later, never from inside the call that asked.
    m_engine.timers().after(
        0,
        [this, transaction] {
            if (m_listener) m_listener(transaction);
        },
        m_lifetime.owner());
}

void SandboxStore::purchase(const std::string& productId) {
    if (!m_active) {
        m_engine.print("store: not started; purchase of " + productId + " ignored");
        return;
    }
    // Only the google store refuses a repeat; with apple an owned product gets the sheet again.
    if (m_storeName == "google" && m_owned.count(productId)) {
        report({"failed", productId, "Item already owned", 0});
        return;
    }
    // An open sheet counts as cancelled, and it must be closed first because closeSheet reads
    // m_sheetProduct, which showSheet overwrites.
    if (m_sheet) closeSheet(false);
    showSheet(productId);
}

void SandboxStore::restore() {
    if (!m_active) return;
    // Reports are only queued here, so a listener that consumes a product cannot change m_owned
    // during the loop. Owning nothing produces no report.
    for (const auto& id : m_owned) report({"restored", id, "", 0});
}

void SandboxStore::consumePurchase(const std::string& productId) {
    if (!m_active) return;
    if (m_owned.erase(productId)) {
        report({"consumed", productId, "", 0});
    } else {
        report({"failed", productId, "Item not owned", 0});
    }
}

void SandboxStore::finishTransaction(const StoreTransaction& transaction) {
    m_unfinished.erase(transaction.identifier);
}

void SandboxStore::showSheet(const std::string& productId) {
    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    const double left = area.screenOriginX, top = area.screenOriginY;
    const double w = area.actualContentWidth, h = area.actualContentHeight;
    const double cx = left + w / 2;
    const bool apple = m_storeName == "apple";
    const engine::Color accent = apple ? rgb(0, 122, 255) : rgb(1, 135, 95);

    Product product{productId, "$0.99"};
    if (auto it = m_catalogue.find(productId); it != m_catalogue.end()) product = it->second;
    m_sheetProduct = productId;

    m_sheet = display.newGroup(&m_engine.stage().system());
    m_sheet->name = "store sheet";
    auto dim = display.newRect(m_sheet.get(), cx, top + h / 2, w, h);
    dim->setFillColor(rgb(0, 0, 0, 0.45));
    dim->takesAllTouches = true;
    // Swallows touches beside the sheet, so a tap there neither reaches the game nor closes the
    // sheet.
    dim->addTouchListener([](engine::TouchEvent&) { return true; });

    // A sheet rising from the bottom edge, as both stores present their confirmations.
    const double sheetH = 236;
    const double sheetTop = top + h - sheetH;
    // The panel is 16 taller than the sheet and its centre sits 8 lower: the top stays at sheetTop
    // and the bottom ends 16 below the area, which hides the lower corners of radius 14.
    auto panel = display.newRoundedRect(m_sheet.get(), cx, sheetTop + sheetH / 2 + 8, w, sheetH + 16, 14);
    panel->setFillColor(rgb(248, 248, 250));

    double y = sheetTop + 24;
    auto storeName = display.newText(m_sheet.get(), apple ? "App Store" : "Google Play", left + 20, y, font, 15, 0,
                                     engine::TextAlign::left);
    storeName->anchorX = 0;
    storeName->setFillColor(rgb(30, 30, 36));
    auto tag = display.newRoundedRect(m_sheet.get(), left + w - 52, y, 68, 20, 10);
    tag->setFillColor(rgb(255, 204, 0));
    auto tagText = display.newText(m_sheet.get(), "Sandbox", left + w - 52, y, font, 11, 0, engine::TextAlign::center);
    tagText->setFillColor(rgb(30, 30, 30));
    auto rule = display.newRect(m_sheet.get(), cx, y + 20, w - 32, 1);
    rule->setFillColor(rgb(218, 218, 224));

    // The product as a store lists it: an icon tile, the title, the price.
    y += 56;
    auto tile = display.newRoundedRect(m_sheet.get(), left + 46, y, 52, 52, 12);
    tile->setFillColor(accent);
    auto tileText = display.newText(m_sheet.get(), product.price, left + 46, y, font, 13, 0, engine::TextAlign::center);
    tileText->setFillColor(rgb(255, 255, 255));
    // A title too long for its line (a bare product id) is cut with an ellipsis.
    std::string shownTitle = product.title;
    auto& measurer = display.measurer();
    // The title starts 84 from the left, so a limit of w - 110 leaves 26 free at the right.
    if (measurer.lineWidth(font, 16, shownTitle) > w - 110) {
        while (!shownTitle.empty() && measurer.lineWidth(font, 16, shownTitle + "...") > w - 110) shownTitle.pop_back();
        shownTitle += "...";
    }
    auto title = display.newText(m_sheet.get(), shownTitle, left + 84, y - 10, font, 16, 0, engine::TextAlign::left);
    title->anchorX = 0;
    title->setFillColor(rgb(30, 30, 36));
    auto kind =
        display.newText(m_sheet.get(), "In-app purchase", left + 84, y + 14, font, 12, 0, engine::TextAlign::left);
    kind->anchorX = 0;
    kind->setFillColor(rgb(130, 130, 140));

    y += 50;
    auto question = display.newText(m_sheet.get(), "Buy " + product.title + " for " + product.price + "?", cx, y, font,
                                    15, w - 40, engine::TextAlign::center);
    question->setFillColor(rgb(50, 50, 58));

    // Cancel and Buy side by side.
    y += 46;
    // Margins of 20 on both sides and a gap of 12 make the 52: at w = 320 each button is 134 wide,
    // Cancel from 20 to 154 and Buy from 166 to 300.
    const double bw = (w - 52) / 2;
    auto makeButton = [&](const std::string& text, double x, engine::Color fill, engine::Color textColor, bool buy) {
        auto b = display.newGroup(m_sheet.get());
        b->name = "store " + text;
        auto bg = display.newRoundedRect(b.get(), x, y, bw, 42, 10);
        bg->setFillColor(fill);
        auto t = display.newText(b.get(), text, x, y, font, 17, 0, engine::TextAlign::center);
        t->setFillColor(textColor);
        b->keyFocusable = true;
        b->keyLabel = text;
        b->keyRole = buy ? engine::KeyRole::defaultAction : engine::KeyRole::cancel;
        engine::DisplayObject* self = b.get();
        b->addTouchListener([this, self, buy](engine::TouchEvent& ev) {
            if (ev.phase == engine::TouchEvent::Phase::began) {
                // Holding the focus brings the rest of this touch here even when the finger slides
                // off the button.
                m_engine.stage().setFocus(self, ev.id);
            } else if (ev.phase == engine::TouchEvent::Phase::ended) {
                m_engine.stage().setFocus(nullptr, ev.id);
                // Sliding off before the release leaves the sheet open.
                if (self->hitTest(ev.x, ev.y)) closeSheet(buy);
            } else if (ev.phase == engine::TouchEvent::Phase::cancelled) {
                m_engine.stage().setFocus(nullptr, ev.id);
            }
            return true;
        });
    };
    makeButton("Cancel", left + 20 + bw / 2, rgb(228, 228, 234), accent, false);
    makeButton("Buy", left + w - 20 - bw / 2, accent, rgb(255, 255, 255), true);

    auto note = display.newText(m_sheet.get(), "Desktop sandbox: nothing is charged.", cx, y + 36, font, 10, 0,
                                engine::TextAlign::center);
    note->setFillColor(rgb(150, 150, 160));
}

void SandboxStore::closeSheet(bool buy) {
    if (!m_sheet) return;
    // Taking the group out of m_sheet first makes isSheetShowing false at once and a second
    // closeSheet a no-op, while the local pointer keeps the group alive through its removal.
    auto sheet = std::move(m_sheet);
    m_sheet.reset();
    sheet->removeSelf();
    const std::string productId = m_sheetProduct;
    if (buy) {
        // Ownership is recorded before the report, so the listener already finds the product in
        // owned().
        m_owned.insert(productId);
        report({"purchased", productId, "", 0});
    } else {
        report({"cancelled", productId, "", 0});
    }
}

}  // namespace quibbly
