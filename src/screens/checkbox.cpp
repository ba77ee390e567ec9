/*
 * Makes on/off toggles out of two stacked images, where switching one on can switch a linked one
 * off. newCheckbox wires the touch listener, which flips the state through setState and then calls
 * the owner's callback, so the callback already reads the new state.
 */
#include "screens/checkbox.h"

#include "engine/engine.h"
#include "kit/sounds.h"

namespace quibbly {

void Checkbox::setState(bool on) {
    m_state = on;
    if (m_on) m_on->isVisible = on;
    if (m_off) m_off->isVisible = !on;
    touchVersion();
    if (on) {
        // The nested call passes false and so never comes back here. The link works one way: for a
        // mutual pair, each toggle needs its own setOppositeCheckbox.
        if (auto other = m_ocb.lock(); other && other.get() != this && other->getState()) other->setState(false);
    }
}

CheckboxModule::CheckboxModule(engine::Engine& engine, kit::Sounds& sounds) : m_engine(engine), m_sounds(sounds) {}

const char* CheckboxModule::onFile(int type) {
    return type == Checkbox::TYPE_X ? "images/x_selected_110.png" : "images/checkmark_selected_110.png";
}

const char* CheckboxModule::offFile(int type) {
    return type == Checkbox::TYPE_X ? "images/x_unselected_110.png" : "images/checkmark_unselected_110.png";
}

std::shared_ptr<Checkbox> CheckboxModule::newCheckbox(engine::Group* parent, CheckboxOptions options) {
    auto box = std::make_shared<Checkbox>();
    box->name = options.type == Checkbox::TYPE_X ? "checkbox x" : "checkbox check";
    box->type = options.type;
    box->size = options.size;
    box->index = options.index;
    box->keyFocusable = true;  // Space flips it as a touch does
    box->touchCallback = std::move(options.touchCallback);
    if (options.ocb) box->setOppositeCheckbox(options.ocb);

    auto& display = m_engine.display();
    box->m_off = display.newImage(box.get(), offFile(box->type), box->size, box->size);
    box->m_off->alpha = Checkbox::kOffAlpha;
    box->m_on = display.newImage(box.get(), onFile(box->type), box->size, box->size);

    // The box stores this listener, so a shared pointer inside it would keep the box alive for
    // good.
    std::weak_ptr<Checkbox> weak = box;
    box->addTouchListener([this, weak](engine::TouchEvent& ev) {
        auto self = weak.lock();
        if (!self) return false;
        if (ev.phase == engine::TouchEvent::Phase::began) {
            m_sounds.playFast(m_sounds.get("gentle_sweet_click_fast"));
            self->setState(!self->getState());
            if (self->touchCallback) self->touchCallback(*self);
        }
        return true;
    });

    // Needs both images in place to hide one of them; starting on also switches off a linked
    // opposite.
    box->setState(options.state);
    if (parent) parent->insert(box);
    return box;
}

}  // namespace quibbly
