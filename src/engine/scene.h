#pragma once
// Named scenes, created once and kept.
//
// gotoScene(name, params): the current scene gets hide (it is about to be hidden), its view
// is hidden; the new scene is created on first use (create, with its own view group inside
// the stage's scene layer), its view is shown on top, then it gets show (it has become
// visible). Going to the current scene runs hide then show. removeScene destroys a scene
// (destroy, then its view is removed). Scene changes requested from inside a scene phase
// are applied when that phase returns, so phases never nest.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "display.h"

namespace engine {

class Stage;

class Scene {
public:
    virtual ~Scene() = default;
    virtual void create(Group& view, const nlohmann::json& params) {
        (void)view;
        (void)params;
    }
    virtual void show(const nlohmann::json& params) { (void)params; }
    virtual void hide() {}
    virtual void destroy() {}
    Group& view() { return *m_view; }
    const std::shared_ptr<Group>& viewPtr() const { return m_view; }

private:
    friend class SceneManager;
    std::shared_ptr<Group> m_view;
};

class SceneManager {
public:
    explicit SceneManager(Stage& stage) : m_stage(stage) {}
    void registerScene(const std::string& name, std::function<std::unique_ptr<Scene>()> factory);
    void gotoScene(const std::string& name, const nlohmann::json& params = nlohmann::json::object());
    // The same, taking the parameters over without a copy (a board of thousands of entries).
    void gotoScene(const std::string& name, nlohmann::json&& params);
    void removeScene(const std::string& name);
    std::string currentSceneName() const { return m_current; }
    // Name of the overlay scene; this engine shows none, so it is empty.
    std::string overlaySceneName() const { return m_overlay; }
    Scene* scene(const std::string& name);  // nullptr when not created
    bool hasScene(const std::string& name) const { return m_factories.count(name) > 0; }

    // Takes the parameters of an applied change once its phases are over; without it they are
    // freed at once. The engine frees large ones off the game thread this way.
    std::function<void(nlohmann::json&&)> releaseParams;

private:
    struct Request {
        bool remove = false;  // removeScene rather than gotoScene
        std::string name;
        nlohmann::json params;
    };
    void apply(const Request& r);
    void drain();
    Stage& m_stage;
    std::map<std::string, std::function<std::unique_ptr<Scene>()>> m_factories;
    std::map<std::string, std::unique_ptr<Scene>> m_scenes;
    std::string m_current, m_overlay;
    bool m_inPhase = false;
    std::vector<Request> m_pending;  // asked for during a phase, applied after it
};

}  // namespace engine
