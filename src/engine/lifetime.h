#pragma once
// Lifetime: ties callbacks to the object that asked for them, so that none runs after it is gone.
//
// An object whose callbacks may come back after it has gone (a timer, a transition, an HTTP
// completion, an alert's answer, a service's outcome, a background job's result) holds one
// Lifetime as its last member; declared last, it ends before the other members are destroyed.
// Timers and transitions take the Owner handle and are cancelled when it goes (a repeating
// timer does not tick on as a no-op). Any other callback is wrapped with bind(): the wrapper
// does nothing once the lifetime has ended, so the completion is dropped. renew() ends the
// current lifetime and starts a fresh one, for objects that live on but whose earlier asks
// must not come back (a screen shown again).
//
// Game thread only: an Owner is checked where its callback runs, which is always the game
// thread; a background job must not check one.
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// A handle on a Lifetime: cheap to copy, says whether the lifetime it was taken from is still
// going. A default Owner belongs to nothing and never ends (what unowned timers use).
class Owner {
public:
    Owner() = default;
    bool alive() const { return !m_owned || !m_token.expired(); }

private:
    friend class Lifetime;
    explicit Owner(const std::shared_ptr<const int>& token) : m_token(token), m_owned(true) {}
    std::weak_ptr<const int> m_token;
    bool m_owned = false;
};

class Lifetime {
public:
    Lifetime() : m_token(std::make_shared<const int>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Owner owner() const { return Owner(m_token); }
    // Ends this lifetime early (a destructor that does work which may call back); the object
    // owns nothing from here on, and owners taken later are ended as well.
    void end() { m_token.reset(); }
    // Ends the current lifetime and starts a new one: what was owned before never runs.
    void renew() { m_token = std::make_shared<const int>(0); }
    bool ended() const { return !m_token; }

    // fn, wrapped to run only while this lifetime lasts. Once it has ended the wrapper does
    // nothing and returns a default value (false for a bool, nothing for void).
    template <class F>
    auto bind(F fn) const {
        return [owner = owner(), fn = std::move(fn)](auto&&... args) mutable {
            using R = decltype(fn(std::forward<decltype(args)>(args)...));
            if (!owner.alive()) {
                if constexpr (std::is_void_v<R>) {
                    return;
                } else {
                    return R{};
                }
            }
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const int> m_token;
};

}  // namespace engine
