#pragma once
// The popup stack and the message dialog.
//
// Every open popup, the kit's and the game's, sits on one stack (oldest first), so the back
// key can close the topmost one and screens can ask which popup is in front. A popup is an
// object implementing Popup; its view is a display group that the builder has put on the
// stage's overlay layer before push. pop removes the view from the display, takes the popup
// off the stack, then calls its onPopped (the popup beneath is already on top by then).
// A popup may close itself from its own button action: pop only removes display objects,
// which the engine allows from inside a listener.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "kit/buttons.h"
#include "kit/colors.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts;
class Screen;
class StringExtensions;
class Utils;
struct Skin;
class Popups;

// Makes the native web view of a message dialog with a url. The kit owns this interface; the
// platform's web view implements it and the Game hands it in. A platform without a web view
// gives nullptr, and the dialog shows a framed box with the address in its place.
class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual std::shared_ptr<engine::DisplayObject> create(const std::string& url, double width, double height) = 0;
};

// The parts of a popup built by hand (the game's own popups): its group, named name, in
// parent (the overlay layer when absent); and a black dim over the whole screen at alpha, in
// group, that takes every touch.
std::shared_ptr<engine::Group> newPopupGroup(engine::Engine& engine, engine::Group* parent, const std::string& name);
std::shared_ptr<engine::Rect> newScreenDim(engine::Engine& engine, const Screen& screen, engine::Group& group,
                                           double alpha);

class Popup : public std::enable_shared_from_this<Popup> {
public:
    virtual ~Popup() = default;
    // The tag naming the kind of popup, or nothing.
    virtual std::optional<std::string> type() const { return std::nullopt; }
    // The popup's own way to close itself; ends by calling Popups::pop.
    virtual void close() = 0;
    // Called by the stack right after the popup was removed; the flag tells whether the
    // back key removed it (nothing when the caller gave no flag).
    virtual void onPopped(std::optional<bool> usedHardwareBackButton) { (void)usedHardwareBackButton; }
    // What pop removes from the display (with everything in it).
    virtual std::shared_ptr<engine::DisplayObject> view() const = 0;
    // A dimming layer kept outside the view (the message dialog's), or null.
    virtual std::shared_ptr<engine::DisplayObject> outsideDim() const { return nullptr; }
};
using PopupPtr = std::shared_ptr<Popup>;

// A popup built by hand in one group, its view: the dim, the panel and the title, which its
// builder makes (newPopupGroup, newScreenDim); each kind adds its own parts.
class PanelPopup : public Popup {
public:
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }

    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Rect> dim;
    std::shared_ptr<engine::RoundedRect> panel;
    std::shared_ptr<engine::Text> title;
};

// Texts use "" for "none".
struct MessageDialogOptions {
    std::string type;
    std::string title;
    std::string text;
    std::string image;
    std::optional<engine::BaseDir> directory;
    std::optional<double> imageScale;
    std::function<void()> imageCallBackFn;
    std::string url;
    std::optional<double> fixedWidth;
    std::optional<double> fixedHeight;
    double textWidth = 200;
    std::optional<int> fontNum;  // default: the skin's defaultFont
    double fontSize = 16;
    std::optional<double> titleFontSize;  // default: fontSize
    double lineSpacingAdjust = 2;
    engine::Color titleColor = Colors::white;
    engine::Color textColor = Colors::white;
    bool embossed = false;
    double dimAlpha = 0.1;
    std::optional<engine::Color> bgColor;  // default: the skin's dialogFillColor
    double bgAlpha = 0.9;
    std::optional<double> bgStrokeWidth;         // default: the skin's dialogStrokeWidth
    std::optional<engine::Color> bgStrokeColor;  // default: the skin's dialogStrokeColor
    double bgCornerRadius = 10;
    double bgMargin = 20;
    std::string okText = "Ok";  // empty: no OK button
    engine::Color okTextColor = Colors::white;
    std::function<void()> okCallBackFn;
    double okXOffset = 0;
    bool okBtnFrameless = true;
    engine::Color okBtnBgColor = Colors::gray;
    std::string cancelText;  // no Cancel button without it
    engine::Color cancelTextColor = Colors::white;
    std::function<void()> cancelCallBackFn;
    double cancelXOffset = 0;
    bool cancelBtnFrameless = true;
    engine::Color cancelBtnBgColor = Colors::gray;
    std::optional<double> buttonFontSize;  // default: fontSize + 2
    bool quiet = false;
    bool dontPop = false;
};

