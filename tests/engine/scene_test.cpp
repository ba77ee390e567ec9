// The scene manager: scenes created once, the order of phases, changes asked for inside a
// phase applied after it.
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stage.h"

namespace engine {
namespace {

// Drives a SceneManager over a real Stage with scenes that write to one shared Log, so that a test
// can compare the whole sequence of phases with the lines it expects. The fixture registers a
// factory for each scene name and counts the factory runs, which tells a scene that is reused from
// one that is built again. During create and show, a scene's hook runs between the opening line
// and the "done" line, so a scene change asked for there would show up nested if it were not held
// back until the phase returns.
struct Log {
    std::vector<std::string> lines;
};

class LoggingScene : public Scene {
public:
    LoggingScene(std::string name, Log& log, std::function<void(const std::string& phase)> hook = {})
        : m_name(std::move(name)), m_log(log), m_hook(std::move(hook)) {}
    void create(Group& view, const nlohmann::json& params) override {
        // value() throws on JSON null, so a gotoScene without parameters must still hand over an
        // object; "-" then marks the missing mode. The expected lines carry no "(hidden)", which
        // pins that the view is already visible during create.
        m_log.lines.push_back(m_name + ".create " + params.value("mode", "-") + (view.isVisible ? "" : " (hidden)"));
        // The hook is optional, and calling an empty std::function would throw.
        if (m_hook) m_hook("create");
        m_log.lines.push_back(m_name + ".create done");
    }
    void show(const nlohmann::json& params) override {
        m_log.lines.push_back(m_name + ".show " + params.value("mode", "-"));
        if (m_hook) m_hook("show");
        m_log.lines.push_back(m_name + ".show done");
    }
    void hide() override {
        m_log.lines.push_back(m_name + ".hide");
        if (m_hook) m_hook("hide");
    }
    void destroy() override { m_log.lines.push_back(m_name + ".destroy"); }

private:
    std::string m_name;
    Log& m_log;
    std::function<void(const std::string&)> m_hook;
};

class SceneTest : public ::testing::Test {
protected:
    Stage stage;
    SceneManager scenes{stage};
    Log log;
    int created = 0;

    // The factory runs on a later visit, not here, so name and hook are captured by value. The
    // hook is copied into each scene made, so a scene built again after removal gets it too.
    void add(const std::string& name, std::function<void(const std::string&)> hook = {}) {
        scenes.registerScene(name, [this, name, hook] {
            ++created;
            return std::make_unique<LoggingScene>(name, log, hook);
        });
    }
};

// The second visits log no create, and each show gets the parameters of its own visit: "celeb"
// first, then "friend". The old scene is hidden before the new one is created.
TEST_F(SceneTest, PhasesInOrderAndEachSceneCreatedOnce) {
    add("title");
    add("game");
    scenes.gotoScene("title");
    scenes.gotoScene("game", {{"mode", "celeb"}});
    scenes.gotoScene("title");
    scenes.gotoScene("game", {{"mode", "friend"}});
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "title.create -", "title.create done", "title.show -", "title.show done", "title.hide",
                             "game.create celeb", "game.create done", "game.show celeb", "game.show done", "game.hide",
                             "title.show -", "title.show done", "title.hide", "game.show friend", "game.show done"}));
    EXPECT_EQ(created, 2);
    EXPECT_EQ(scenes.currentSceneName(), "game");
    EXPECT_EQ(scenes.overlaySceneName(), "");
}

TEST_F(SceneTest, OnlyTheCurrentViewIsVisibleAndOnTop) {
    add("a");
    add("b");
    scenes.gotoScene("a");
    scenes.gotoScene("b");
    Group& a = scenes.scene("a")->view();
    Group& b = scenes.scene("b")->view();
    EXPECT_FALSE(a.isVisible);
    EXPECT_TRUE(b.isVisible);
    EXPECT_EQ(b.parent(), &stage.scenes());
    scenes.gotoScene("a");
    EXPECT_TRUE(a.isVisible);
    EXPECT_FALSE(b.isVisible);
    // The last child is drawn on top. With two views, index 1 is that place, so returning to "a"
    // must restack it above "b" as well as show it.
    EXPECT_EQ(stage.scenes().indexOf(&a), 1);
}

TEST_F(SceneTest, GoingToTheCurrentSceneRunsHideThenShow) {
    add("a");
    scenes.gotoScene("a");
    log.lines.clear();
    scenes.gotoScene("a", {{"mode", "again"}});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.hide", "a.show again", "a.show done"}));
    EXPECT_TRUE(scenes.scene("a")->view().isVisible);
    EXPECT_EQ(created, 1);
}

TEST_F(SceneTest, ChangeAskedForInsideAPhaseRunsAfterThatPhaseReturns) {
    add("loader", [this](const std::string& phase) {
        if (phase == "show") scenes.gotoScene("title", {{"mode", "from loader"}});
    });
    add("title", [this](const std::string& phase) {
        if (phase == "create") {
            // "loader" is already hidden here, but the current name moves on only after the new
            // scene's create.
            EXPECT_EQ(scenes.currentSceneName(), "loader");
        }
    });
    // This one call also carries out the change to "title" that the hook asks for, with no further
    // step needed.
    scenes.gotoScene("loader");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"loader.create -", "loader.create done", "loader.show -",
                                                   "loader.show done", "loader.hide", "title.create from loader",
                                                   "title.create done", "title.show from loader", "title.show done"}));
    EXPECT_EQ(scenes.currentSceneName(), "title");
}

TEST_F(SceneTest, RemoveSceneDestroysAndTheNextVisitCreatesAgain) {
    add("a");
    add("b");
    scenes.gotoScene("a");
    scenes.gotoScene("b");
    // A weak pointer doesn't keep the view alive, so it expires only if the stage's group has let
    // go of it too.
    std::weak_ptr<Group> view = scenes.scene("a")->viewPtr();
    scenes.removeScene("a");
    EXPECT_EQ(scenes.scene("a"), nullptr);
    EXPECT_TRUE(view.expired());
    EXPECT_EQ(log.lines.back(), "a.destroy");
    scenes.gotoScene("a");
    // Factory runs: "a", "b", then "a" again.
    EXPECT_EQ(created, 3);
    scenes.removeScene("never made");  // harmless
}

TEST_F(SceneTest, UnknownSceneChangesNothing) {
    add("a");
    scenes.gotoScene("a");
    log.lines.clear();
    // The name must be looked up before anything is hidden, or "a" would log a hide here.
    scenes.gotoScene("missing");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(scenes.currentSceneName(), "a");
}

TEST_F(SceneTest, ParametersTakenOverReachThePhasesAndAreReleasedAfterThem) {
    add("board");
    std::vector<nlohmann::json> released;
    scenes.releaseParams = [&](nlohmann::json&& p) {
        // Released only once the phases that read them are over.
        EXPECT_EQ(log.lines.back(), "board.show done");
        released.push_back(std::move(p));
    };
    nlohmann::json params{{"mode", "big"}, {"entries", nlohmann::json::array({1, 2, 3})}};
    scenes.gotoScene("board", std::move(params));
    EXPECT_EQ(log.lines.at(2), "board.show big");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0]["entries"].size(), 3u);
    scenes.gotoScene("board");  // empty parameters: nothing to release
    EXPECT_EQ(released.size(), 1u);
}

}  // namespace
}  // namespace engine
