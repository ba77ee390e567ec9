/*
 * Runs purchases and restores against a store that answers later through events. purchase() and
 * restore() only park the caller's callback, with the price and consumable flag for a purchase,
 * and ask the store; onTransaction() picks them up according to the reported state, updates
 * savedData and finishes the transaction. startup() has to run first, because it registers that
 * listener. Each ownership change is written out at once.
 */
#include "services/store_utils.h"

#include "app/device_profile.h"
#include "kit/colors.h"
#include "kit/log.h"
#include "kit/saver.h"
#include "kit/toast.h"
#include "platform/analytics.h"
#include "server/ltv.h"

namespace quibbly {

StoreUtils::StoreUtils(const DeviceProfile& device, kit::Saver& saver, kit::Toast& toast, kit::Log& log,
                       Analytics& analytics, Ltv& ltv, Store* store)
    : m_device(device),
      m_saver(saver),
      m_toast(toast),
      m_log(log),
      m_analytics(analytics),
      m_ltv(ltv),
      m_store(store),
      m_storeName(device.platform.android ? "google" : "apple") {
    auto loaded = m_saver.Load(kFileName);
    if (loaded && loaded->is_object()) {
        savedData = std::move(*loaded);
    } else {
        // Anything but a JSON object is replaced, because markOwned() indexes by string, which
        // throws on an array or a number.
        savedData = nlohmann::json::object();
        save();
    }
}

void StoreUtils::save() { m_saver.Save(savedData, kFileName); }

void StoreUtils::markOwned(const std::string& productId, bool owned) {
    savedData[productId] = owned;
    save();
}

void StoreUtils::toastIn(const std::string& text, int64_t ms, bool red) {
    kit::ToastOptions o;
    o.time = ms;
    o.textColor = red ? kit::Colors::red() : kit::Colors::green();
    m_toast.show(text, o);
}

void StoreUtils::startup(bool noRestore) {
    if (!m_store) {
        m_log.show("store was nil");
        return;
    }
    auto listener = m_lifetime.bind([this](const StoreTransaction& tx) { onTransaction(tx); });
    if (m_device.platform.ios) {
        m_store->init("apple", listener);
    } else if (m_device.platform.android) {
        m_store->init("google", listener);
    } else {
        return;
    }
    if (!m_store->isActive()) return;
    // No restore callback is held at this point unless restore() was called earlier, so the
    // restored products just update the save.
    if (m_device.platform.android && !noRestore) m_store->restore();
}

void StoreUtils::purchase(const std::string& productId, std::function<void(const std::string&)> callback,
                          bool consumable, std::optional<int64_t> priceCents) {
    // An unknown product and a refunded one both count as not owned and can be bought; a
    // consumable can be bought again even when marked owned. A refused purchase never runs the
    // callback.
    if (isPurchased(productId).value_or(false) && !consumable) {
        toastIn("Already purchased!", kAlreadyPurchasedToastMs, true);
        return;
    }
    m_analytics.logEvent("store_utils.purchase() " + productId);
    // Set before the store is asked, so that an answer arriving during the call already finds
    // them.
    m_price = priceCents;
    m_consumable = consumable;
    m_callback = std::move(callback);
    // Without a store the purchase is the store library's business: nothing answers.
    if (m_store) m_store->purchase(productId);
}

// Without a store the callback is kept but nothing runs it.
void StoreUtils::restore(std::function<void()> callback) {
    m_restoreCallback = std::move(callback);
    if (m_store) m_store->restore();
}

bool StoreUtils::canMakePurchases() { return m_store && m_store->canMakePurchases(); }

// A missing id and a value that is not a boolean both give nothing, which callers can tell from
// false, a refund.
std::optional<bool> StoreUtils::isPurchased(const std::string& productId) const {
    auto it = savedData.find(productId);
    if (it == savedData.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

void StoreUtils::onTransaction(const StoreTransaction& tx) {
    const std::string& state = tx.state;
    const std::string& pid = tx.productIdentifier;
    if (state == "purchased") {
        if (m_device.platform.android && m_consumable && m_store) m_store->consumePurchase(pid);
        if (m_callback) {
            if (m_price) {
                const int64_t price = *m_price;
                // Cleared so that one price is reported only once.
                m_price.reset();
                m_ltv.recordPurchase(price, pid);
            }
            auto callback = std::move(m_callback);
            // A moved-from std::function has no guaranteed value, so it is emptied explicitly, and
            // before the call, because the callback may store a new one through purchase(). The
            // callback also runs before markOwned(), so isPurchased() still gives the old value
            // inside it.
            m_callback = nullptr;
            callback("purchased");
            m_analytics.logEvent("store_utils: purchased " + pid);
            toastIn(success_message, kToastMs, false);
        }
        // Also for a purchase the store completes with nothing held (after a restart).
        markOwned(pid, true);
    } else if (state == "restored") {
        // Only the first restored product finds a callback; later ones are just marked owned.
        if (m_restoreCallback) {
            auto callback = std::move(m_restoreCallback);
            m_restoreCallback = nullptr;
            callback();
        }
        markOwned(pid, true);
    } else if (state == "refunded") {
        m_analytics.logEvent("store_utils: refunded " + pid);
        markOwned(pid, false);
    } else if (state == "cancelled") {
        m_analytics.logEvent("store_utils: cancelled");
        if (m_callback) {
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            callback("cancelled");
        }
    } else if (state == "failed") {
        // The player's own cancellation reaches some stores as a failure; it needs no toast.
        if (tx.errorString.find("User cancel") == std::string::npos) toastIn(tx.errorString, kToastMs, true);
        m_analytics.logEvent("store_utils: failed");
        if (m_callback) {
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            callback("failed");
        }
    } else if (state == "consumed") {
        // There is no event of its own for a consumption.
        m_analytics.logEvent("store_utils: cancelled");
    } else {
        m_analytics.logEvent("store_utils: Unknown tx event = " + state);
    }
    // Comes last, so the store is not told that a transaction is done before its ownership change
    // has been saved.
    if (m_store) m_store->finishTransaction(tx);
}

}  // namespace quibbly
