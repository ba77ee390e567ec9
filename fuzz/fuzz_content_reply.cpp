// Content replies: the celebrity file ("master.jsp") and the template file
// ("templates.jsp") as the content server might send them, through the loaders, the cache
// they save, the lie lists and a question drawn from what was built. The first byte picks
// the file.
#include "fuzz_world.h"
#include "model/person.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    quibbly::fuzz::FuzzWorld w;
    const bool templates = data[0] & 1;
    const std::string body = quibbly::fuzz::text(data + 1, size - 1);
    w.answer(templates ? "/quibbly/templates.jsp" : "/quibbly/master.jsp", body);
    auto& game = w.boot(false);
    bool done = false;
    if (templates) {
        game.template_.loadTemplates("templates", [&] { done = true; });
    } else {
        game.person.loadCelebs("master", [&] { done = true; });
    }
    for (int i = 0; i < 200 && !done; ++i) w.advance(50);
    if (!templates) {
        game.question.generateRandom(quibbly::TYPE_CELEB);
        // A second load within the cache's lifetime builds from the saved copy.
        game.person.loadCelebs("master", [] {});
        game.question.generateRandom(quibbly::TYPE_CELEB);
    }
    return 0;
}
