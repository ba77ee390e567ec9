/*
 * Shows one template at a time, collects a true or false mark for its choices and posts the marked
 * ones. show() calls nextTemplateStep(), which picks a template and has displayTemplate() lay it
 * out. The checkboxes report to onToggle(), which decides whether Save can be used, and onSave()
 * sends what factsParameters() reads from the rows. A good reply records the completion and, after
 * a short delay, starts the next step. currentTemplate outlives hide(), while the display objects
 * do not, and m_showing tells late callbacks whether they may still lay anything out.
 */
#include "screens/scene_template.h"

#include <algorithm>

#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "kit/fonts.h"
#include "kit/screen.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "kit/utils_random.h"
#include "model/template.h"
#include "screens/checkbox.h"
#include "screens/popup_instructions_template.h"
#include "server/requests.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

constexpr double kTopMargin = 8;
constexpr double kBottomMargin = 8;
// Repeats the margin and width that create() gives the button, so the two have to change together.
constexpr double kBackButtonRight = 6 + 42.8;  // the back button's right edge, from the screen's left
constexpr double kDividerWidth = 169;
constexpr double kDividerHeight = 13.0 / 3;
constexpr double kDividerAlpha = 0.3;
constexpr double kPromptShare = 0.4;
constexpr double kMinPromptSize = 14;

// The text with every word wider than maxWidth cut into pieces that fit, so that a long
// word wraps instead of running off the screen. Cuts fall between UTF-8 characters. For
// display only: the statements sent keep the choice as it is.
std::string breakLongWords(engine::TextMeasurer& measurer, const std::string& font, double size,
                           const std::string& text, double maxWidth) {
    std::string out;
    size_t pos = 0;
    // The bound includes text.size() so that a trailing space gets a last, empty word after it: "a
    // " yields "a" and "", and comes out unchanged. Repeated spaces survive in the same way.
    while (pos <= text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(pos, end - pos);
        if (pos > 0) out += ' ';
        if (measurer.lineWidth(font, size, word) <= maxWidth) {
            out += word;
        } else {
            // Pieces are filled greedily: ten characters, each 10 wide, with a limit of 45 become
            // pieces of 4, 4 and 2.
            std::string piece;
            for (size_t i = 0; i < word.size();) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character. For "é", stored as C3 A9,
                // n becomes 2 and both bytes stay together.
                size_t n = 1;
                while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
                const std::string ch = word.substr(i, n);
                // A single character wider than the limit still gets a piece of its own; the test
                // for an empty piece keeps a stray space from being written before it.
                if (!piece.empty() && measurer.lineWidth(font, size, piece + ch) > maxWidth) {
                    out += piece + ' ';
                    piece.clear();
                }
                piece += ch;
                i += n;
            }
            out += piece;
        }
        pos = end + 1;
    }
    return out;
}

kit::ToastOptions toastFor(const engine::Color& color, int64_t ms) {
    kit::ToastOptions t;
    t.textColor = color;
    t.time = ms;
    return t;
}

}  // namespace

SceneTemplate::SceneTemplate(Modules game) : m_game(game), m_saveRequest(game.engine) {}

void SceneTemplate::create(engine::Group& view, const nlohmann::json&) {
    auto& g = m_game;
    const auto& s = g.screen;
    // The background goes in first and the back button second; displayTemplate() relies on this
    // order when it inserts the template's group between them.
    auto bg = g.engine.display().newImage(&view, "images/background2_720x1280.jpg", s.screenWidth, s.screenHeight);
    bg->x = s.screenLeft + s.screenWidth / 2;
    bg->y = s.screenTop + s.screenHeight / 2;

    kit::ButtonOptions b;
    b.fixedWidth = 42.8;
    b.fixedHeight = 38.4;
    b.group = &view;
    backButton = g.buttons.newGraphical(
        "images/back_107x96.png", [this] { m_game.composer.gotoScene("scene_title"); }, b);
    backButton->x = s.screenLeft + 6 + 42.8 / 2;
    backButton->y = s.screenTop + 6 + 38.4 / 2;
}

void SceneTemplate::show(const nlohmann::json&) {
    m_showing = true;
    // The instructions explain the screen over a template; with nothing to show the step has
    // gone to the title screen.
    if (nextTemplateStep() && m_game.template_.noTemplatesCompleted()) m_game.popup_instructions_template.show(nullptr);
}

