#pragma once
// `checkbox`: the check/cross toggle of the play and quiz-making screens. A toggle is a
// group centred on its position holding an on image and an off image (the off image at
// opacity 0.33); exactly one of them is visible. Two toggles can be linked as opposites, so
// that switching one on switches the other off: a row of the play screen is unmarked, checked
// or crossed.
//
// A touch-down plays the short click, flips the state and calls touchCallback with the
// toggle; every phase of the touch is consumed. Toggles are not kit buttons: disableButtons
// does not affect them. Game thread only.
#include <functional>
#include <memory>

#include "engine/display.h"

namespace engine {
class Engine;
}
namespace kit {
class Sounds;
}

namespace quibbly {

class Checkbox;

struct CheckboxOptions {
    int type = 1;  // Checkbox::TYPE_CHECK or Checkbox::TYPE_X
    double size = 44;
    bool state = false;
    std::function<void(Checkbox&)> touchCallback;
    std::shared_ptr<Checkbox> ocb;  // the opposite toggle (may be linked later)
    int index = 0;                  // the row number, for the callback's use
};

class Checkbox : public engine::Group {
public:
    static constexpr int TYPE_CHECK = 1;
    static constexpr int TYPE_X = 2;
    static constexpr double kOffAlpha = 0.33;

    int type = TYPE_CHECK;
    double size = 44;
    int index = 0;
    std::function<void(Checkbox&)> touchCallback;

    bool getState() const { return m_state; }
    // Shows the matching image; switching on also switches the opposite toggle off (without
    // calling its callback).
    void setState(bool on);
    void setOppositeCheckbox(const std::shared_ptr<Checkbox>& other) { m_ocb = other; }
    std::shared_ptr<Checkbox> oppositeCheckbox() const { return m_ocb.lock(); }

    const std::shared_ptr<engine::Image>& onImage() const { return m_on; }
    const std::shared_ptr<engine::Image>& offImage() const { return m_off; }

private:
    friend class CheckboxModule;
    bool m_state = false;
    std::weak_ptr<Checkbox> m_ocb;
    std::shared_ptr<engine::Image> m_on, m_off;
};

class CheckboxModule {
public:
    CheckboxModule(engine::Engine& engine, kit::Sounds& sounds);
    // The module's `new`: builds a toggle, applies its initial state and inserts it into
    // parent (when given).
    std::shared_ptr<Checkbox> newCheckbox(engine::Group* parent, CheckboxOptions options = {});

    static const char* onFile(int type);
    static const char* offFile(int type);

private:
    engine::Engine& m_engine;
    kit::Sounds& m_sounds;
};

}  // namespace quibbly
