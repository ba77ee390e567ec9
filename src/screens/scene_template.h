#pragma once
// `scene_template`: where the player makes quizzes about themselves. One template at a time:
// its prompt, then its choices in a random order (only those that fit above the Save button),
// each with a check (true about me) and a cross (not true about me). Save becomes usable once
// half of the shown choices are marked; the marked choices, as statements, go to the command
// server, the template is recorded as completed and the next uncompleted one follows.
//
// The scene is made once and kept, and so is the current template: coming back continues
// with the template after the one last shown. The template's objects are made for each
// template and removed before the next one and when the scene is hidden. A save reply that
// comes after the screen was left still records the completion, but lays out nothing.
// Game thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "kit/buttons.h"
#include "model/template.h"
#include "screens/checkbox.h"
#include "screens/scene_modules.h"
#include "server/requests.h"

namespace quibbly {

class SceneTemplate : public engine::Scene {
public:
    static constexpr const char* kName = "scene_template";
    static constexpr double kSaveHeight = 45;
    static constexpr double kSaveWidth = 45.0 * 641 / 165;
    static constexpr double kSaveDisabledAlpha = 0.4;
    static constexpr double kChoiceGap = 14;
    static constexpr double kToggleSize = 34;
    static constexpr int64_t kSaveTimeoutMs = 5000;
    static constexpr int64_t kNextTemplateDelayMs = 800;

    // The game's modules this screen calls, under their names in the Game, which hands them
    // over when it registers the screen.
    struct Modules {
        kit::Buttons& buttons;
        CheckboxModule& checkbox;
        engine::SceneManager& composer;
        engine::Engine& engine;
        FbUtils& fb_utils;
        kit::Fonts& fonts;
        const Globals& globals;
        PopupInstructionsTemplate& popup_instructions_template;
        ServerRequests& requests;
        const kit::Screen& screen;
        TemplateStore& template_;
        kit::Toast& toast;
        kit::Utils& utils;
        kit::UtilsRandom& utils_random;
    };
    explicit SceneTemplate(Modules game);

    void create(engine::Group& view, const nlohmann::json& params) override;
    void show(const nlohmann::json& params) override;
    void hide() override;

    // Shows the next uncompleted template after the current one (wrapping round to the
    // first); with none left, the title screen. True when a template is displayed.
    bool nextTemplateStep();
    // The marking rule for row r (from 1) and Save.
    void onToggle(int row);
    void onSave();
    // The save request's body after "Command=Games_QuibblySaveFacts" and the two parameter
    // strings: the template id and a facts/truths pair per marked row, from the top.
    std::string factsParameters() const;

    // The template on show (none at first and after the last one was completed).
    std::optional<Template> currentTemplate;

    kit::ButtonPtr backButton;
    struct Row {
        std::string choice;
        std::shared_ptr<engine::Group> group;  // background and text
        std::shared_ptr<engine::Image> background;
        std::shared_ptr<kit::WrappedText> text;
        std::shared_ptr<Checkbox> check, cross;
    };
    std::shared_ptr<engine::Group> templateGroup;
    std::shared_ptr<kit::WrappedText> promptText;
    std::vector<Row> rows;  // the shown choices, top to bottom
    std::vector<std::shared_ptr<engine::Image>> dividers;
    kit::ButtonPtr saveButton;

private:
    void displayTemplate(const Template& t);
    void removeTemplateObjects();
    void setSaveEnabled(bool enabled);
    Modules m_game;
    TimedRequest m_saveRequest;
    bool m_showing = false;
};

}  // namespace quibbly