// currentTemplate is kept, so the next show() starts its search just after it.
void SceneTemplate::hide() {
    m_showing = false;
    m_game.utils.cancelAllTimersAndTransitions();
    removeTemplateObjects();
}

// Removing the group takes its contents off the display, but the pointers and lists must be
// emptied as well, because onToggle(), setSaveEnabled() and factsParameters() work from them. A
// second call finds nothing left to remove.
void SceneTemplate::removeTemplateObjects() {
    if (templateGroup) templateGroup->removeSelf();
    templateGroup.reset();
    promptText.reset();
    rows.clear();
    dividers.clear();
    saveButton.reset();
}

bool SceneTemplate::nextTemplateStep() {
    auto& g = m_game;
    removeTemplateObjects();
    const auto& templates = g.template_.templates;
    const size_t n = templates.size();
    // Positions are 1-based: start after the current template, or at the first.
    size_t start = 1;
    // With five templates, index 3 gives start 4, while index 5 has no successor and leaves start
    // at 1. An index beyond a list that has become shorter also falls back to 1.
    if (currentTemplate && currentTemplate->index >= 1 && static_cast<size_t>(currentTemplate->index) + 1 <= n)
        start = static_cast<size_t>(currentTemplate->index) + 1;
    // Visits each template once, wrapping at the end: with n = 5 and start = 4 the zero-based
    // positions are 3, 4, 0, 1, 2. The current template comes last, so it can be shown again if it
    // is the only one not completed. An empty list skips the loop, and with it the division by n.
    for (size_t k = 0; k < n; ++k) {
        const Template& t = templates[(start - 1 + k) % n];
        if (!g.template_.isTemplateCompleted(t.id)) {
            // Stored as a copy, so it does not depend on the store's list staying as it is.
            currentTemplate = t;
            displayTemplate(t);
            return true;
        }
    }
    kit::ToastOptions done = toastFor(kit::Colors::green, 2000);
    done.fontSize = 20;
    g.toast.show("Great, you've answered all the questions!", done);
    // With no current template, a later search begins at the first one again.
    currentTemplate.reset();
    g.composer.gotoScene("scene_title");
    return false;
}

