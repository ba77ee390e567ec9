#include "screens/scene_game.h"

#include <algorithm>
#include <map>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "kit/fonts.h"
#include "kit/list_rows.h"
#include "kit/popups.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "model/heart_display.h"
#include "model/lie.h"
#include "model/person.h"
#include "model/question.h"
#include "platform/analytics.h"
#include "screens/checkbox.h"
#include "screens/popup_instructions_playing.h"
#include "screens/popup_ool.h"
#include "server/ltv.h"
#include "server/rating.h"
#include "services/ads.h"
#include "social/fb_askfriends_popup.h"
#include "social/fb_pics.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

constexpr double kTopBarHeight = 48;  // back button and hearts
constexpr double kBottomMargin = 8;
constexpr double kMinAttributionSize = 8;  // the credit line shrinks to fit a short photo, not below this
constexpr double kToggleMargin = 2;        // toggle to screen edge
constexpr double kToggleGap = 3;           // toggle to statement card
// A shade of the palette's blue that reads on the light background (large text).
constexpr engine::Color kNameColor = kit::shade(kit::Colors::blue, 0.8);

// How the statement cards are set: text size and line height, padding around the text, gap
// between cards. The first is the screen's own; the others only serve long statements on a
// short screen.
struct StatementFit {
    double fontSize, lineHeight, pad, gap;
};
constexpr StatementFit kStatementFits[] = {
    {20, 22, 10, 15}, {20, 22, 8, 8}, {18, 20, 8, 8}, {17, 19, 6, 6}, {16, 18, 5, 5},
};
// A photo is never drawn smaller than this, even when the layout cannot hold it.
constexpr double kSmallestPhotoSize = 40;
constexpr double kNameGap = 4;
constexpr size_t kMaxStatementChars = 240;
constexpr double kNameSize = 24;
constexpr double kMinNameSize = 18;
constexpr size_t kMaxNameLines = 2;
constexpr double kNameMargin = 10;  // the name to the screen's edges
constexpr double kMinBlockGap = 8;

// The play screen's own refusals also say so in sound.
kit::ToastOptions refusalToast(kit::Sounds& sounds) {
    kit::ToastOptions t = kit::colouredToast(kit::Colors::red(), 2000);
    t.sound = sounds.get("error");
    return t;
}

}  // namespace

bool SceneGame::firstPlay(const LieCatalogue& lie) {
    return lie.savedData.numberFriendLiesIdentified + lie.savedData.numberCelebLiesIdentified == 0;
}

std::vector<std::string> SceneGame::pictures(const LieCatalogue& lie) {
    std::vector<std::string> files = {
        kBackground,
        kBackButton,
        kSubmitPicture,
        "images/fact_bg_612x82.png",
        "images/checkmark_unselected_110.png",
        "images/checkmark_selected_110.png",
        "images/x_unselected_110.png",
        "images/x_selected_110.png",
        HeartWidget::kHeartFile,
        "images/result_correct_384x384.png",
        "images/result_streakbonus_384x384.png",
    };
    if (firstPlay(lie)) {
        files.push_back(PopupInstructionsPlaying::look().picture);
        files.push_back(InstructionsPopup::kButtonPicture);
    }
    return files;
}

void SceneGame::fetchPicturesAhead(engine::Engine& engine, const LieCatalogue& lie, const kit::Screen& screen,
                                   const PopupInstructionsPlaying& instructions) {
    // The sizes known before the screen is laid out (the statements' cards and the badges,
    // which grow in, have none).
    const auto [instructionsW, instructionsH] = instructions.pictureSize();
    const std::map<std::string, std::pair<double, double>> sizes = {
        {kBackground, {screen.screenWidth, screen.screenHeight}},
        {kBackButton, {kBackButtonWidth, kBackButtonHeight}},
        {kSubmitPicture, {kSubmitWidth, kSubmitHeight}},
        {"images/checkmark_unselected_110.png", {kToggleSize, kToggleSize}},
        {"images/checkmark_selected_110.png", {kToggleSize, kToggleSize}},
        {"images/x_unselected_110.png", {kToggleSize, kToggleSize}},
        {"images/x_selected_110.png", {kToggleSize, kToggleSize}},
        {PopupInstructionsPlaying::look().picture, {instructionsW, instructionsH}},
        {InstructionsPopup::kButtonPicture, {InstructionsPopup::kButtonWidth, InstructionsPopup::kButtonHeight}},
    };
    std::vector<std::string> unsized;
    for (const auto& file : pictures(lie)) {
        auto it = sizes.find(file);
        if (it == sizes.end())
            unsized.push_back(file);
        else
            engine.prefetchPicture(file, it->second.first, it->second.second);
    }
    engine.prefetchPictures(unsized);
}

