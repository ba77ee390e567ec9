#pragma once
// The in-app purchase store as the game reaches it: the Apple store on iOS, Google Play
// billing on Android. The store is initialised with a transaction listener; every outcome
// (purchased, restored, refunded, cancelled, failed, consumed) arrives there later, on the
// game thread, and the game tells the store when it has finished with each transaction.
//
// Backends:
// - a desktop sandbox that plays the store on the simulated iOS and Android devices: a
//   purchase shows a sheet "Buy <product> for <price>?" with Buy and Cancel in the engine's
//   system layer; Buy completes the purchase, Cancel cancels it. It remembers what the
//   player owns for the run (restore reports those; Google Play refuses to sell an owned
//   product until it is consumed). On any other device it does not start;
// - a test double that keeps every call and reports any transaction a test asks for.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace quibbly {

struct StoreTransaction {
    // "purchased", "restored", "refunded", "cancelled", "failed", "consumed" (or whatever
    // else a store reports).
    std::string state;
    std::string productIdentifier;
    std::string errorString;  // failures only
    uint64_t identifier = 0;  // the store's transaction number
};
using StoreListener = std::function<void(const StoreTransaction&)>;

class Store {
public:
    virtual ~Store() = default;
    // storeName: "apple" or "google".
    virtual void init(const std::string& storeName, StoreListener listener) = 0;
    // Whether the store started.
    virtual bool isActive() = 0;
    // Asks to buy one product (the Apple store takes it as a list of one id).
    virtual void purchase(const std::string& productId) = 0;
    virtual void restore() = 0;
    // Google Play: uses up a bought consumable so it can be bought again.
    virtual void consumePurchase(const std::string& productId) = 0;
    virtual void finishTransaction(const StoreTransaction& transaction) = 0;
    // Whether this device may buy at all.
    virtual bool canMakePurchases() = 0;
};

class SandboxStore : public Store {
public:
    struct Product {
        std::string title;
        std::string price;  // as the store shows it, "$0.99"
    };
    // active: the simulated device is an iOS or Android device. Products not in the
    // catalogue are shown by their id at "$0.99".
    SandboxStore(engine::Engine& engine, bool active, std::map<std::string, Product> catalogue = {});
    ~SandboxStore() override;

    void init(const std::string& storeName, StoreListener listener) override;
    bool isActive() override { return m_active; }
    void purchase(const std::string& productId) override;
    void restore() override;
    void consumePurchase(const std::string& productId) override;
    void finishTransaction(const StoreTransaction& transaction) override;
    bool canMakePurchases() override { return m_active; }

    bool isSheetShowing() const { return m_sheet != nullptr; }
    // Transactions reported and not yet finished by the game.
    size_t unfinishedCount() const { return m_unfinished.size(); }
    const std::set<std::string>& owned() const { return m_owned; }

private:
    void showSheet(const std::string& productId);
    void closeSheet(bool buy);
    void report(StoreTransaction transaction);
    engine::Engine& m_engine;
    bool m_canStart;
    bool m_active = false;
    std::string m_storeName;
    StoreListener m_listener;
    std::map<std::string, Product> m_catalogue;
    std::set<std::string> m_owned;
    std::set<uint64_t> m_unfinished;
    uint64_t m_nextTransaction = 1;
    std::shared_ptr<engine::Group> m_sheet;
    std::string m_sheetProduct;
    engine::Lifetime m_lifetime;
};

// Test double: answers nothing by itself; report() plays a transaction to the listener.
class TestStore : public Store {
public:
    void init(const std::string& storeName, StoreListener listener) override {
        inits.push_back(storeName);
        m_listener = std::move(listener);
    }
    bool isActive() override { return active; }
    void purchase(const std::string& productId) override { purchases.push_back(productId); }
    void restore() override { ++restores; }
    void consumePurchase(const std::string& productId) override { consumed.push_back(productId); }
    void finishTransaction(const StoreTransaction& transaction) override { finished.push_back(transaction); }
    bool canMakePurchases() override { return canPurchase; }

    // Reports a transaction as the store would; false when no listener was given yet.
    bool report(const std::string& state, const std::string& productId, const std::string& errorString = "") {
        if (!m_listener) return false;
        m_listener(StoreTransaction{state, productId, errorString, m_next++});
        return true;
    }

    bool active = true;       // what isActive answers after init
    bool canPurchase = true;  // what canMakePurchases answers
    std::vector<std::string> inits;
    std::vector<std::string> purchases;
    int restores = 0;
    std::vector<std::string> consumed;
    std::vector<StoreTransaction> finished;

private:
    StoreListener m_listener;
    uint64_t m_next = 1;
};

}  // namespace quibbly