// Works from both ends: Save is placed first because its top edge limits the prompt's height and
// the room for choices. The prompt follows, then the rows from the top down until one does not
// fit.
void SceneTemplate::displayTemplate(const Template& t) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;
    const double cx = s.centerX;
    const int choicesFont = g.globals.choicesFont;
    const double wrapWidth = s.screenWidth - 85;
    engine::TextMeasurer& measurer = display.measurer();
    const std::string font = g.fonts.font(choicesFont);

    templateGroup = display.newGroup(nullptr);
    templateGroup->name = "template";
    // Above the background, under the back button.
    view().insert(1, templateGroup);

    kit::ButtonOptions so;
    so.fixedWidth = kSaveWidth;
    so.fixedHeight = kSaveHeight;
    so.fillColor = kit::Colors::blue;
    so.text = "Save";
    so.fontSize = 32;
    so.fontNum = g.globals.ttlFont;
    so.textColor = kit::Colors::black;
    so.alphaWhenDisabled = kSaveDisabledAlpha;
    so.disabled = true;
    so.group = templateGroup.get();
    saveButton = g.buttons.newGraphical(
        "images/btn2_background_641x165.png", [this] { onSave(); }, so);
    saveButton->name = "save";
    saveButton->x = cx;
    saveButton->y = s.screenBottom - kBottomMargin - kSaveHeight / 2;
    // For a visible area from 0 to 480, Save is centred at 449.5 and its top is at 427. The prompt
    // may then take (427 - 8) * 0.4 = 167.6, and rows must end above 413.
    const double saveTop = saveButton->y - kSaveHeight / 2;

    // The prompt at the top, its lines centred; it keeps clear of the back button at the left
    // by moving right when its widest line would reach it.
    // A prompt of many lines is set smaller, so that it leaves room for choices: at most
    // kPromptShare of the height above Save, never below kMinPromptSize.
    const double promptRoom = (saveTop - (s.screenTop + kTopMargin)) * kPromptShare;
    // Tries 24, 22, 20 and so on down to 14, where the loop ends whatever the height. The words
    // are cut anew each time, since their widths change with the size, and a rejected text is
    // removed before the next is made.
    double promptSize = 24;
    while (true) {
        promptText = g.utils.newTextWithWrap(templateGroup.get(),
                                             breakLongWords(measurer, font, promptSize, t.prompt, wrapWidth), wrapWidth,
                                             choicesFont, promptSize, promptSize + 2, kit::Colors::darkgray);
        if (promptSize <= kMinPromptSize || promptText->contentBounds().height() <= promptRoom) break;
        promptText->removeSelf();
        promptSize = std::max(kMinPromptSize, promptSize - 2);
    }
    promptText->name = "prompt";
    const auto pb = promptText->contentBounds();
    const double promptWidth = std::max(1.0, pb.width());
    // On a screen 320 wide starting at 0, clearLeft is 52.8. A prompt 200 wide stays centred at
    // 160, as 152.8 is less; one 235 wide moves to 170.3.
    const double clearLeft = s.screenLeft + kBackButtonRight + 4;
    promptText->x = std::max(cx, clearLeft + promptWidth / 2);
    promptText->y = s.screenTop + kTopMargin + pb.height() / 2;
    double y = s.screenTop + kTopMargin + pb.height() + kChoiceGap;
    const double limit = saveTop - kChoiceGap;

    // The choices in a random order; the first that would reach the line above Save, and
    // every one after it, are not offered.
    std::vector<std::string> order;
    {
        const int handle = g.utils_random.initTable(nlohmann::json(t.choices));
        // Draws until nothing comes back. Choices that are not strings are dropped, so the order
        // can be shorter than t.choices.
        while (auto e = g.utils_random.getRandomElement(handle, true))
            if (e->value.is_string()) order.push_back(e->value.get<std::string>());
        g.utils_random.finishTable(handle);
    }
    for (const auto& choice : order) {
        Row row;
        row.choice = choice;
        row.group = display.newGroup(templateGroup.get());
        // Created before the text so that it lies beneath it. The 10 by 10 size is provisional,
        // because the real one depends on the wrapped text measured below.
        row.background = display.newImage(row.group.get(), "images/fact_bg_612x82.png", 10, 10);
        row.text = g.utils.newTextWithWrap(row.group.get(), breakLongWords(measurer, font, 20, choice, wrapWidth),
                                           wrapWidth, choicesFont, 20, 22, kit::Colors::darkgray, false, 0);
        const auto tb = row.text->contentBounds();
        const double tw = std::max(1.0, tb.width()), th = std::max(1.0, tb.height());
        const double h = th + 20;
        // Here y is the row's top edge. With rows 42 high, a start at 60 and a limit of 413, six
        // rows fit: the sixth ends at 382 and a seventh would end at 438. The group already exists
        // by now, so a row that does not fit has to be removed.
        if (y + h >= limit) {
            row.group->removeSelf();
            break;
        }
        row.background->setSize(tw + 20, h);
        const double rowY = y + h / 2;
        row.background->x = cx;
        row.background->y = rowY;
        // Background's left edge, plus 10 of padding, plus half the text: this comes out at cx.
        row.text->x = cx - (tw + 20) / 2 + 10 + tw / 2;
        row.text->y = rowY;
        row.group->name = "choice " + std::to_string(rows.size() + 1);
        if (!rows.empty()) {
            // Halfway between this choice and the one above it.
            auto divider =
                display.newImage(templateGroup.get(), "images/gray_divider_338x13.png", kDividerWidth, kDividerHeight);
            divider->x = cx;
            divider->y = y - kChoiceGap / 2;
            divider->alpha = kDividerAlpha;
            dividers.push_back(divider);
        }

        // Taken before the row is appended, so it equals the row's position counted from 1. The
        // callbacks carry this number and not a pointer to the row, since rows may move in memory
        // as the vector grows.
        const int index = static_cast<int>(rows.size()) + 1;
        CheckboxOptions co;
        co.size = kToggleSize;
        co.index = index;
        co.touchCallback = [this](Checkbox& c) { onToggle(c.index); };
        co.type = Checkbox::TYPE_CHECK;
        row.check = g.checkbox.newCheckbox(templateGroup.get(), co);
        co.type = Checkbox::TYPE_X;
        row.cross = g.checkbox.newCheckbox(templateGroup.get(), co);
        row.check->setOppositeCheckbox(row.cross);
        row.cross->setOppositeCheckbox(row.check);
        row.check->x = s.screenLeft + 1 + kToggleSize / 2;
        row.cross->x = s.screenRight - 1 - kToggleSize / 2;
        row.check->y = row.cross->y = rowY;
        // The row is moved from here, so it must not be used afterwards.
        rows.push_back(std::move(row));
        y += h + kChoiceGap;
    }
}

