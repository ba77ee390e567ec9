/*
 * Keeps the stack of open popups and lays out the message dialog. newDialog creates the dialog and
 * runs build, which pushes it at once and then stacks title, image, web page, text and buttons
 * downwards from the screen centre, lifts them by half their height and puts a box behind them. A
 * button or image tap closes the dialog through pop, then runs the caller's callback. pop draws a
 * fading echo, removes the view, shortens the stack and tells the popup last. Closing works on the
 * top of the stack, whichever popup that is.
 */
#include "kit/popups.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/image_header.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/string_extensions.h"
#include "kit/utils.h"
#include "kit/widget_skin.h"

namespace kit {

namespace {
const engine::Color kEmbossHighlight{0, 0, 0, 128.0 / 255.0};
const engine::Color kTransparent{0, 0, 0, 0};
}  // namespace

std::shared_ptr<engine::Group> newPopupGroup(engine::Engine& engine, engine::Group* parent, const std::string& name) {
    auto group = engine.display().newGroup(parent ? parent : &engine.stage().overlay());
    group->name = name;
    return group;
}

std::shared_ptr<engine::Rect> newScreenDim(engine::Engine& engine, const Screen& screen, engine::Group& group,
                                           double alpha) {
    auto dim =
        engine.display().newRect(&group, screen.screenLeft + screen.screenWidth / 2,
                                 screen.screenTop + screen.screenHeight / 2, screen.screenWidth, screen.screenHeight);
    dim->setFillColor(Colors::black);
    dim->alpha = alpha;
    // showClosing also goes by this flag: a child that has it darkens the echo and is left out of
    // the box's outline.
    dim->takesAllTouches = true;
    dim->addTouchListener([](engine::TouchEvent&) { return true; });
    return dim;
}

// ---- Popups ---------------------------------------------------------------------------------

Popups::Popups(engine::Engine& engine, Buttons& buttons, Utils& utils, StringExtensions& strings, Fonts& fonts,
               const Skin& skin, const Screen& screen, WebViewFactory& webViews)
    : m_engine(engine),
      m_buttons(buttons),
      m_utils(utils),
      m_strings(strings),
      m_fonts(fonts),
      m_skin(skin),
      m_screen(screen),
      m_webViews(webViews) {}

void Popups::push(PopupPtr popup) {
    // A null popup is ignored, so the stack holds no null entries and pop can use its top
    // unchecked.
    if (!popup) return;
    // A short fade-in. It starts above 0 so that the popup takes touches from its first
    // frame: nothing a player taps while it opens goes to the screen beneath.
    if (auto v = popup->view()) {
        engine::TweenParams in;
        in.alpha = kOpenFromAlpha;
        in.time = kOpenMs;
        m_engine.transitions().from(v, in);
    }
    m_stack.push_back(std::move(popup));
}

void Popups::showClosing(const engine::DisplayObject& view, const engine::DisplayObject* outsideDim) {
    // The popup itself is gone at once (its buttons and texts with it); what fades is an
    // echo of its dimming and of its box, which takes no touches, so the screen beneath is
    // usable from the moment the popup closes.
    engine::DisplayFactory& display = m_engine.display();
    engine::Group& overlay = m_engine.stage().overlay();
    // The strongest dim wins and they are not added up: 0.1 outside and 0.5 inside the view give
    // 0.5.
    double dimAlpha = outsideDim ? outsideDim->alpha : 0;
    bool haveBox = false;
    engine::Bounds box{};
    if (view.kind() == engine::ObjectKind::group) {
        for (const auto& c : static_cast<const engine::Group&>(view).children()) {
            if (!c->isVisible || c->alpha <= 0) continue;
            if (c->takesAllTouches) {
                dimAlpha = std::max(dimAlpha, c->alpha);
                continue;
            }
            const auto b = c->contentBounds();
            if (b.width() <= 0 || b.height() <= 0) continue;
            // The first visible part sets the box and later ones widen it, so the empty starting
            // bounds never count. Parts spanning x 60 to 260 and 40 to 200 give 40 to 260.
            if (!haveBox) {
                box = b;
                haveBox = true;
            } else {
                box.xMin = std::min(box.xMin, b.xMin);
                box.yMin = std::min(box.yMin, b.yMin);
                box.xMax = std::max(box.xMax, b.xMax);
                box.yMax = std::max(box.yMax, b.yMax);
            }
        }
    }
    auto echo = display.newGroup(&overlay);
    echo->name = "popup closing";
    // A popup closed while still fading in hands its present alpha to the echo, which therefore
    // does not flash up brighter than the popup was.
    echo->alpha = view.alpha;
    if (dimAlpha > 0) {
        auto dim = display.newRect(echo.get(), m_screen.centerX, m_screen.centerY, m_screen.screenWidth,
                                   m_screen.screenHeight);
        dim->setFillColor(Colors::black);
        dim->alpha = dimAlpha;
    }
    if (haveBox) {
        auto panel = display.newRoundedRect(echo.get(), (box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2,
                                            box.width(), box.height(), 10);
        panel->setFillColor(m_skin.dialogFillColor.value);
        panel->alpha = 0.9;
    }
    engine::TweenParams out;
    out.alpha = 0;
    out.time = kCloseMs;
    std::weak_ptr<engine::Group> weak = echo;
    out.onComplete = [weak] {
        if (auto e = weak.lock()) e->removeSelf();
    };
    m_engine.transitions().to(echo, out);
}

void Popups::pop(std::optional<bool> usedHardwareBackButton) {
    if (m_stack.empty()) {
        m_engine.print(std::string("popups.pop() called but #popupStack==0, usedHardwareBackButton=") +
                       (usedHardwareBackButton ? (*usedHardwareBackButton ? "true" : "false") : "nil"));
        return;
    }
    // This copy keeps the popup alive after pop_back, so onPopped can still run when the stack
    // held the last reference.
    PopupPtr top = m_stack.back();
    if (auto v = top->view()) {
        // The echo is measured from the view's children on the display, so it must be made before
        // removeSelf. A view already taken off gets none.
        if (!v->isRemoved() && v->parent()) showClosing(*v, top->outsideDim().get());
        v->removeSelf();
    }
    m_stack.pop_back();
    top->onPopped(usedHardwareBackButton);
}

PopupPtr Popups::getTopPopup() const { return m_stack.empty() ? nullptr : m_stack.back(); }

std::optional<std::string> Popups::getTypeOfTopPopup() const {
    if (m_stack.empty()) return std::nullopt;
    return m_stack.back()->type();
}

// Runs until the stack is empty, so each popup gets its onPopped, and one pushed from an onPopped
// on the way is closed too.
void Popups::popOffAll(std::optional<bool> usedHardwareBackButton) {
    while (!m_stack.empty()) pop(usedHardwareBackButton);
}

// build calls shared_from_this, which needs an owning shared_ptr, so it cannot run in the
// constructor. The dialog returned is already on the stack.
std::shared_ptr<MessageDialog> Popups::newDialog(MessageDialogOptions options) {
    auto dialog = std::make_shared<MessageDialog>(*this, std::move(options));
    dialog->build();
    return dialog;
}

// ---- MessageDialog --------------------------------------------------------------------------

MessageDialog::MessageDialog(Popups& popups, MessageDialogOptions opts) : options(std::move(opts)), m_popups(popups) {}

// Pops whatever is on top, so it closes this dialog only while no other popup lies above it.
void MessageDialog::close() { m_popups.pop(); }

void MessageDialog::onPopped(std::optional<bool> usedHardwareBackButton) {
    (void)usedHardwareBackButton;
    // From here on, a late button or image tap no longer calls close, which would take away the
    // popup beneath.
    m_popped = true;
    // The dim is not inside the group, so removing the view leaves it on screen until this line.
    if (dim) dim->removeSelf();
}

void MessageDialog::build() {
    engine::Engine& eng = m_popups.engine();
    engine::DisplayFactory& display = eng.display();
    engine::Group& overlay = eng.stage().overlay();
    const Screen& screen = m_popups.screen();
    const Skin& skin = m_popups.skin();
    Fonts& fonts = m_popups.fonts();
    const MessageDialogOptions& o = options;

    const int fontNum = o.fontNum.value_or(skin.defaultFont);
    const std::string font = fonts.font(fontNum);
    const double fontOffset = fonts.offset(fontNum);
    // Gap after a block: with the defaults 16 + 2 = 18.
    const double spacing = o.fontSize + o.lineSpacingAdjust;
    const double cx = screen.centerX, cy = screen.centerY;
    // The blocks start at the screen centre and grow downwards; step 11 moves them up together
    // once their height is known.
    double cursor = cy;
    // Callbacks hold the dialog weakly: it owns the buttons and the image, and a strong pointer in
    // their listeners would keep the whole ring alive.
    std::weak_ptr<MessageDialog> weakSelf = std::static_pointer_cast<MessageDialog>(shared_from_this());

    // 1. The popup group, on the stack at once.
    group = display.newGroup(&overlay);
    group->name = "message dialog";
    // push fades in what view() returns, so group must be set by now. Later parts go inside the
    // group and share its fade.
    m_popups.push(weakSelf.lock());

    // 2. The dimming layer over the whole screen, outside the group.
    dim = display.newRect(&overlay, cx, cy, screen.screenWidth, screen.screenHeight);
    dim->setFillColor(Colors::black);
    dim->alpha = o.dimAlpha;
    dim->takesAllTouches = true;
    dim->isHitTestable = true;
    dim->name = "dim";

    // 3. The content group; every block is placed with its top at the cursor.
    content = display.newGroup(group.get());

    // 4. Title on one line, as large as fits.
    if (!o.title.empty()) {
        const double size =
            m_popups.strings().getFontSizeThatFit(o.title, o.titleFontSize.value_or(o.fontSize), o.textWidth, fontNum);
        title = display.newText(content.get(), o.title, cx, cursor + fontOffset * size, font, size);
        title->anchorX = 0.5;
        title->anchorY = 0;
        title->setFillColor(o.titleColor);
        cursor += title->height() + spacing;
    }

    // 5. Image, shrunk by 5 % steps until it fits the screen.
    if (!o.image.empty() && o.directory) {
        const std::string path = eng.files().pathForFile(o.image, *o.directory);
        auto size = engine::readImageHeaderOfFile(path);
        // An unreadable header leaves both at 0; the size is not treated as an error.
        const double w = size ? size->width : 0, h = size ? size->height : 0;
        image = display.newImage(content.get(), o.image, w, h, *o.directory);
        image->anchorX = 0.5;
        image->anchorY = 0;
        if (o.imageScale) image->xScale = image->yScale = *o.imageScale;
        // Both scales shrink alike, which keeps the proportions. On a screen 320 wide the limit is
        // 300: an image 400 wide at scale 1 needs six steps, 400 * 0.95^6 being about 294. The
        // guard bounds the loop.
        for (int guard = 0; guard < 2000; ++guard) {
            const double dw = image->width() * image->xScale, dh = image->height() * image->yScale;
            if (!(dw > screen.screenWidth - 20 || dh > screen.screenHeight - 90)) break;
            image->xScale *= 0.95;
            image->yScale *= 0.95;
        }
        origXScale = image->xScale;
        origYScale = image->yScale;
        image->x = cx;
        image->y = cursor;
        cursor += image->height() * image->yScale + spacing;
        if (o.imageCallBackFn) {
            image->addTouchListener([weakSelf](engine::TouchEvent& ev) {
                // Only the start of a touch acts; the other phases are consumed, so they do not
                // reach what lies beneath.
                if (ev.phase != engine::TouchEvent::Phase::began) return true;
                auto self = weakSelf.lock();
                if (!self || self->m_popped) return true;
                auto fn = self->options.imageCallBackFn;
                if (!self->options.dontPop) self->close();
                if (fn) fn();
                return true;
            });
        }
    }

    // 6. Web page.
    if (!o.url.empty()) {
        // At most 400 each way, less on small screens: 320 by 460 gives 300 by 380.
        const double w = std::min(screen.screenWidth - 20, 400.0), h = std::min(screen.screenHeight - 80, 400.0);
        webView = m_popups.webViews().create(o.url, w, h);
        if (!webView) {
            // No web view on this platform: a framed box naming the page.
            auto box = display.newGroup(nullptr);
            // Centred at h / 2, so the box's origin is the middle of its top edge, as the placing
            // below expects.
            auto frame = display.newRect(box.get(), 0, h / 2, w, h);
            frame->setFillColor(Colors::white);
            frame->strokeWidth = 1;
            frame->setStrokeColor(Colors::gray);
            auto label = display.newText(box.get(), o.url, 0, h / 2, font, 12, w - 10, engine::TextAlign::center);
            label->setFillColor(Colors::darkgray);
            webView = box;
        }
        content->insert(webView);
        webView->anchorX = 0.5;
        webView->anchorY = 0;
        webView->x = cx;
        webView->y = cursor;
        // Advances by the height asked for and not by the view's measured height.
        cursor += h + spacing;
    }

    // 7. Text, wrapped and centred.
    if (!o.text.empty()) {
        if (o.embossed) {
            auto e = display.newEmbossedText(content.get(), o.text, cx, cursor + fontOffset * o.fontSize, font,
                                             o.fontSize, o.textWidth, engine::TextAlign::center);
            e->setEmbossColor(kEmbossHighlight, kTransparent);
            text = e;
        } else {
            text = display.newText(content.get(), o.text, cx, cursor + fontOffset * o.fontSize, font, o.fontSize,
                                   o.textWidth, engine::TextAlign::center);
        }
        text->anchorX = 0.5;
        text->anchorY = 0;
        text->setFillColor(o.textColor);
        cursor += text->height() + spacing / 2;
    }

    // 8, 9. Buttons: their actions close the dialog first, then call back.
    const double buttonFontSize = o.buttonFontSize.value_or(o.fontSize + 2);
    auto makeButton = [&](const std::string& label, engine::Color textColor, bool frameless, engine::Color bg,
                          bool isOk) {
        ButtonOptions bo;
        bo.textColor = textColor;
        bo.alphaWhenEnabled = 1;
        bo.bgColor = bg;
        bo.frameless = frameless;
        bo.fontSize = buttonFontSize;
        bo.fontNum = fontNum;
        bo.quiet = o.quiet;
        bo.group = content.get();
        // The action outlives build, so it captures only the weak pointer and isOk by value; the
        // locals that makeButton borrows by reference are gone by then.
        return m_popups.buttons().newPlainText(
            label,
            [weakSelf, isOk]() {
                auto self = weakSelf.lock();
                if (!self) return;
                auto fn = isOk ? self->options.okCallBackFn : self->options.cancelCallBackFn;
                // Closing comes before the callback: if the callback opened a new popup first,
                // close would pop that one. With dontPop the dialog stays open and only the
                // callback runs.
                if (!self->options.dontPop && !self->m_popped) self->close();
                if (fn) fn();
            },
            bo);
    };
    double buttonsY = cursor;
    if (!o.okText.empty()) {
        okButton = makeButton(o.okText, o.okTextColor, o.okBtnFrameless, o.okBtnBgColor, true);
        okButton->name = "dialog ok";
        okButton->keyRole = engine::KeyRole::defaultAction;  // Return presses it
        okButton->x = cx;
        // Buttons are placed by their middle, so half the height puts the top edge at the cursor.
        okButton->y = cursor + okButton->height() / 2;
        buttonsY = okButton->y;
    }
    if (!o.cancelText.empty()) {
        cancelButton = makeButton(o.cancelText, o.cancelTextColor, o.cancelBtnFrameless, o.cancelBtnBgColor, false);
        cancelButton->name = "dialog cancel";
        // Beside an OK button, Cancel shares its line; alone, it is placed from its own height.
        cancelButton->y = okButton ? buttonsY : cursor + cancelButton->height() / 2;
        // OK leaves the centre only when there is a Cancel button, and okXOffset counts only then.
        // With zero offsets the two are 120 apart.
        if (okButton) okButton->x = cx + 60 + o.okXOffset;
        cancelButton->x = cx - 60 + o.cancelXOffset;
    }
    // 10.
    if (okButton) {
        const double okH = okButton->height();
        cursor += okH;
        // A framed OK button gets room above and below. At height 40 the row takes 40 + 20 = 60
        // and the buttons move down 10, which leaves 10 on each side.
        if (!o.okBtnFrameless) {
            okButton->y += okH / 4;
            if (cancelButton) cancelButton->y += okH / 4;
            cursor += okH / 2;
        }
    }

    // 11. Centre the content on the content centre.
    content->y -= content->height() / 2;

    // 12. The box, behind the content, and the whole popup above its dimming layer.
    const double boxW = o.fixedWidth.value_or(content->width() + o.bgMargin);
    // The cursor's travel is the stacked height, gaps included, and the shift of content does not
    // alter it. Blocks reaching 150 below the centre with margin 20 give a box 170 high, unless
    // fixedHeight is set.
    const double boxH = o.fixedHeight.value_or((cursor - cy) + o.bgMargin);
    bg = display.newRoundedRect(group.get(), cx, cy, boxW, boxH, o.bgCornerRadius);
    bg->setFillColor(o.bgColor.value_or(skin.dialogFillColor.value));
    bg->strokeWidth = o.bgStrokeWidth.value_or(skin.dialogStrokeWidth);
    bg->setStrokeColor(o.bgStrokeColor.value_or(skin.dialogStrokeColor.value));
    bg->alpha = o.bgAlpha;
    // The box is made last because it needs the content's size. Bringing content forward after it
    // puts the texts and buttons back on top.
    bg->toFront();
    content->toFront();
    // The dim joined the overlay after the group and would otherwise cover the dialog.
    group->toFront();
}

}  // namespace kit