void SceneGame::create(engine::Group& view, const nlohmann::json&) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;

    auto bg = display.newImage(&view, kBackground, s.screenWidth, s.screenHeight);
    bg->x = s.screenLeft + s.screenWidth / 2;
    bg->y = s.screenTop + s.screenHeight / 2;

    kit::ButtonOptions b;
    b.fixedWidth = kBackButtonWidth;
    b.fixedHeight = kBackButtonHeight;
    b.group = &view;
    backButton = g.buttons.newGraphical(
        kBackButton, [this] { m_game.composer.gotoScene("scene_title"); }, b);
    backButton->x = s.screenLeft + 6 + kBackButtonWidth / 2;
    backButton->y = s.screenTop + 6 + kBackButtonHeight / 2;

    HeartWidgetOptions hw;
    hw.touchCallback = [this] { m_game.popup_ool.show(nullptr); };
    heartWidget = g.heart_display.newWidget(view, hw);
    const auto hb = heartWidget->contentBounds();
    heartWidget->x += s.centerX - (hb.xMin + hb.xMax) / 2;
    heartWidget->y += backButton->y - (hb.yMin + hb.yMax) / 2;
}

void SceneGame::show(const nlohmann::json& params) {
    auto& g = m_game;
    const bool hasMode = params.is_object() && params.contains("mode") && params["mode"].is_number_integer();
    const int requested = hasMode ? params["mode"].get<int>() : 0;
    if (requested != TYPE_CELEB && requested != TYPE_FRIEND) {
        // Entered without (usable) parameters.
        g.toast.show("An error occurred.", kit::colouredToast(kit::Colors::red(), 2000));
        g.analytics.logEvent("ERROR event.params==nil");
        g.engine.timers().after(500, [this] { m_game.composer.gotoScene("scene_title"); });
        return;
    }
    mode = requested;
    m_showing = true;
    m_visit.renew();
    if (!m_keyListener)
        m_keyListener = g.engine.input().addKeyListener([this](const engine::KeyEvent& ev) { return onKey(ev); });
    if (nextQuestionStep() != StepResult::displayed) return;
    if (firstPlay(g.lie)) {
        g.popup_instructions_playing.show(nullptr);
    }
}

void SceneGame::hide() {
    m_showing = false;
    m_visit.end();
    if (m_keyListener) m_game.engine.input().removeKeyListener(m_keyListener);
    m_keyListener = 0;
    m_game.utils.cancelAllTimersAndTransitions();
    removeQuestionObjects();
}

void SceneGame::removeQuestionObjects() {
    if (questionGroup) questionGroup->removeSelf();
    questionGroup.reset();
    photo.reset();
    nameText.reset();
    attributionText.reset();
    attributionPlate.reset();
    rows.clear();
    m_wrongPositions.clear();
    submitButton.reset();
    submitReady = false;
}