void SceneTemplate::setSaveEnabled(bool enabled) {
    // The two flags are opposites, so equal values mean that the button is in the wrong state;
    // otherwise the parameter is left alone.
    if (saveButton && saveButton->disabled == enabled) saveButton->setParam("disabled", nlohmann::json(!enabled));
}

void SceneTemplate::onToggle(int r) {
    if (r < 1 || static_cast<size_t>(r) > rows.size()) return;
    Row& row = rows[static_cast<size_t>(r) - 1];
    const bool checked = row.check->getState(), crossed = row.cross->getState();
    row.text->setTextColor(checked ? kit::Colors::quibbly_green : crossed ? kit::Colors::red : kit::Colors::darkgray);
    // Counted afresh over all rows, so clearing a mark can disable Save again. With five rows, two
    // marks give 4 < 5 and are too few, while three give 6 and are enough.
    size_t marked = 0;
    for (const auto& each : rows)
        if (each.check->getState() || each.cross->getState()) ++marked;
    // Half of the shown choices is enough; with none shown the template cannot be saved.
    setSaveEnabled(!rows.empty() && 2 * marked >= rows.size());
}

std::string SceneTemplate::factsParameters() const {
    if (!currentTemplate) return {};
    const Json& id = currentTemplate->id;
    // A number is written as the system writes numbers; a text id goes url-encoded, so that
    // content can never add parameters of its own to the command.
    std::string out = "&templateId=" + (id.is_number()   ? engine::formatNumber(id.get<double>())
                                        : id.is_string() ? kit::StringExtensions::urlEncode(id.get<std::string>())
                                                         : std::string());
    for (const auto& row : rows) {
        // Unmarked rows are left out entirely, and each facts value is followed at once by its
        // truths value, so the pairs match by order. If the first of three rows is checked and the
        // third crossed, two pairs result: truths=1, then truths=0.
        const bool checked = row.check->getState(), crossed = row.cross->getState();
        if (!checked && !crossed) continue;
        out += "&facts=" + kit::StringExtensions::urlEncode(currentTemplate->generateFactText(row.choice));
        out += checked ? "&truths=1" : "&truths=0";
    }
    return out;
}

void SceneTemplate::onSave() {
    auto& g = m_game;
    if (!currentTemplate) return;
    // Copied for the reply, because currentTemplate may have changed or been reset by the time it
    // arrives.
    const Json templateId = currentTemplate->id;
    const std::string params =
        g.fb_utils.generateFbParams() + "&" + g.requests.getParametersForServer() + factsParameters();
    m_saveRequest.send(
        g.requests.commandPOST("Games_QuibblySaveFacts", params), kSaveTimeoutMs,
        [this, templateId](const engine::HttpResponse& resp) {
            auto& gg = m_game;
            if (!resp.isError && ServerRequests::isGood(ServerRequests::decodeObject(resp.body))) {
                // Must come before the next step, which would otherwise find this template still
                // uncompleted.
                gg.template_.markAsCompleted(templateId);
                kit::ToastOptions saved;
                saved.time = 1000;
                gg.toast.show("Saved", saved);
                // A screen left meanwhile shows its next template when it is entered again.
                if (m_showing) {
                    // The player may leave during the delay, so m_showing is tested again when the
                    // timer fires.
                    gg.utils.timerStash["next template"] = gg.engine.timers().after(kNextTemplateDelayMs, [this] {
                        if (m_showing) nextTemplateStep();
                    });
                }
            } else {
                // The rows and their marks stay as they are, so the player can press Save again.
                gg.toast.show("Error saving facts.", toastFor(kit::Colors::red, 2000));
            }
            gg.buttons.enableButtons();
        },
        [this] {
            m_game.toast.show("Timed out saving facts.", toastFor(kit::Colors::red, 2000));
            m_game.buttons.enableButtons();
        });
    g.toast.show("Saving...");
    // Off while the request runs; both the reply and the timeout turn the buttons on again.
    g.buttons.disableButtons();
}

}  // namespace quibbly
