#pragma once
// What the two social popups (the life requests and the friend picker) share: button options
// given as a record (the callers' form: `text`, `fontSize`, `fontNum`, `fixedWidth`,
// `fixedHeight`, `textColor` as a palette name), and the popup frame (a dim that takes every
// touch, the box in the skin's dialog colours, the close button at its top-right corner).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/display.h"
#include "kit/buttons.h"

namespace engine {
class Engine;
}
namespace kit {
class Screen;
}

namespace quibbly {

class Globals;

kit::ButtonOptions buttonOptionsFromJson(const nlohmann::json& options);

// A button from the caller's image and options; without an image, a plain-text button showing
// the options' text.
kit::ButtonPtr newCallerButton(kit::Buttons& buttons, const std::string& file, const nlohmann::json& options,
                               std::function<void()> onClick, engine::Group* group);

struct PopupFrame {
    std::shared_ptr<engine::Rect> dim;
    std::shared_ptr<engine::RoundedRect> box;
    kit::ButtonPtr closeButton;
};
// Draws the frame into group, the box of w x h centred on the screen.
PopupFrame drawPopupFrame(engine::Engine& engine, kit::Buttons& buttons, const Globals& globals,
                          const kit::Screen& screen, engine::Group& group, double w, double h,
                          std::function<void()> onClose);

}  // namespace quibbly
