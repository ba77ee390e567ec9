#pragma once
// What a friend's accepted gift gives the player: one life, with no heart widget to update
// (the requests popup sits over whichever screen is showing). The game has no tickets.
#include <string>

#include "model/heart_display.h"
#include "social/fb_apprequests_popup.h"

namespace quibbly {

class LifeGifts final : public RequestAcceptor {
public:
    explicit LifeGifts(HeartDisplay& hearts) : m_hearts(hearts) {}
    void acceptLife() override { m_hearts.addLives(1); }
    bool acceptTicket(const std::string&) override { return false; }

private:
    HeartDisplay& m_hearts;
};

}  // namespace quibbly
