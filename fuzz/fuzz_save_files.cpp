// Save files as they may be found in the documents directory, with a digest that matches
// (a file the game wrote can still hold anything an earlier version or a damaged disk left):
// every module loads them at start-up, and the content, question and lives paths use them.
// The first byte picks the file.
#include <iterator>

#include "fuzz_world.h"
#include "model/person.h"

namespace {

const char* const kFiles[] = {"bsi.txt",           "celebs.txt",   "fb.txt",    "friends.txt", "gn.txt",
                              "heart_display.txt", "kiip.txt",     "lie.txt",   "ltv.txt",     "question.txt",
                              "rating.txt",        "settings.txt", "sound.txt", "st.txt",      "template.txt",
                              "templates.txt",     "language.txt", "fr.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    quibbly::fuzz::FuzzWorld w;
    w.writeSave(kFiles[data[0] % std::size(kFiles)], quibbly::fuzz::text(data + 1, size - 1));
    auto& game = w.boot(true);
    w.advance(1500);
    game.person.celebsFallback();
    game.question.generateRandom(quibbly::TYPE_CELEB);
    game.heart_display.addLives(1, nullptr, false);
    w.advance(1000);
    return 0;
}
