/*
 * Moves numeric properties of display objects over time. to() and from() only file a tween in
 * m_tweens; the work happens in step(), which drops dead tweens, waits out the delay, fixes start
 * and end values through begin(), then writes eased values until the tween is erased. User
 * callbacks run inside step() and may change the map, so no iterator or reference into it is
 * trusted across one. Tweens are walked in id order, so when two move the same property the newer
 * one writes last.
 */
#include "transitions.h"

#include <algorithm>
#include <vector>

#include "display.h"
#include "guard.h"

namespace engine {

TransitionId Transitions::to(const std::shared_ptr<DisplayObject>& obj, TweenParams params) {
    if (!obj || obj->isRemoved()) return 0;
    Tween tw;
    tw.id = m_nextId++;
    tw.obj = obj;
    tw.params = std::move(params);
    // step() compares its nowMs with this value, so both have to come from the same clock. Without
    // a source the start is 0.
    tw.startMs = m_now ? m_now() : 0;
    TransitionId id = tw.id;
    m_tweens.emplace(id, std::move(tw));
    return id;
}

TransitionId Transitions::from(const std::shared_ptr<DisplayObject>& obj, TweenParams params) {
    if (!obj || obj->isRemoved()) return 0;
    Tween tw;
    tw.id = m_nextId++;
    tw.obj = obj;
    tw.startMs = m_now ? m_now() : 0;
    // The object jumps to the given values now and moves back to where it was; the channels
    // are fixed here, so begin() does not read the start values again.
    auto fix = [&](std::optional<double>& given, double& member, std::optional<Channel>& ch) {
        if (!given) return;
        // With obj->x at 100 and 20 given, the channel runs from 20 to 100 and the object stands
        // at 20 at once, also during the delay.
        ch = Channel{*given, member};
        member = *given;
        given.reset();
    };
    fix(params.x, obj->x, tw.x);
    fix(params.y, obj->y, tw.y);
    fix(params.xScale, obj->xScale, tw.xScale);
    fix(params.yScale, obj->yScale, tw.yScale);
    fix(params.rotation, obj->rotation, tw.rotation);
    fix(params.alpha, obj->alpha, tw.alpha);
    obj->touchVersion();
    // Moved only after the fix() calls, which read and empty the optionals in params.
    tw.params = std::move(params);
    TransitionId id = tw.id;
    m_tweens.emplace(id, std::move(tw));
    return id;
}

void Transitions::cancel(TransitionId id) { m_tweens.erase(id); }

// Tweens whose object has already been destroyed are swept out on the same walk, whichever object
// was asked for.
void Transitions::cancelAllOf(const DisplayObject* obj) {
    for (auto it = m_tweens.begin(); it != m_tweens.end();) {
        auto locked = it->second.obj.lock();
        if (!locked || locked.get() == obj)
            it = m_tweens.erase(it);
        else
            ++it;
    }
}

bool Transitions::isRunning(TransitionId id) const {
    auto it = m_tweens.find(id);
    return it != m_tweens.end() && it->second.params.owner.alive();
}

// Counts delayed tweens too, and those whose object or owner has ended until step() removes them.
size_t Transitions::activeCount() const { return m_tweens.size(); }

// Properties without a target keep an empty channel, which step() skips, so other code may go on
// changing them meanwhile.
void Transitions::begin(Tween& tw, DisplayObject& obj) {
    tw.started = true;
    auto read = [](std::optional<double>& target, double current, std::optional<Channel>& ch) {
        if (target) ch = Channel{current, *target};
    };
    read(tw.params.x, obj.x, tw.x);
    read(tw.params.y, obj.y, tw.y);
    read(tw.params.xScale, obj.xScale, tw.xScale);
    read(tw.params.yScale, obj.yScale, tw.yScale);
    read(tw.params.rotation, obj.rotation, tw.rotation);
    read(tw.params.alpha, obj.alpha, tw.alpha);
}

void Transitions::step(int64_t nowMs) {
    if (m_tweens.empty()) return;
    // Callbacks may start and cancel transitions: walk the ids present now, and look each one
    // up again before touching it. New transitions take their first step next frame.
    std::vector<TransitionId> ids;
    ids.reserve(m_tweens.size());
    for (const auto& [id, tw] : m_tweens) ids.push_back(id);

    for (TransitionId id : ids) {
        auto it = m_tweens.find(id);
        if (it == m_tweens.end()) continue;
        Tween& tw = it->second;
        auto obj = tw.obj.lock();
        if (!obj || obj->isRemoved() || !tw.params.owner.alive()) {
            m_tweens.erase(it);
            continue;
        }
        int64_t begins = tw.startMs + tw.params.delay;
        if (nowMs < begins) continue;
        if (!tw.started) {
            begin(tw, *obj);
            if (tw.params.onStart) {
                // Called through a copy: the callback may cancel this transition, which destroys
                // the stored function while it runs.
                auto onStart = tw.params.onStart;
                runGuarded("a transition start", onStart);
                // The callback may have erased the entry, removed the object or ended the owner,
                // so the checks made before it are repeated.
                it = m_tweens.find(id);
                if (it == m_tweens.end()) continue;
                obj = it->second.obj.lock();
                if (!obj || obj->isRemoved() || !it->second.params.owner.alive()) {
                    m_tweens.erase(it);
                    continue;
                }
            }
        }
        Tween& t = it->second;
        // With begins at 1100 and time 500, a step at 1225 gives 0.25; a linear move from 10 to 30
        // then stands at 15. A time of 0 or less finishes on the first step after the delay and
        // avoids the division.
        double progress = t.params.time <= 0 ? 1.0 : std::min(1.0, double(nowMs - begins) / double(t.params.time));
        easing::Fn ease = t.params.easing ? t.params.easing : easing::linear;
        // The last step lands exactly on the targets, whatever the easing gives at 1.
        double e = progress >= 1.0 ? 1.0 : ease(progress);
        auto apply = [e](const std::optional<Channel>& ch, double& member) {
            if (ch) member = ch->from + (ch->to - ch->from) * e;
        };
        apply(t.x, obj->x);
        apply(t.y, obj->y);
        apply(t.xScale, obj->xScale);
        apply(t.yScale, obj->yScale);
        apply(t.rotation, obj->rotation);
        apply(t.alpha, obj->alpha);
        obj->touchVersion();
        if (progress >= 1.0) {
            // Gone before its completion runs, so cancelling it from there is harmless.
            auto done = std::move(t.params.onComplete);
            m_tweens.erase(it);
            if (done) runGuarded("a transition completion", done);
        }
    }
}

}  // namespace engine