SceneGame::StepResult SceneGame::nextQuestionStep() {
    auto& g = m_game;
    g.ltv.recordGamePlayed(true);
    removeQuestionObjects();

    const auto& current = g.question.savedData.currentQuestion;
    if (!current || current->type != mode) {
        g.question.generateRandom(mode);
    } else if (!g.person.find(mode, current->personId)) {
        // The saved question's person has left the content (an update dropped them): it can
        // never be shown again, so it is dropped and a new one drawn.
        g.engine.print("scene_game: the saved question's person " + current->personId + " is gone; a new question");
        g.question.generateRandom(mode);
    }

    if (!g.question.savedData.currentQuestion) {
        noneLeft();
        return StepResult::noneLeft;
    }
    const Question q = *g.question.savedData.currentQuestion;
    if (displayQuestion(q) != StepResult::displayed) return StepResult::error;

    if (g.heart_display.getLives() == 0) {
        g.popup_ool.show(nullptr, [this] {
            if (m_game.heart_display.getLives() == 0) m_game.composer.gotoScene("scene_title");
        });
        g.analytics.logEvent("Ran out of lives");
    } else if (g.popups.getTypeOfTopPopup() != std::optional<std::string>("popup_instructions_playing")) {
        if (!g.ads.possiblyShowInterstitial()) g.rating.checkforRatingPopup();
    }
    return StepResult::displayed;
}

void SceneGame::noneLeft() {
    auto& g = m_game;
    if (mode == TYPE_CELEB) {
        kit::ToastOptions t;
        t.time = 3000;
        g.toast.show("No more celebrity quizzes. More coming!", t);
    } else {
        kit::MessageDialogOptions o;
        o.text = "You have no friends who have quizzes left for you to play. Invite more friends now?";
        o.okText = "Yes";
        o.cancelText = "Later";
        o.bgColor = kit::Colors::verydarkgray;
        o.textColor = kit::Colors::lightblue;
        o.textWidth = 215;
        o.fontSize = 22;
        o.dimAlpha = 0.7;
        o.okTextColor = kit::Colors::yellow;
        o.cancelTextColor = kit::Colors::lightgray;
        o.okXOffset = 0;
        o.cancelXOffset = 0;
        o.okCallBackFn = [this] {
            auto& gg = m_game;
            gg.analytics.logEvent("Asked if wanted to invite more friends: Clicked Yes");
            const nlohmann::json buttonOptions = {
                {"text", "Invite Via Facebook"}, {"fixedWidth", 172}, {"fixedHeight", 118.0 / 3}, {"fillColor", "blue"},
                {"fontNum", gg.globals.ttlFont}, {"fontSize", 26},    {"textColor", "blue"}};
            // The dialog's callbacks outlive a visit: they hold the game's modules, not the screen.
            const Modules game = m_game;
            gg.fb_askfriends_popup.askFriends(
                nullptr,
                [game] {
                    game.analytics.logEvent("Asked if wanted invite more friends: clicked Invite via Facebook");
                    game.fb_utils.RequestsDialog({{"message", "Make quizzes about yourself on Quibbly!"},
                                                  {"title", "Quibbly Invitation"},
                                                  {"to", game.fb_askfriends_popup.generateToParameter()}});
                },
                FbAskfriendsPopup::Options{"images/btn1_background_516x118.png", buttonOptions});
        };
        o.cancelCallBackFn = [this] {
            m_game.analytics.logEvent("Asked if wanted to invite more friends: Clicked Later");
        };
        g.popups.newDialog(o);
    }
    g.composer.gotoScene("scene_title");
}

void SceneGame::errorToTitle(const std::string& event) {
    auto& g = m_game;
    g.toast.show("An error occurred.", kit::colouredToast(kit::Colors::red(), 2000));
    g.analytics.logEvent(event);
    g.engine.timers().after(500, [this] { m_game.composer.gotoScene("scene_title"); });
}

