#pragma once
// Who the player is at the social network, as the server commands need it. The server link,
// the lifetime-value uploads and the game's rules read it; the social network's module
// (fb_utils) owns the session and implements it, and the Game hands it down.
#include <string>

namespace quibbly {

class PlayerIdentity {
public:
    virtual ~PlayerIdentity() = default;
    // True when an access token and a user id are saved and a login succeeded before.
    virtual bool IsLoggedIn() const = 0;
    // "&faid=<app id>" then "&fid=", "&fn=", "&fun=", "&floc=", "&fgen=", "&ftok=" for what the
    // session holds.
    virtual std::string generateFbParams() const = 0;
};

}  // namespace quibbly
