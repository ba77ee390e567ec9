#pragma once
// `store_utils`: the in-app purchase store for the game. It starts the store at start-up,
// buys a product for a caller and tells the caller how the purchase ended ("purchased",
// "cancelled", "failed"), remembers which products the player owns in the guarded save file
// "st.txt" (product id -> true owned, false refunded), and reports each paid purchase's value
// to the lifetime-value counters.
//
// One purchase is held at a time: a second purchase before the first ends replaces its
// callback, price and consumable flag. Every transaction the store reports is finished
// with the store, whatever its state. Callbacks are forgotten before they are called, so a
// callback may start the next purchase.
//
// Runs on the game thread; transactions arrive as events through the store's listener.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/lifetime.h"
#include "platform/store.h"

namespace kit {
class Log;
class Saver;
class Toast;
}  // namespace kit

namespace quibbly {

class Analytics;
class DeviceProfile;
class Ltv;

class StoreUtils {
public:
    static constexpr const char* kFileName = "st.txt";
    static constexpr int64_t kAlreadyPurchasedToastMs = 5000;
    static constexpr int64_t kToastMs = 2000;

    // store may be null: a platform without a store library.
    StoreUtils(const DeviceProfile& device, kit::Saver& saver, kit::Toast& toast, kit::Log& log, Analytics& analytics,
               Ltv& ltv, Store* store);
    StoreUtils(const StoreUtils&) = delete;
    StoreUtils& operator=(const StoreUtils&) = delete;

    // Product id -> true (owned) or false (refunded).
    nlohmann::json savedData = nlohmann::json::object();
    std::string success_message = "Purchase successful!";

    // Starts the store. Without noRestore, Android also restores earlier purchases.
    void startup(bool noRestore);
    // callback (may be empty) gets "purchased", "cancelled" or "failed", at most once.
    void purchase(const std::string& productId, std::function<void(const std::string&)> callback, bool consumable,
                  std::optional<int64_t> priceCents = std::nullopt);
    // callback runs at the first restored product.
    void restore(std::function<void()> callback);
    bool canMakePurchases();
    // The product's value in savedData: true, false, or nothing.
    std::optional<bool> isPurchased(const std::string& productId) const;

    // The store's transaction listener.
    void onTransaction(const StoreTransaction& transaction);

    // "google" on Android, "apple" elsewhere.
    const std::string& storeName() const { return m_storeName; }
    bool purchaseHeld() const { return static_cast<bool>(m_callback); }

private:
    void markOwned(const std::string& productId, bool owned);
    void save();
    void toastIn(const std::string& text, int64_t ms, bool red);
    const DeviceProfile& m_device;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    kit::Log& m_log;
    Analytics& m_analytics;
    Ltv& m_ltv;
    Store* m_store;
    std::string m_storeName;

    // The purchase in progress.
    std::function<void(const std::string&)> m_callback;
    bool m_consumable = false;
    std::optional<int64_t> m_price;
    // The restore in progress.
    std::function<void()> m_restoreCallback;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
