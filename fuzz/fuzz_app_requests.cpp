// The app requests reply (Games_GetAppRequests) of a logged-in player: the list the title
// screen fetches at start-up, the requests popup's rows (gifts and asks, their senders'
// names and picture addresses), and a tap on each row's button (accepting a gift, sending a
// life back), with whatever the server sends.
#include "fuzz_world.h"
#include "kit/buttons.h"
#include "social/fb_apprequests_popup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibbly::fuzz::FuzzWorld w;
    w.logInBefore();
    // Every command POST gets the input: the fetch, and whatever the rows' buttons send.
    w.answer("/es/s/CP", quibbly::fuzz::text(data, size));
    auto& game = w.boot(true);
    w.advance(4000);  // the check-in's time-out, the title screen and its fetch
    auto& popup = game.fb_apprequests_popup;
    if (!popup.popupGroup) {
        quibbly::AppRequestsOptions o;
        o.forceCheck = true;
        popup.getAppRequests(nullptr, o);
        w.advance(500);
    }
    for (size_t row = 0; row < 4 && popup.popupGroup && popup.popupGroup->list; ++row) {
        auto* view = popup.popupGroup->list->rowView(row);
        if (!view) continue;
        for (const auto& c : view->children()) {
            if (auto* b = dynamic_cast<kit::Button*>(c.get())) {
                const auto r = b->contentBounds();
                w.testEngine().tapAt((r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2);
                w.advance(300);
                break;
            }
        }
    }
    w.advance(2000);
    return 0;
}
