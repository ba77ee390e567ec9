#pragma once
// `fb_askfriends_popup`: the friend picker that comes before a requests dialog. It lists up to
// 50 friends from the cached friends list (fb_friends): the friends who play first, in list
// order, then randomly chosen others (no id twice), every one checked; the caller's button
// closes the picker and runs the caller's function, which takes the recipients from
// generateToParameter. The close button and the back key close it without running anything.
//
// The list and its check states outlive the popup, so generateToParameter answers for the
// last picker shown. One function and one set of button settings are held: a second call
// before the first picker shows replaces them. Game thread only.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"
#include "engine/table_view.h"
#include "kit/buttons.h"
#include "kit/popups.h"

namespace engine {
class Engine;
}
namespace kit {
class Fonts;
class Screen;
class StringExtensions;
class Toast;
class UtilsRandom;
}  // namespace kit

namespace quibbly {

class FbFriends;
class Globals;
class FbAskfriendsPopup;

class AskFriendsPopup : public kit::Popup {
public:
    explicit AskFriendsPopup(kit::Popups& popups) : m_popups(popups) {}
    std::optional<std::string> type() const override { return std::string("fb_askfriends_popup"); }
    void close() override;
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }

    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::TableView> list;
    kit::ButtonPtr closeButton, askButton;

private:
    kit::Popups& m_popups;
    bool m_closed = false;
};

class FbAskfriendsPopup {
public:
    static constexpr size_t kMaxFriends = 50;
    static constexpr double kRowHeight = 38;
    static constexpr double kListSize = 300;
    static constexpr double kButtonBand = 50;
    static constexpr double kUncheckedAlpha = 0.33;

    struct Options {
        std::string buttonGraphicFile;
        nlohmann::json buttonOptions = nlohmann::json::object();
    };

    FbAskfriendsPopup(engine::Engine& engine, kit::Popups& popups, kit::Buttons& buttons, kit::Toast& toast,
                      kit::Fonts& fonts, kit::StringExtensions& strings, const Globals& globals,
                      const kit::Screen& screen, FbFriends& fb_friends);

    // Shows the picker once the friends list is at hand. Without options the image and
    // options of the previous call stay.
    void askFriends(engine::Group* parent, std::function<void()> onAsk, std::optional<Options> options = std::nullopt);
    // The checked friends' ids of the last picker, in list order, joined by ",".
    std::string generateToParameter() const;

    // The friends shown (records with `id`, `name`, `installed`) and their check states.
    nlohmann::json friendsTable = nlohmann::json::array();
    std::vector<bool> friendsTableCheckStatus;
    // The open picker, if any.
    std::weak_ptr<AskFriendsPopup> popupGroup;

private:
    void fillTable();
    void showPopup();
    void renderRow(engine::RowRenderEvent& ev);
    engine::Engine& m_engine;
    kit::Popups& m_popups;
    kit::Buttons& m_buttons;
    kit::Toast& m_toast;
    kit::Fonts& m_fonts;
    kit::StringExtensions& m_strings;
    const Globals& m_globals;
    const kit::Screen& m_screen;
    FbFriends& m_friends;
    engine::Group* m_parent = nullptr;
    std::function<void()> m_onAsk;
    Options m_options;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
