/*
 * Draws a browser frame around a web address instead of loading the page; releasing a touch over
 * it hands the address to the system browser. breakToFit shapes the address twice, once for the
 * toolbar and once for the page area, and a single touch listener covers the whole view. The test
 * variant records each address and returns a bare box. Both return a group without a parent, which
 * the caller has to insert.
 */
#include "platform/web_view.h"

#include <algorithm>

#include "engine/engine.h"

namespace quibbly {

namespace {

engine::Color rgb(int r, int g, int b, double a = 1) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, a}; }

// An address has no spaces to wrap at: it is broken wherever a line is full, into at most
// maxLines lines, the last one cut with an ellipsis when the address goes on.
std::string breakToFit(engine::TextMeasurer& m, const std::string& font, double size, const std::string& text,
                       double width, int maxLines) {
    std::string out, line;
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        // Whole UTF-8 sequences stay together.
        size_t len = 1;
        // Plain char may be signed, which would make lead bytes negative and fail the comparisons
        // below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const std::string ch = text.substr(i, len);
        // The loop's own ++i steps over the last byte of the sequence.
        i += len - 1;
        // An empty line takes its character even when that alone is too wide, so every line makes
        // progress. With letters of equal width, room for 5 and maxLines 2, "abcdefghijklm" gives
        // "abcde", then "fghij" overflows at k and is cut to "fg...".
        if (!line.empty() && m.lineWidth(font, size, line + ch) > width) {
            if (lines == maxLines) {
                while (!line.empty() && m.lineWidth(font, size, line + "...") > width) line.pop_back();
                return out + line + "...";
            }
            out += line + "\n";
            line.clear();
            ++lines;
        }
        line += ch;
    }
    return out + line;
}

}  // namespace

std::shared_ptr<engine::DisplayObject> SandboxWebView::create(const std::string& url, double width, double height) {
    auto& display = m_engine.display();
    const std::string& font = m_engine.native().font;
    auto view = display.newGroup(nullptr);
    view->name = "web view";

    // The browser frame: a toolbar with the address, and the page below it.
    auto frame = display.newRect(view.get(), 0, height / 2, width, height);
    frame->setFillColor(rgb(255, 255, 255));
    frame->strokeWidth = 1;
    frame->setStrokeColor(rgb(190, 194, 204));
    auto toolbar = display.newRect(view.get(), 0, 17, width, 34);
    toolbar->setFillColor(rgb(236, 238, 243));
    auto field = display.newRoundedRect(view.get(), 0, 17, width - 16, 24, 12);
    field->setFillColor(rgb(255, 255, 255));
    field->strokeWidth = 1;
    field->setStrokeColor(rgb(205, 208, 216));
    // The address on one line in its field; the page shows it whole.
    auto& measurer = display.measurer();
    const std::string shown = breakToFit(measurer, font, 11, url, width - 36, 1);
    auto address = display.newText(view.get(), shown, 0, 17, font, 11, 0, engine::TextAlign::center);
    address->setFillColor(rgb(60, 64, 80));

    // At a height of 234 the page part is 200 high and midY is 134, which puts the heading at 90
    // and the pill at 182.
    const double pageTop = 34, pageH = height - 34, midY = pageTop + pageH / 2;
    auto heading = display.newText(view.get(), "Web page", 0, midY - 44, font, 20, 0, engine::TextAlign::center);
    heading->setFillColor(rgb(40, 44, 60));
    auto full = display.newText(view.get(), breakToFit(measurer, font, 12, url, width - 40, 4), 0, midY - 6, font, 12,
                                0, engine::TextAlign::center);
    full->setFillColor(rgb(38, 110, 220));
    auto pill = display.newRoundedRect(view.get(), 0, midY + 48, std::min(width - 40, 220.0), 34, 17);
    pill->setFillColor(rgb(38, 110, 220));
    auto hint = display.newText(view.get(), "Open in browser", 0, midY + 48, font, 14, 0, engine::TextAlign::center);
    hint->setFillColor(rgb(255, 255, 255));
    auto note = display.newText(view.get(), "Desktop sandbox: pages open in the system browser", 0, height - 14, font,
                                9, width - 20, engine::TextAlign::center);
    note->setFillColor(rgb(150, 154, 166));

    // The listener captures the engine and a copy of the address but not this object, so a tap
    // does not need the factory. The group is held as a raw pointer because a shared one stored in
    // its own listener would keep it alive.
    engine::Engine* eng = &m_engine;
    engine::DisplayObject* self = view.get();
    view->addTouchListener([eng, self, url](engine::TouchEvent& ev) {
        if (ev.phase == engine::TouchEvent::Phase::began) {
            eng->stage().setFocus(self, ev.id);
        } else if (ev.phase == engine::TouchEvent::Phase::ended) {
            eng->stage().setFocus(nullptr, ev.id);
            // A release outside the view opens nothing.
            if (self->hitTest(ev.x, ev.y)) eng->native().openURL(url);
        } else if (ev.phase == engine::TouchEvent::Phase::cancelled) {
            eng->stage().setFocus(nullptr, ev.id);
        }
        return true;
    });
    return view;
}

std::shared_ptr<engine::DisplayObject> TestWebView::create(const std::string& url, double width, double height) {
    urls.push_back(url);
    auto view = m_engine.display().newGroup(nullptr);
    view->name = "web view " + url;
    // Centring the box at height / 2 puts its top edge at y = 0, the same placement as the sandbox
    // view.
    m_engine.display().newRect(view.get(), 0, height / 2, width, height);
    return view;
}

}  // namespace quibbly
