/*
 * Turns a caller's loose JSON record into typed button options, and draws the common frame of a
 * popup. newCallerButton passes the record through buttonOptionsFromJson, then sets the group and
 * drag behaviour itself. drawPopupFrame puts the dim, the box and the close button into one group
 * and hands them back as a PopupFrame.
 */
#include "social/social_popup_parts.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/popups.h"
#include "kit/screen.h"

namespace quibbly {

// Keeps the kit's default for a member that is missing or of the wrong type, so a bad record never
// fails.
kit::ButtonOptions buttonOptionsFromJson(const nlohmann::json& options) {
    kit::ButtonOptions o;
    if (!options.is_object()) return o;
    auto num = [&](const char* key) -> std::optional<double> {
        auto it = options.find(key);
        if (it != options.end() && it->is_number()) return it->get<double>();
        return std::nullopt;
    };
    if (auto it = options.find("text"); it != options.end() && it->is_string()) o.text = it->get<std::string>();
    if (auto v = num("fontSize")) o.fontSize = *v;
    // The cast drops a fraction: 2.9 becomes 2.
    if (auto v = num("fontNum")) o.fontNum = static_cast<int>(*v);
    if (auto v = num("fixedWidth")) o.fixedWidth = *v;
    if (auto v = num("fixedHeight")) o.fixedHeight = *v;
    // A name the palette does not know leaves the default colour in place.
    if (auto it = options.find("textColor"); it != options.end() && it->is_string())
        if (auto c = kit::Colors::byName(it->get<std::string>())) o.textColor = (*c)();
    return o;
}

kit::ButtonPtr newCallerButton(kit::Buttons& buttons, const std::string& file, const nlohmann::json& options,
                               std::function<void()> onClick, engine::Group* group) {
    kit::ButtonOptions o = buttonOptionsFromJson(options);
    o.group = group;
    // Inside a scrolling list a drag that starts on the button scrolls the list.
    o.abortIfDragged = true;
    if (file.empty()) return buttons.newPlainText(std::nullopt, std::move(onClick), o);
    return buttons.newGraphical(file, std::move(onClick), o);
}

PopupFrame drawPopupFrame(engine::Engine& engine, kit::Buttons& buttons, const Globals& globals,
                          const kit::Screen& screen, engine::Group& group, double w, double h,
                          std::function<void()> onClose) {
    auto& display = engine.display();
    PopupFrame f;
    f.dim = kit::newScreenDim(engine, screen, group, 0.67);
    f.box = display.newRoundedRect(&group, screen.centerX, screen.centerY, w, h, 5);
    f.box->setFillColor(globals.dialogFillColor);
    f.box->strokeWidth = globals.dialogStrokeWidth;
    f.box->setStrokeColor(globals.dialogStrokeColor);

    f.closeButton = buttons.newCloseButton(std::move(onClose), &group);
    // x and y are the box's centre moved by half its size: with centerX 360 and w 600 the button
    // sits at x 660.
    f.closeButton->x = screen.centerX + w / 2;
    f.closeButton->y = screen.centerY - h / 2;
    return f;
}

}  // namespace quibbly
