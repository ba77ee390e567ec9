// The check-in reply (Games_GetSettings2): every settings key the server may set, the
// server dialog, and what starts from the reply (analytics, ads and the house offers, rewards,
// attribution), then a visit to the title screen's ad moments.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibbly::fuzz::FuzzWorld w;
    w.answer("Games_GetSettings2", quibbly::fuzz::text(data, size));
    auto& game = w.boot(true);
    w.advance(1200);
    game.ads.possiblyShowInterstitial();
    game.ads.possiblyShowExitAd();
    w.advance(1500);
    return 0;
}
