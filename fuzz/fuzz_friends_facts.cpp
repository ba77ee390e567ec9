// The friends' facts reply (Games_QuibblyGetFacts): friends, their facts, and the lie
// lists and questions built from them.
#include "fuzz_world.h"
#include "model/person.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibbly::fuzz::FuzzWorld w;
    w.answer("Games_QuibblyGetFacts", quibbly::fuzz::text(data, size));
    auto& game = w.boot(false);
    bool done = false;
    game.person.loadFriends([&] { done = true; });
    for (int i = 0; i < 250 && !done; ++i) w.advance(50);
    game.question.generateRandom(quibbly::TYPE_FRIEND);
    return 0;
}
