/*
 * Switches between named scenes by working through a queue of requests one at a time. gotoScene()
 * and removeScene() append a request; outside a phase drain() applies it at once, while inside one
 * it waits for the drain already running. For a change, apply() hides the current scene, creates
 * the next one if it does not exist yet and shows it. Scenes left behind stay in m_scenes, with
 * their views hidden, until they are removed.
 */
#include "scene.h"

#include "guard.h"
#include "stage.h"

namespace engine {

namespace {

// Marks the manager as inside a phase for the phase's duration, exceptions included.
struct PhaseGuard {
    bool& flag;
    explicit PhaseGuard(bool& f) : flag(f) { flag = true; }
    ~PhaseGuard() { flag = false; }
};

}  // namespace

void SceneManager::registerScene(const std::string& name, std::function<std::unique_ptr<Scene>()> factory) {
    m_factories[name] = std::move(factory);
}

Scene* SceneManager::scene(const std::string& name) {
    auto it = m_scenes.find(name);
    return it == m_scenes.end() ? nullptr : it->second.get();
}

void SceneManager::gotoScene(const std::string& name, const nlohmann::json& params) {
    m_pending.push_back({false, name, params});
    if (!m_inPhase) drain();
}

void SceneManager::gotoScene(const std::string& name, nlohmann::json&& params) {
    m_pending.push_back({false, name, std::move(params)});
    if (!m_inPhase) drain();
}

void SceneManager::removeScene(const std::string& name) {
    m_pending.push_back({true, name, nullptr});
    if (!m_inPhase) drain();
}

void SceneManager::drain() {
    // Requests made by a phase of one change are applied after it, in the order asked.
    while (!m_pending.empty()) {
        // Taken out of the queue before apply(), since the phases run there may append to
        // m_pending.
        Request r = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        apply(r);
        // A null value counts as empty too, so removals hand nothing over.
        if (releaseParams && !r.params.empty()) releaseParams(std::move(r.params));
    }
}

void SceneManager::apply(const Request& r) {
    if (r.remove) {
        auto it = m_scenes.find(r.name);
        if (it == m_scenes.end()) return;
        {
            PhaseGuard g(m_inPhase);
            runGuarded("a scene's destroy phase", [&] { it->second->destroy(); });
        }
        // Looked up again because destroy() ran in between.
        it = m_scenes.find(r.name);
        if (it == m_scenes.end()) return;
        if (it->second->m_view) it->second->m_view->removeSelf();
        m_scenes.erase(it);
        if (m_current == r.name) m_current.clear();
        return;
    }

    auto factory = m_factories.find(r.name);
    // An unknown name returns before anything is hidden, so the current scene stays up.
    if (factory == m_factories.end() || !factory->second) return;

    // Going to the scene already current hides it and shows it again, without a second create().
    if (Scene* old = scene(m_current)) {
        {
            PhaseGuard g(m_inPhase);
            runGuarded("a scene's hide phase", [&] { old->hide(); });
        }
        if (old->m_view) old->m_view->isVisible = false;
    }

    Scene* next = scene(r.name);
    if (!next) {
        std::unique_ptr<Scene> made = factory->second();
        if (!made) return;
        made->m_view = std::make_shared<Group>();
        made->m_view->name = r.name;
        m_stage.scenes().insert(made->m_view);
        next = made.get();
        // Stored before create(), so scene() finds it from there. next stays valid, as moving the
        // unique_ptr leaves the object in place.
        m_scenes[r.name] = std::move(made);
        PhaseGuard g(m_inPhase);
        runGuarded("a scene's create phase", [&] { next->create(*next->m_view, r.params); });
    }
    next->m_view->isVisible = true;
    next->m_view->toFront();
    next->m_view->touchVersion();
    // Changed after create() but before show(), so a removal asked for in show() finds the new
    // name here.
    m_current = r.name;
    PhaseGuard g(m_inPhase);
    runGuarded("a scene's show phase", [&] { next->show(r.params); });
}

}  // namespace engine
