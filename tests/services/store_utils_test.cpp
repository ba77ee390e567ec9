// Purchases: starting the store per platform, "st.txt", every transaction state with its
// callback, analytics, toast and value report, the held purchase, refunds, restores; and the
// sandbox store's purchase sheet, alone and under the game.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "kit/colors.h"
#include "support/test_engine.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::Game;
using quibbly::StoreUtils;
using quibbly::testing::TestWorld;

namespace {

using quibbly::testing::engineOn;
using quibbly::testing::onDevice;

// The ids serve both as the product names given to the store and as the keys in "st.txt". The
// tests buy this one as a consumable and the next one as a lasting product.
constexpr const char* kLives = "com.orvanta.quibbly.extra_lives";
constexpr const char* kNoAds = "com.orvanta.quibbly.no_ads";

// A game on a fake store that answers nothing by itself: a test calls purchase(), then plays the
// store's part with report(). The default device lets TEST_F construct the fixture, and a derived
// fixture can pass another.
struct Purchases : ::testing::Test {
    explicit Purchases(const std::string& device = "ios") : world(onDevice(device)) {}
    TestWorld world;
    // Null until boot() has run; the helpers below dereference it without a check.
    Game* game = nullptr;
    std::vector<std::string> results;

    // The store is started as start-up does (no restore).
    void boot() {
        // boot(false) builds the game without starting it, so the test makes the only call to
        // startup().
        game = &world.boot(false);
        game->store_utils.startup(true);
        world.advance(20);
    }
    StoreUtils& su() { return game->store_utils; }
    // The callback holds the fixture's address and appends to results, so the order and the number
    // of calls can both be checked.
    std::function<void(const std::string&)> record() {
        return [this](const std::string& r) { results.push_back(r); };
    }
    // Counts only what went to "flurry"; the same event sent to another service is not included.
    size_t events(const std::string& name) { return game->analytics_log.count("flurry", name); }
    bool toastShows(const std::string& text) { return world.find(text) != nullptr; }
    // Gives a default colour when no toast is up, rather than following a null text.
    engine::Color toastColor() {
        return game->toast.currentText() ? game->toast.currentText()->color : engine::Color{};
    }
};

struct AndroidPurchases : Purchases {
    AndroidPurchases() : Purchases("android") {}
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Start-up and the save file

TEST(PurchasesStartup, TheStoreIsStartedByPlatformAndAndroidMayRestore) {
    // The inputs are the device, the argument for startup() and whether the store became active;
    // then come the stores that must be initialised, in order, and the number of restore requests.
    struct Case {
        const char* device;
        bool noRestore;
        bool active;
        std::vector<std::string> inits;
        int restores;
    };
    // Only Android restores at start-up, and only if noRestore is false and the store is active.
    // iOS never does so by itself, and the desktop starts no store at all.
    const Case cases[] = {
        {"ios", false, true, {"apple"}, 0},
        {"android", false, true, {"google"}, 1},
        {"android", true, true, {"google"}, 0},
        {"android", false, false, {"google"}, 0},  // a store that did not start is not asked
        {"desktop", false, true, {}, 0},
    };
    for (const auto& c : cases) {
        // All rows fail on the same lines, so the trace tells which row it was.
        SCOPED_TRACE(std::string(c.device) + (c.noRestore ? " noRestore" : "") + (c.active ? "" : " inactive"));
        TestWorld world(onDevice(c.device));
        Game& game = world.boot(false);
        // Set between building the game and starting the store, because startup() looks at it to
        // decide on the restore.
        world.store->active = c.active;
        game.store_utils.startup(c.noRestore);
        EXPECT_EQ(world.store->inits, c.inits);
        EXPECT_EQ(world.store->restores, c.restores);
    }
}

// The table above shows that startup(false) would restore once on Android, so 0 here shows that
// the normal start asks for no restore.
TEST(PurchasesStartup, StartUpStartsTheStoreWithoutRestoring) {
    TestWorld world(onDevice("android"));
    world.boot();
    EXPECT_EQ(world.store->inits, std::vector<std::string>{"google"});
    EXPECT_EQ(world.store->restores, 0);
}

TEST(PurchasesStartup, MoreLivesNowBuysTheExtraLivesAndAPurchaseFillsTheLives) {
    TestWorld world(onDevice("ios"));
    Game& game = world.boot(false);
    // A plain scene takes the title's name before start(), so the popup is tested without the real
    // title screen.
    world.engine().scenes().registerScene("scene_title", [] { return std::make_unique<engine::Scene>(); });
    game.start();
    world.advance(1000);  // past the buttons' first double-tap window
    game.heart_display.setLives(0);
    game.popup_ool.show();
    world.advance(500);
    ASSERT_TRUE(world.tap("More Lives Now"));
    world.advance(100);
    // The tap alone reaches the store with the right product, but no lives are given yet; that
    // waits for the report on the next line.
    ASSERT_EQ(world.store->purchases, std::vector<std::string>{kLives});
    world.store->report("purchased", kLives);
    EXPECT_EQ(game.heart_display.getLives(), game.heart_display.getMaxLives());
    // The amount is in cents and comes from the button's own purchase call, not from the store's
    // report.
    EXPECT_EQ(game.ltv.data.purchaseAmount, 99);
}

TEST(PurchasesStartup, WithoutAStoreLibraryTheLogSaysSoAndNothingBreaks) {
    TestWorld world(onDevice("ios"));
    Game& game = world.boot(false);
    // A second StoreUtils beside the game's own, sharing its parts but with no store behind it.
    StoreUtils su(game.device_profile, game.saver, game.toast, game.log, game.analytics, game.ltv, nullptr);
    su.startup(false);
    EXPECT_TRUE(world.engine().console().contains("store was nil"));
    bool called = false;
    su.purchase(
        kLives, [&](const std::string&) { called = true; }, true, 99);
    su.restore([&] { called = true; });
    EXPECT_FALSE(su.canMakePurchases());
    // Leaves time for a late callback, as both the purchase and the restore must end without
    // calling anyone.
    world.advance(100);
    EXPECT_FALSE(called);
}

TEST(PurchasesStartup, AMissingOrInvalidStTxtIsCreatedEmptyAtLoad) {
    {
        TestWorld world;
        world.boot(false);
        // readSave() gives an optional, so a missing file would not compare equal to an empty
        // object.
        EXPECT_EQ(world.readSave("st.txt"), std::optional<json>(json::object()));
    }
    {
        TestWorld world;
        // An array is valid JSON but not the object this file must hold, so it is replaced both in
        // memory and on disk.
        world.writeSave("st.txt", json::array({1, 2}));
        Game& game = world.boot(false);
        EXPECT_EQ(game.store_utils.savedData, json::object());
        EXPECT_EQ(world.readSave("st.txt"), std::optional<json>(json::object()));
    }
}

// ---------------------------------------------------------------------------------------
// Transactions

TEST_F(Purchases, BuyingExtraLivesTwiceGoesToTheStoreTwiceAndReportsBoth) {
    boot();
    // Counting from 1 makes the round the expected total as well: after round 2 there are 2
    // purchases worth 99 * 2 = 198.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The third argument marks the product as consumable. Without it the second round would be
        // refused, because the first one leaves the product marked as owned.
        su().purchase(kLives, record(), true, 99);
        ASSERT_EQ(world.store->purchases.size(), static_cast<size_t>(round));
        EXPECT_EQ(world.store->purchases.back(), kLives);
        world.store->report("purchased", kLives);
        EXPECT_EQ(results.size(), static_cast<size_t>(round));
        EXPECT_EQ(results.back(), "purchased");
        EXPECT_EQ(game->ltv.data.numPurchases, round);
        EXPECT_EQ(game->ltv.data.purchaseAmount, 99 * round);
        EXPECT_EQ(events(std::string("store_utils: purchased ") + kLives), static_cast<size_t>(round));
        EXPECT_EQ(events(std::string("store_utils.purchase() ") + kLives), static_cast<size_t>(round));
        EXPECT_TRUE(toastShows("Purchase successful!"));
        EXPECT_EQ(toastColor(), kit::Colors::green());
        EXPECT_EQ(world.store->finished.size(), static_cast<size_t>(round));
        // The first toast has to be gone before the next round, or that round could find the old
        // one and take it for its own.
        world.advance(2500);
        EXPECT_FALSE(toastShows("Purchase successful!"));
    }
    EXPECT_TRUE(world.store->consumed.empty());  // consuming is Google Play's
    // Buying a consumable records ownership too; it just does not block the next purchase.
    EXPECT_EQ(su().isPurchased(kLives), std::optional<bool>(true));
    EXPECT_EQ((*world.readSave("st.txt"))[kLives], true);
}

TEST_F(AndroidPurchases, ABoughtConsumableIsConsumedAndConsumedLogsCancelled) {
    boot();
    su().purchase(kLives, record(), true, 99);
    world.store->report("purchased", kLives);
    // On Google Play a product cannot be bought again until it is consumed, so this follows the
    // purchase report at once.
    EXPECT_EQ(world.store->consumed, std::vector<std::string>{kLives});
    world.store->report("consumed", kLives);
    EXPECT_EQ(events("store_utils: cancelled"), 1u);
    EXPECT_EQ(results, std::vector<std::string>{"purchased"});  // consuming calls nobody back
    // Consuming answers with a transaction of its own, so two are finished: "purchased" and
    // "consumed".
    EXPECT_EQ(world.store->finished.size(), 2u);
}

// A store may report a purchase nobody is waiting for. With no held purchase there is no callback,
// price or toast, but ownership is still saved and the transaction is still finished.
TEST_F(Purchases, APurchasedTransactionWithNothingHeldOnlyMarksTheProductOwned) {
    boot();
    world.store->report("purchased", kNoAds);
    EXPECT_EQ(su().isPurchased(kNoAds), std::optional<bool>(true));
    EXPECT_EQ((*world.readSave("st.txt"))[kNoAds], true);
    EXPECT_FALSE(toastShows("Purchase successful!"));
    EXPECT_EQ(game->ltv.data.numPurchases, 0);
    EXPECT_EQ(events(std::string("store_utils: purchased ") + kNoAds), 0u);
    EXPECT_EQ(world.store->finished.size(), 1u);
}

TEST_F(Purchases, FailuresCallBackFailedAndShowTheErrorUnlessThePlayerCancelled) {
    boot();
    su().purchase(kLives, record(), true, 99);
    // The state is "failed" both times and only the error text differs, so it is the text that
    // keeps the toast away. The callback and the event come either way.
    world.store->report("failed", kLives, "SKErrorDomain: User cancelled the payment");
    EXPECT_EQ(results, std::vector<std::string>{"failed"});
    EXPECT_FALSE(game->toast.current());
    EXPECT_EQ(events("store_utils: failed"), 1u);

    su().purchase(kLives, record(), true, 99);
    world.store->report("failed", kLives, "Cannot connect to iTunes Store");
    EXPECT_EQ(results, (std::vector<std::string>{"failed", "failed"}));
    EXPECT_TRUE(toastShows("Cannot connect to iTunes Store"));
    EXPECT_EQ(toastColor(), kit::Colors::red());
    world.advance(2300);
    EXPECT_FALSE(toastShows("Cannot connect to iTunes Store"));
    EXPECT_EQ(events("store_utils: failed"), 2u);
    EXPECT_EQ(game->ltv.data.numPurchases, 0);
}

TEST_F(Purchases, ACancellationCallsBackCancelledOnce) {
    boot();
    su().purchase(kLives, record(), true, 99);
    world.store->report("cancelled", kLives);
    // The first report used up the held purchase. This one is still logged, which makes two
    // events, and the "purchased" after it counts as a purchase without a buyer.
    world.store->report("cancelled", kLives);  // nothing held any more
    world.store->report("purchased", kLives);
    EXPECT_EQ(results, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(events("store_utils: cancelled"), 2u);
    EXPECT_EQ(game->ltv.data.numPurchases, 0);
}

TEST_F(Purchases, ARefundMakesAProductBuyableAgain) {
    boot();
    su().purchase(kNoAds, record(), false);
    world.store->report("purchased", kNoAds);
    ASSERT_EQ(su().isPurchased(kNoAds), std::optional<bool>(true));
    EXPECT_EQ(game->ltv.data.numPurchases, 0);  // no price given: no value report

    // Owned and not consumable: refused before the store is asked.
    world.advance(2500);
    // The refusal comes before everything else: no store call, no purchase event and no callback,
    // so the counts checked below are still those of the first purchase.
    su().purchase(kNoAds, record(), false, 199);
    EXPECT_EQ(world.store->purchases.size(), 1u);
    EXPECT_TRUE(toastShows("Already purchased!"));
    EXPECT_EQ(toastColor(), kit::Colors::red());
    EXPECT_EQ(events(std::string("store_utils.purchase() ") + kNoAds), 1u);
    // This toast stays longer than the success toast: still up after 4900 ms, gone by 5300 ms.
    world.advance(4900);
    EXPECT_TRUE(toastShows("Already purchased!"));
    world.advance(400);
    EXPECT_FALSE(toastShows("Already purchased!"));
    EXPECT_EQ(results, std::vector<std::string>{"purchased"});

    world.store->report("refunded", kNoAds);
    // A refund stores false instead of removing the entry, so the answer is a known "no" rather
    // than an empty optional.
    EXPECT_EQ(su().isPurchased(kNoAds), std::optional<bool>(false));
    EXPECT_EQ((*world.readSave("st.txt"))[kNoAds], false);
    EXPECT_EQ(events(std::string("store_utils: refunded ") + kNoAds), 1u);
    su().purchase(kNoAds, record(), false, 199);
    // One purchase before the refund and one after it; the refused attempt in between never
    // reached the store.
    EXPECT_EQ(world.store->purchases.size(), 2u);
}

TEST_F(Purchases, ASecondPurchaseReplacesTheHeldOne) {
    boot();
    std::vector<std::string> first;
    su().purchase(
        kLives, [&](const std::string& r) { first.push_back(r); }, true, 99);
    // Only one purchase is held at a time, and the newer one takes over the callback and the price
    // together. The first caller is never told.
    su().purchase(kNoAds, record(), false);
    world.store->report("purchased", kNoAds);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(results, std::vector<std::string>{"purchased"});
    EXPECT_EQ(game->ltv.data.purchaseAmount, 0);  // the first purchase's price went with it
}

TEST_F(Purchases, ACallbackMayStartTheNextPurchase) {
    boot();
    // The held purchase must be cleared before its callback runs. Cleared afterwards, it would
    // take the purchase started inside the callback with it, and the second report would find
    // nobody waiting.
    su().purchase(
        kLives, [this](const std::string&) { su().purchase(kLives, record(), true, 99); }, true, 99);
    world.store->report("purchased", kLives);
    EXPECT_TRUE(su().purchaseHeld());
    world.store->report("purchased", kLives);
    // Only the inner purchase records its result, so there is one entry although two purchases
    // were paid: 99 + 99 = 198.
    EXPECT_EQ(results, std::vector<std::string>{"purchased"});
    EXPECT_EQ(game->ltv.data.purchaseAmount, 198);
}

TEST_F(Purchases, EveryTransactionIsFinishedWhateverItsState) {
    boot();
    const std::vector<std::string> states{"purchased", "restored", "refunded", "cancelled",
                                          "failed",    "consumed", "deferred"};
    // Nothing is held here and the last state is one StoreUtils does not know; it too must be
    // finished.
    for (const auto& s : states) world.store->report(s, kLives, "x");
    ASSERT_EQ(world.store->finished.size(), states.size());
    // Comparing state by state shows that each transaction is finished once and in the order it
    // arrived.
    for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(world.store->finished[i].state, states[i]);
    EXPECT_EQ(events("store_utils: Unknown tx event = deferred"), 1u);
}

TEST_F(Purchases, RestoreCallsBackAtTheFirstRestoredProduct) {
    boot();
    int restored = 0;
    su().restore([&] { ++restored; });
    EXPECT_EQ(world.store->restores, 1);
    world.store->report("restored", kNoAds);
    world.store->report("restored", kLives);
    // The callback is dropped after its first call, but products restored later are still marked
    // as owned.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(su().isPurchased(kNoAds), std::optional<bool>(true));
    EXPECT_EQ(su().isPurchased(kLives), std::optional<bool>(true));
    // An id that was never seen gives an empty optional. A refunded one would hold false and so
    // pass as true in a check like this.
    EXPECT_FALSE(su().isPurchased("com.orvanta.quibbly.other"));
}

TEST_F(Purchases, OwnershipSurvivesARestartAndCanMakePurchasesIsTheStores) {
    boot();
    world.store->report("purchased", kNoAds);
    EXPECT_TRUE(su().canMakePurchases());
    world.store->canPurchase = false;
    EXPECT_FALSE(su().canMakePurchases());
    world.restart(60);
    // Asked through world.game(), because the fixture's pointer was taken before the restart.
    EXPECT_EQ(world.game().store_utils.isPurchased(kNoAds), std::optional<bool>(true));
}

// ---------------------------------------------------------------------------------------
// The sandbox store

TEST(SandboxStore, TheSheetAsksToBuyAtThePriceAndReportsTheAnswer) {
    engine::TestEngine te(engineOn("ios"));
    // The last argument is the catalogue: product id to the title and price shown on the sheet.
    quibbly::SandboxStore store(te.engine(), true, {{kLives, {"Extra Lives", "$0.99"}}});
    std::vector<std::string> seen;
    // The callback finishes each transaction as the game would, which is what brings the
    // unfinished count back to 0 below.
    store.init("apple", [&](const quibbly::StoreTransaction& tx) {
        seen.push_back(tx.state + " " + tx.productIdentifier);
        store.finishTransaction(tx);
    });
    ASSERT_TRUE(store.isActive());
    store.purchase(kLives);
    ASSERT_TRUE(te.hasText("Buy Extra Lives for $0.99?"));
    EXPECT_TRUE(te.hasText("App Store"));
    ASSERT_TRUE(te.tap("Buy"));
    EXPECT_TRUE(seen.empty());  // the store answers on a later frame
    te.advance(20);
    EXPECT_EQ(seen, std::vector<std::string>{std::string("purchased ") + kLives});
    EXPECT_FALSE(store.isSheetShowing());

    // A product outside the catalogue can still be offered: its id stands in for the title.
    store.purchase("com.example.unknown");
    ASSERT_TRUE(te.hasText("Buy com.example.unknown for $0.99?"));
    ASSERT_TRUE(te.tap("Cancel"));
    te.advance(20);
    EXPECT_EQ(seen.back(), "cancelled com.example.unknown");
    EXPECT_EQ(store.unfinishedCount(), 0u);

    // Only the product that was bought comes back; the cancelled one was never owned.
    store.restore();
    te.advance(20);
    EXPECT_EQ(seen.back(), std::string("restored ") + kLives);
}

TEST(SandboxStore, GooglePlaySellsAnOwnedProductAgainOnlyAfterItIsConsumed) {
    engine::TestEngine te(engineOn("android"));
    quibbly::SandboxStore store(te.engine(), true);
    std::vector<quibbly::StoreTransaction> seen;
    // Keeps the transactions without finishing them, so the unfinished count can be checked at the
    // end.
    store.init("google", [&](const quibbly::StoreTransaction& tx) { seen.push_back(tx); });
    store.purchase(kLives);
    EXPECT_TRUE(te.hasText("Google Play"));
    te.tap("Buy");
    te.advance(20);
    // An owned product brings up no sheet: the store answers by itself with a failure on a later
    // frame.
    store.purchase(kLives);
    te.advance(20);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].state, "failed");
    EXPECT_EQ(seen[1].errorString, "Item already owned");
    EXPECT_FALSE(store.isSheetShowing());
    store.consumePurchase(kLives);
    te.advance(20);
    EXPECT_EQ(seen.back().state, "consumed");
    store.purchase(kLives);
    EXPECT_TRUE(store.isSheetShowing());
    // They are the purchase, the failure and the consumption. The last sheet is still unanswered
    // and has produced no transaction.
    EXPECT_EQ(store.unfinishedCount(), 3u);  // nobody finished them here
}