SceneGame::StepResult SceneGame::displayQuestion(const Question& q) {
    auto& g = m_game;
    const Person* person = g.person.find(mode, q.personId);
    if (!person) {
        errorToTitle("p was nil in makeQuestionDisplayObjects()");
        return StepResult::error;
    }
    auto& display = g.engine.display();
    auto& transitions = g.engine.transitions();
    const auto& s = g.screen;
    const double cx = s.centerX;
    const int choicesFont = g.globals.choicesFont;

    questionGroup = display.newGroup(nullptr);
    questionGroup->name = "question";
    // Above the background, under the back button and the heart widget.
    view().insert(1, questionGroup);

    // Submit, at the bottom centre; opacity 0.25 marks it as not ready.
    kit::ButtonOptions so;
    so.fixedWidth = kSubmitWidth;
    so.fixedHeight = kSubmitHeight;
    so.fillColor = kit::Colors::blue;
    so.text = "Submit!";
    so.fontSize = 32;
    so.fontNum = g.globals.ttlFont;
    so.textColor = kit::Colors::black;
    so.alphaWhenEnabled = kNotReadyAlpha;
    so.group = questionGroup.get();
    submitButton = g.buttons.newGraphical(
        kSubmitPicture, [this] { onSubmit(); }, so);
    submitButton->name = "submit";
    const double submitY = s.screenBottom - kBottomMargin - kSubmitHeight / 2;
    submitButton->x = cx;
    submitButton->y = submitY;
    const double submitTop = submitY - kSubmitHeight / 2;

    // The three statements: the lie at its position, the truths in order elsewhere.
    std::vector<std::string> texts;
    size_t truth = 0;
    for (int n = 1; n <= 3; ++n) {
        if (n == q.answer) {
            texts.push_back(q.lie.lieText);
        } else {
            texts.push_back(truth < q.truths.size() ? q.truths[truth] : std::string());
            ++truth;
        }
    }

    // The name below the photo.
    double nameSize = 0;
    nameText = newNameText(std::string(person->name()), nameSize);
    const auto nb = nameText->contentBounds();
    const double nameHeight = nb.height();
    const double photoTop = s.screenTop + kTopBarHeight;

    // The statement cards lie in the column between the two toggle columns. The first fit
    // whose cards leave the photo at least kMinPhotoSize wins; long statements on a short
    // screen take the tighter ones (smaller gaps, then smaller type). A card is never
    // shorter than a toggle, so the toggles of neighbouring rows never touch.
    const double column = s.screenWidth - 2 * (kToggleMargin + kToggleSize + kToggleGap);
    double blockHeight = 0, room = 0;
    StatementFit fit = kStatementFits[0];
    // No card holds more than about kMaxStatementChars characters, and wrapping a text costs
    // more the longer it is: a longer one is cut at a word before it is laid out.
    std::vector<std::string> shown;
    for (const auto& t : texts) {
        std::string text = kit::StringExtensions::addPeriod(t);
        if (text.size() > kMaxStatementChars) {
            size_t cut = text.rfind(' ', kMaxStatementChars);
            if (cut == std::string::npos || cut == 0) cut = kMaxStatementChars;
            // Never inside a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "...";
        }
        shown.push_back(std::move(text));
    }
    auto layRows = [&] {
        for (auto& row : rows) row.group->removeSelf();
        rows.clear();
        blockHeight = 2 * fit.gap;
        for (int n = 1; n <= 3; ++n) {
            Row row;
            row.group = display.newGroup(questionGroup.get());
            row.group->name = "statement " + std::to_string(n);
            row.background = display.newImage(row.group.get(), "images/fact_bg_612x82.png", 10, 10);
            row.text = g.utils.newTextWithWrap(row.group.get(), shown[n - 1], column - 2 * fit.pad, choicesFont,
                                               fit.fontSize, fit.lineHeight, kit::Colors::darkgray, false, 0);
            const auto tb = row.text->contentBounds();
            const double tw = std::max(1.0, tb.width()), th = std::max(1.0, tb.height());
            const double h = std::max(th + 2 * fit.pad, kToggleSize);
            row.background->setSize(tw + 2 * fit.pad, h);
            blockHeight += h;
            rows.push_back(std::move(row));
        }
        room = submitTop - photoTop - nameHeight - kNameGap - blockHeight - 2 * kMinBlockGap;
    };
    for (size_t f = 0; f < std::size(kStatementFits); ++f) {
        fit = kStatementFits[f];
        layRows();
        if (room >= kMinPhotoSize) break;
    }
    if (room < kMinPhotoSize) {
        // Statements longer than any fit holds (a friend's fact can be far longer than the
        // templates make): each is cut at a word, with "...", to the lines of its third of the
        // room, so the cards never reach Submit.
        const double spare = submitTop - photoTop - nameHeight - kNameGap - 2 * kMinBlockGap - kMinPhotoSize;
        const double cardHeight = (spare - 2 * fit.gap) / 3;
        const size_t maxLines =
            static_cast<size_t>(std::max(1.0, std::floor((cardHeight - 2 * fit.pad) / fit.lineHeight)));
        auto& measurer = display.measurer();
        const std::string font = g.fonts.font(choicesFont);
        const double width = column - 2 * fit.pad;
        for (auto& text : shown) {
            if (measurer.wrap(font, fit.fontSize, text, width).size() <= maxLines) continue;
            std::vector<std::string> words;
            for (size_t at = 0; at < text.size();) {
                const size_t space = text.find(' ', at);
                const size_t end = space == std::string::npos ? text.size() : space;
                if (end > at) words.push_back(text.substr(at, end - at));
                at = end + 1;
            }
            auto firstWords = [&](size_t k) {
                std::string out;
                for (size_t i = 0; i < k; ++i) out += (i ? " " : "") + words[i];
                return out + "...";
            };
            size_t lo = 1, hi = words.size();
            while (lo < hi) {  // the most words that still fit, by halving
                const size_t mid = (lo + hi + 1) / 2;
                if (measurer.wrap(font, fit.fontSize, firstWords(mid), width).size() <= maxLines)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            text = firstWords(lo);
        }
        layRows();
    }
    statementFontSize = fit.fontSize;

    // The photo: as wide as the screen less 40, smaller when the height above the
    // statements is short.
    photoSize = std::max(kSmallestPhotoSize, std::min(s.screenWidth - 40, room));
    photoX = cx;
    photoY = photoTop + photoSize / 2;
    const std::string picSource(person->fid() ? *person->fid() : person->picurl().value_or(person->id()));
    photo = g.fb_pics.getFacebookPicAsDisplayObject(picSource, kit::Colors::white, photoSize, photoSize,
                                                    std::string(person->name()));
    questionGroup->insert(photo);
    photo->x = photoX;
    photo->y = photoY;

    nameText->y = photoTop + photoSize + kNameGap + nameHeight / 2 + g.fonts.offset(choicesFont) * nameSize;
    const double nameBottom = photoTop + photoSize + kNameGap + nameHeight;

    if (person->attribution()) {
        attributionText = display.newText(questionGroup.get(), std::string(*person->attribution()), 0, 0,
                                          g.fonts.font(g.globals.defaultFont), 10, 0, engine::TextAlign::center);
        attributionText->setFillColor(kit::Colors::lightgray);
        // Along the photo's edge and no longer than it: on a short photo (long statements
        // leave little room) the line would reach down into the name.
        // Below the smallest legible size the line wraps instead.
        const double fitSize = 10 * (photoSize - 4) / attributionText->width();
        if (fitSize < kMinAttributionSize) {
            attributionText->removeSelf();
            attributionText = display.newText(questionGroup.get(), std::string(*person->attribution()), 0, 0,
                                              g.fonts.font(g.globals.defaultFont), kMinAttributionSize, photoSize - 4,
                                              engine::TextAlign::center);
            attributionText->setFillColor(kit::Colors::lightgray);
        } else if (fitSize < 10) {
            attributionText->setFont(attributionText->font(), fitSize);
        }
        attributionText->rotation = -90;
        // Light grey reads only on a dark plate: the plate is the line's backing, just
        // outside the photo's frame.
        const double plateW = attributionText->width() + 4, plateH = attributionText->height() + 1;
        attributionText->x = photoX + photoSize / 2 + plateH / 2 + 1;
        attributionText->y = photoY;
        attributionPlate = display.newRoundedRect(questionGroup.get(), attributionText->x, photoY, plateW, plateH, 2);
        attributionPlate->rotation = -90;
        attributionPlate->setFillColor(kit::Colors::verydarkgray);
        attributionPlate->alpha = 0.75;
        attributionPlate->name = "attribution plate";
        attributionText->toFront();
    }

    // The statements, centred between the name and Submit, each row with its toggles.
    double y = nameBottom + std::max(kMinBlockGap, (submitTop - nameBottom - blockHeight) / 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const double h = row.background->height();
        const double rowY = y + h / 2;
        const double w = row.background->width();
        row.background->x = cx;
        row.background->y = rowY;
        const auto tb = row.text->contentBounds();
        row.text->x = cx - w / 2 + fit.pad + tb.width() / 2;
        row.text->y = rowY;

        CheckboxOptions co;
        co.size = kToggleSize;
        co.index = static_cast<int>(i) + 1;
        co.touchCallback = [this](Checkbox&) { onToggle(); };
        co.type = Checkbox::TYPE_CHECK;
        // The toggles are live from the start; only the statement fades in.
        row.check = g.checkbox.newCheckbox(questionGroup.get(), co);
        co.type = Checkbox::TYPE_X;
        row.cross = g.checkbox.newCheckbox(questionGroup.get(), co);
        row.check->setOppositeCheckbox(row.cross);
        row.cross->setOppositeCheckbox(row.check);
        row.check->x = s.screenLeft + kToggleMargin + kToggleSize / 2;
        row.cross->x = s.screenRight - kToggleMargin - kToggleSize / 2;
        row.check->y = row.cross->y = rowY;

        // Statement n (from 1) fades in over 300 ms after 100 + n * 500 ms.
        engine::TweenParams fade;
        fade.alpha = 0;
        fade.time = 300;
        fade.delay = 100 + static_cast<int64_t>(i + 1) * 500;
        transitions.from(row.group, fade);
        y += h + fit.gap;
    }

    // The photo slides in from beyond the right edge; the caption and attribution fade in.
    engine::TweenParams slide;
    slide.x = s.screenRight + photoSize / 2 + 10;
    slide.time = 600;
    slide.delay = 100;
    slide.easing = engine::easing::outBack;
    g.utils.transitionStash["pic slide in"] = transitions.from(photo, slide);
    engine::TweenParams caption;
    caption.alpha = 0;
    caption.time = 300;
    caption.delay = 400;
    g.utils.transitionStash["caption appear"] = transitions.from(nameText, caption);
    if (attributionText) {
        engine::TweenParams attr;
        attr.alpha = 0;
        attr.time = 1000;
        attr.delay = 400;
        g.utils.transitionStash["attribution appear"] = transitions.from(attributionText, attr);
        transitions.from(attributionPlate, attr);
    }
    return StepResult::displayed;
}

std::shared_ptr<engine::DisplayObject> SceneGame::newNameText(const std::string& name, double& size) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const int font = g.globals.choicesFont;
    const double maxWidth = g.screen.screenWidth - 2 * kNameMargin;
    // One line at 24 points when it fits. A friend's full name can run to 64 characters: it
    // takes a smaller size (not below kMinNameSize), then two lines at that size, and only a
    // name that fits neither is shrunk further and cut with "...".
    size = g.string_extensions.getFontSizeThatFit(name, kNameSize, maxWidth, font);
    if (size < kMinNameSize) {
        size = kMinNameSize;
        auto wrapped = g.utils.newTextWithWrap(questionGroup.get(), name, maxWidth, font, size, size * 1.1, kNameColor);
        const bool fits = wrapped->lines.size() <= kMaxNameLines &&
                          std::all_of(wrapped->lines.begin(), wrapped->lines.end(),
                                      [&](const auto& line) { return line->width() <= maxWidth; });
        if (fits) {
            wrapped->x = g.screen.centerX;
            return wrapped;
        }
        wrapped->removeSelf();
        auto cut = kit::newFittedRowText(g.engine, g.fonts, g.string_extensions, *questionGroup, name, 0, 0, font, size,
                                         maxWidth, kNameColor);
        size = cut->size();
        cut->anchorX = 0.5;
        cut->x = g.screen.centerX;
        cut->y = 0;
        return cut;
    }
    auto text = display.newText(questionGroup.get(), name, g.screen.centerX, 0, g.fonts.font(font), size, 0,
                                engine::TextAlign::center);
    text->setFillColor(kNameColor);
    return text;
}

