/*
 * Builds a popup from a look: a title, a picture scaled to the space left over, and one button
 * that closes it. build creates the parts, takes the picture's size from pictureSize and pushes
 * the finished popup. pictureSize also works without a popup, so its arithmetic repeats the layout
 * in build and the two must be changed together.
 */
#include "screens/popup_instructions.h"

#include <algorithm>

#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/widget_skin.h"

namespace quibbly {

void InstructionsPopup::close() {
    // The button may be pressed again while its action waits; pop only once.
    if (m_closed) return;
    // Set before pop, so that a call re-entering close during the pop returns at once.
    m_closed = true;
    m_popups.pop();
}

namespace {
constexpr double kMargin = 10;
}

std::pair<double, double> InstructionsPopup::pictureSize(engine::Engine& engine, kit::Fonts& fonts,
                                                         const kit::Skin& skin, const InstructionsPopupLook& look) {
    // A temporary title outside every group, with the text, font and size that build uses, so its
    // height is the one the shown title will have.
    const engine::Text title(&engine.display().measurer(), look.title, fonts.font(skin.ttlFont), kTitleSize, 0,
                             engine::TextAlign::center);
    // The picture fills what is left between the title and the button, keeping its shape.
    const double areaTop = -look.panelHeight / 2 + kMargin + title.height();
    const double areaBottom = look.panelHeight / 2 - kMargin - kButtonHeight - kMargin / 2;
    const double maxW = look.panelWidth - 2 * kMargin - 8;
    // The floor of 10 keeps the scale positive when a tall title leaves no room.
    const double maxH = std::max(10.0, areaBottom - areaTop);
    // The smaller ratio wins, so neither limit is exceeded. A panel 285 wide allows 285 - 20 - 8 =
    // 257; a 671x569 picture then shows at about 257x218 if the height permits. The look's picture
    // sizes default to 0 and are divisors here, so they must be set.
    const double scale = std::min(maxW / look.pictureWidth, maxH / look.pictureHeight);
    return {look.pictureWidth * scale, look.pictureHeight * scale};
}

std::shared_ptr<InstructionsPopup> InstructionsPopup::build(engine::Engine& engine, kit::Popups& popups,
                                                            kit::Buttons& buttons, kit::Fonts& fonts,
                                                            const kit::Skin& skin, const kit::Screen& screen,
                                                            const InstructionsPopupLook& look, engine::Group* parent) {
    auto popup = std::make_shared<InstructionsPopup>(popups, look.type);
    auto& display = engine.display();
    const double cx = screen.centerX, cy = screen.centerY;

    popup->group = kit::newPopupGroup(engine, parent, look.type);
    popup->dim = kit::newScreenDim(engine, screen, *popup->group, kDimAlpha);

    popup->panel = display.newRoundedRect(popup->group.get(), cx, cy, look.panelWidth, look.panelHeight, 10);
    popup->panel->setFillColor(skin.dialogFillColor);
    popup->panel->strokeWidth = kBorderWidth;
    popup->panel->setStrokeColor(skin.dialogStrokeColor);

    const double top = cy - look.panelHeight / 2;
    const double bottom = cy + look.panelHeight / 2;
    const double margin = kMargin;

    popup->title = display.newText(popup->group.get(), look.title, cx, 0, fonts.font(skin.ttlFont), kTitleSize, 0,
                                   engine::TextAlign::center);
    popup->title->setFillColor(kit::Colors::quibbly_orange);
    const double titleHeight = popup->title->height();
    // The font's offset is a fraction of the text size, hence the product.
    popup->title->y = top + margin + titleHeight / 2 + fonts.offset(skin.ttlFont) * kTitleSize;

    const double buttonY = bottom - margin - kButtonHeight / 2;

    const double areaTop = top + margin + titleHeight;
    // The same edge as areaBottom in pictureSize, there measured from the panel's centre.
    const double areaBottom = buttonY - kButtonHeight / 2 - margin / 2;
    const auto [pictureWidth, pictureHeight] = pictureSize(engine, fonts, skin, look);
    popup->picture = display.newImage(popup->group.get(), look.picture, pictureWidth, pictureHeight);
    popup->picture->x = cx;
    // Centred in the area, so height the picture does not use is split evenly above and below.
    popup->picture->y = (areaTop + areaBottom) / 2;

    // Held weakly by the button's callback, because the popup owns the button and a shared pointer
    // would keep both alive.
    std::weak_ptr<InstructionsPopup> weak = popup;
    kit::ButtonOptions opts;
    opts.fixedWidth = kButtonWidth;
    opts.fixedHeight = kButtonHeight;
    opts.fillColor = kit::Colors::green;
    opts.text = look.buttonText;
    opts.fontSize = kButtonTextSize;
    opts.fontNum = skin.ttlFont;
    // A darker shade of the palette's green: the plain one is too faint on the green button.
    opts.textColor = kit::shade(kit::Colors::pimsel_darkgreen, 0.6);
    opts.group = popup->group.get();
    popup->button = buttons.newGraphical(
        kButtonPicture,
        [weak] {
            if (auto p = weak.lock()) p->close();
        },
        opts);
    popup->button->x = cx;
    popup->button->y = buttonY;

    popups.push(popup);
    return popup;
}

}  // namespace quibbly