TEST(SandboxStore, OnADeviceWithoutAStoreNothingIsSold) {
    engine::TestEngine te;
    quibbly::SandboxStore store(te.engine(), false);
    // Any call to this callback fails the test, so it covers init() and purchase() together.
    store.init("apple", [](const quibbly::StoreTransaction&) { ADD_FAILURE() << "no transaction expected"; });
    EXPECT_FALSE(store.isActive());
    store.purchase(kLives);
    te.advance(20);
    EXPECT_FALSE(store.isSheetShowing());
    EXPECT_TRUE(te.engine().console().contains("store: not started"));
}

TEST(SandboxStore, TheGameBuysThroughTheSheet) {
    TestWorld world(onDevice("ios"));
    // Must be set before boot(), which builds the game on these services. The sandbox takes the
    // place of the fake store, so world.store is cleared and must not be used in this test.
    world.configureServices = [&](quibbly::PlatformServices& services) {
        services.store = std::make_unique<quibbly::SandboxStore>(
            world.engine(), true,
            std::map<std::string, quibbly::SandboxStore::Product>{{kLives, {"Extra Lives", "$0.99"}}});
        world.store = nullptr;
    };
    Game& game = world.boot(false);
    world.engine().scenes().registerScene("scene_title", [] { return std::make_unique<engine::Scene>(); });
    game.start();
    world.advance(20);
    std::vector<std::string> results;
    game.store_utils.purchase(
        kLives, [&](const std::string& r) { results.push_back(r); }, true, 99);
    ASSERT_TRUE(world.find("Buy Extra Lives for $0.99?"));
    ASSERT_TRUE(world.tap("Buy"));
    world.advance(20);
    EXPECT_EQ(results, std::vector<std::string>{"purchased"});
    EXPECT_TRUE(world.find("Purchase successful!"));
    EXPECT_EQ(game.ltv.data.purchaseAmount, 99);
    // The cast holds only because the hook above put a SandboxStore there.
    auto& sandbox = static_cast<quibbly::SandboxStore&>(*game.services().store);
    // The test finishes nothing itself, so a count of 0 means StoreUtils did.
    EXPECT_EQ(sandbox.unfinishedCount(), 0u);
}