// The kit's own popup: optional title, image, web page and text, an OK button and an
// optional Cancel button, in a box over a dimmed screen.
class MessageDialog : public Popup {
public:
    MessageDialog(Popups& popups, MessageDialogOptions options);
    std::optional<std::string> type() const override {
        return options.type.empty() ? std::nullopt : std::optional<std::string>(options.type);
    }
    void close() override;
    void onPopped(std::optional<bool> usedHardwareBackButton) override;
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }
    std::shared_ptr<engine::DisplayObject> outsideDim() const override { return dim; }

    MessageDialogOptions options;
    // Parts, as built (absent parts stay null).
    std::shared_ptr<engine::Group> group;  // the popup group (on the overlay layer)
    std::shared_ptr<engine::Rect> dim;     // the dimming layer, outside the group
    std::shared_ptr<engine::Group> content;
    std::shared_ptr<engine::Text> title;
    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::DisplayObject> webView;
    std::shared_ptr<engine::Text> text;
    ButtonPtr okButton;
    ButtonPtr cancelButton;
    std::shared_ptr<engine::RoundedRect> bg;  // the box
    double origXScale = 1, origYScale = 1;    // the image's final scales

private:
    friend class Popups;
    void build();
    Popups& m_popups;
    bool m_popped = false;
};

class Popups {
public:
    // Opening fades a popup in over kOpenMs from kOpenFromAlpha; closing fades an echo of
    // its dimming and box out over kCloseMs (the popup itself is gone at once).
    static constexpr int64_t kOpenMs = 150;
    static constexpr double kOpenFromAlpha = 0.05;
    static constexpr int64_t kCloseMs = 150;

    Popups(engine::Engine& engine, Buttons& buttons, Utils& utils, StringExtensions& strings, Fonts& fonts,
           const Skin& skin, const Screen& screen, WebViewFactory& webViews);

    void push(PopupPtr popup);
    void pop(std::optional<bool> usedHardwareBackButton = std::nullopt);
    PopupPtr getTopPopup() const;
    std::optional<std::string> getTypeOfTopPopup() const;
    int numPopupsShowing() const { return static_cast<int>(m_stack.size()); }
    void popOffAll(std::optional<bool> usedHardwareBackButton = std::nullopt);
    // Builds, pushes and returns a message dialog (the module's "new").
    std::shared_ptr<MessageDialog> newDialog(MessageDialogOptions options = {});
    // The stack, oldest first.
    const std::vector<PopupPtr>& stack() const { return m_stack; }

    engine::Engine& engine() { return m_engine; }
    Buttons& buttons() { return m_buttons; }
    Utils& utils() { return m_utils; }
    StringExtensions& strings() { return m_strings; }
    Fonts& fonts() { return m_fonts; }
    const Skin& skin() const { return m_skin; }
    const Screen& screen() const { return m_screen; }
    WebViewFactory& webViews() { return m_webViews; }

private:
    void showClosing(const engine::DisplayObject& view, const engine::DisplayObject* outsideDim);
    engine::Engine& m_engine;
    Buttons& m_buttons;
    Utils& m_utils;
    StringExtensions& m_strings;
    Fonts& m_fonts;
    const Skin& m_skin;
    const Screen& m_screen;
    WebViewFactory& m_webViews;
    std::vector<PopupPtr> m_stack;
};

}  // namespace kit
