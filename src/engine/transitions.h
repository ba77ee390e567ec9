#pragma once
// Animated transitions of x, y, xScale, yScale, rotation and alpha.
//
// Progress is split from time: step(now) turns elapsed time into progress t in [0, 1], the
// easing maps t, and the eased value interpolates each property from its start value (read
// when the delay has passed) to its target. A transition holds its object weakly: an object
// that was destroyed ends its transitions silently, and so does a transition whose owner
// (TweenParams::owner, lifetime.h) has gone. Cancelling is harmless at any time, including
// from the transition's own completion.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "easing.h"
#include "lifetime.h"

namespace engine {

class DisplayObject;

using TransitionId = uint64_t;  // 0 is never a valid id

struct TweenParams {
    std::optional<double> x, y, xScale, yScale, rotation, alpha;
    int64_t time = 500;
    int64_t delay = 0;
    easing::Fn easing = easing::linear;
    std::function<void()> onStart;
    std::function<void()> onComplete;
    // When this ends, the transition ends where it is, without its start or completion.
    Owner owner;
};

class Transitions {
public:
    // Animates from the object's current values to the given ones.
    TransitionId to(const std::shared_ptr<DisplayObject>& obj, TweenParams params);
    // Animates from the given values to the object's current values (set at once to the given ones).
    TransitionId from(const std::shared_ptr<DisplayObject>& obj, TweenParams params);
    void cancel(TransitionId id);
    // Cancels every transition of one object.
    void cancelAllOf(const DisplayObject* obj);
    bool isRunning(TransitionId id) const;
    size_t activeCount() const;

    // Run loop only.
    void step(int64_t nowMs);
    void setNowSource(std::function<int64_t()> now) { m_now = std::move(now); }

private:
    struct Channel {
        double from = 0, to = 0;
    };
    struct Tween {
        TransitionId id;
        std::weak_ptr<DisplayObject> obj;
        TweenParams params;
        int64_t startMs;  // creation time; properties start moving at startMs + delay
        bool started = false;
        std::optional<Channel> x, y, xScale, yScale, rotation, alpha;
    };
    void begin(Tween& tw, DisplayObject& obj);
    std::map<TransitionId, Tween> m_tweens;  // ordered by id: creation order
    std::function<int64_t()> m_now;
    TransitionId m_nextId = 1;
};

}  // namespace engine