bool SceneGame::onKey(const engine::KeyEvent& ev) {
    auto& g = m_game;
    // The screen's own keys only while nothing lies over it.
    if (!m_showing || rows.empty() || g.popups.numPopupsShowing() > 0) return false;
    const std::string& key = ev.keyName;
    auto& keyboard = g.engine.keyboard();
    engine::DisplayObject* focused = keyboard.focused();
    Row* row = nullptr;
    for (auto& r : rows)
        if (focused && (focused == r.check.get() || focused == r.cross.get())) row = &r;

    const bool pick = key.size() == 1 && key[0] >= '1' && key[0] <= '9';
    const bool markTrue = key == "t" || (row && key == "left");
    const bool markLie = key == "l" || (row && key == "right");
    const bool submit = key == "return" && (!focused || row);
    if (!pick && !markTrue && !markLie && !submit) return false;
    if (ev.phase != "down") return true;
    if (pick) {
        size_t i = static_cast<size_t>(key[0] - '1');
        if (i >= rows.size()) return false;
        keyboard.setFocus(rows[i].check.get());
    } else if (markTrue || markLie) {
        if (!row) return false;
        // The toggle is tapped as a finger would, unless it already shows that mark.
        Checkbox& box = markTrue ? *row->check : *row->cross;
        if (!box.getState()) keyboard.press(box);
    } else if (submitButton) {
        keyboard.press(*submitButton);
    }
    return true;
}

bool SceneGame::marked(int& crossRow) const {
    int checks = 0, crosses = 0;
    crossRow = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].check && rows[i].check->getState()) ++checks;
        if (rows[i].cross && rows[i].cross->getState()) {
            ++crosses;
            if (!crossRow) crossRow = static_cast<int>(i) + 1;
        }
    }
    return checks == 2 && crosses == 1;
}

void SceneGame::onToggle() {
    int crossRow = 0;
    const bool ready = marked(crossRow) && !m_wrongPositions.count(crossRow);
    if (ready == submitReady && submitButton) return;
    submitReady = ready;
    if (submitButton) submitButton->setParam("alphaWhenEnabled", nlohmann::json(ready ? 1.0 : kNotReadyAlpha));
}

void SceneGame::onSubmit() {
    int crossRow = 0;
    if (!submitReady) {
        // The answer just judged wrong is not judged again: it would only cost another life.
        if (marked(crossRow) && m_wrongPositions.count(crossRow)) {
            m_game.toast.show("Not that one: mark a different lie", refusalToast(m_game.sounds));
        } else {
            m_game.toast.show("Please mark two truths and one lie", refusalToast(m_game.sounds));
        }
        return;
    }
    if (marked(crossRow)) judge(crossRow);
}

void SceneGame::showResult(bool bonus, int64_t delayMs) {
    auto& g = m_game;
    if (resultMark) resultMark->removeSelf();
    // Within the photo, so that it covers neither the name nor the heart above.
    const double size = std::min(kResultBadgeSize, photoSize * kResultBadgeOfPhoto);
    // In the view, not among the question objects: it fades out over the next question.
    auto img = g.engine.display().newImage(
        &view(), bonus ? "images/result_streakbonus_384x384.png" : "images/result_correct_384x384.png", size, size);
    img->x = photoX;
    img->y = photoY;
    img->name = "result";
    popResultMark(img, 0.01, 600, delayMs);
}

void SceneGame::popResultMark(const std::shared_ptr<engine::DisplayObject>& mark, double fromScale, int growMs,
                              int64_t fadeDelayMs) {
    auto& transitions = m_game.engine.transitions();
    resultMark = mark;
    engine::TweenParams grow;
    grow.xScale = fromScale;
    grow.yScale = fromScale;
    grow.time = growMs;
    grow.easing = engine::easing::outBack;
    transitions.from(mark, grow);
    engine::TweenParams fade;
    fade.alpha = 0;
    fade.time = 300;
    fade.delay = fadeDelayMs;
    std::weak_ptr<engine::DisplayObject> weak = mark;
    fade.onComplete = [weak] {
        if (auto m = weak.lock()) m->removeSelf();
    };
    transitions.to(mark, fade);
}

void SceneGame::showWrongMark() {
    auto& g = m_game;
    auto& display = g.engine.display();
    if (resultMark) resultMark->removeSelf();
    // A cross and the word, on a plate over the photo: readable without telling colours apart.
    const double size = std::min(kResultBadgeSize, photoSize * kResultBadgeOfPhoto);
    auto mark = display.newGroup(&view());
    mark->name = "wrong mark";
    mark->x = photoX;
    mark->y = photoY;
    auto plate = display.newRoundedRect(mark.get(), 0, 0, size, size, size / 8);
    plate->setFillColor(kit::Colors::white);
    plate->alpha = 0.92;
    plate->strokeWidth = 3;
    plate->setStrokeColor(kit::Colors::darkred);
    // The cross is drawn, not the toggles' picture, so it is never taken for a toggle.
    for (double angle : {45.0, -45.0}) {
        auto bar = display.newRoundedRect(mark.get(), 0, -size * 0.12, size * 0.5, size * 0.1, size * 0.05);
        bar->setFillColor(kit::Colors::darkred);
        bar->rotation = angle;
    }
    const double wordSize = std::max(14.0, size * 0.22);
    auto word = display.newText(mark.get(), "Wrong!", 0, 0, g.fonts.font(g.globals.ttlFont), wordSize, 0,
                                engine::TextAlign::center);
    word->setFillColor(kit::Colors::darkred);
    word->y = size * 0.3 + g.fonts.offset(g.globals.ttlFont) * wordSize;
    popResultMark(mark, 0.3, 200, kWrongMarkMs);
}

void SceneGame::judge(int position) {
    auto& g = m_game;
    if (!g.question.savedData.currentQuestion) return;
    const Question q = *g.question.savedData.currentQuestion;
    g.buttons.disableButtons();

    if (position == q.answer) {
        int64_t delay = kCorrectDelayMs;
        bool bonus = false;
        if (q.numTimesGuessedWrong == 0) {
            ++streak;
            if (streak == 3) {
                std::weak_ptr<HeartWidget> widget = heartWidget;
                g.engine.timers().after(kBonusLifeAfterMs, [this, widget] {
                    auto w = widget.lock();
                    m_game.heart_display.addLives(1, w.get(), true);
                    // A pop as the heart swells with the bonus life.
                    m_game.sounds.play(m_game.sounds.get("click2"));
                });
                streak = 0;
                delay = kBonusDelayMs;
                bonus = true;
            }
        }
        g.sounds.play(g.sounds.get(bonus ? "streak_bonus" : "funnysound3"));
        showResult(bonus, delay);
        g.question.answered(q, true);
        // The buttons come back in any case; the next question only within this visit.
        auto next = m_visit.bind([this] { nextQuestionAfterAnswer(); });
        g.engine.timers().after(delay, [this, next]() mutable {
            next();
            m_game.buttons.enableButtons();
        });
    } else {
        g.sounds.play(g.sounds.get("clang"));
        if (questionGroup) g.utils.shakeGroup(questionGroup);
        showWrongMark();
        g.heart_display.subtractLife(heartWidget.get(), true);
        streak = 0;
        g.question.answered(q, false);
        // The marks stay, but this answer is not ready again until a mark changes.
        m_wrongPositions.insert(position);
        onToggle();
        g.buttons.enableButtons();
    }
}

void SceneGame::nextQuestionAfterAnswer() {
    // Runs only within the visit that answered (m_visit): the player may have left with the
    // back key during the pause, and a hidden screen does not lay out a question (nor open
    // popups over the screen now showing); a new visit has already run its own step.
    if (m_game.composer.currentSceneName() != kName) return;
    nextQuestionStep();
}

}  // namespace quibbly
