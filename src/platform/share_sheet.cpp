/*
 * Builds and runs the modal sheet behind the sandboxes. open() lays out title, fields, picture and
 * buttons from top to bottom with a running cursor, then centres the result and sizes the panel to
 * fit. Typing in an editable field writes straight into m_record, so what is sent is the edited
 * record and not the one passed in. Buttons, cancel() and a replacing open() all end in finish(),
 * which closes the sheet, logs a sent record and then calls back. A non-null m_group is what marks
 * the sheet as open.
 */
#include "platform/share_sheet.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/json_util.h"

namespace quibbly {

namespace {

// The widths depend on each other: 250 of text in a 280 panel leaves 15 on either side, and two
// 110 buttons centred 65 either side of the middle leave a gap of 20 and end 120 from the centre,
// inside the panel's 140.
constexpr double kPanelWidth = 280;
constexpr double kTextWidth = 250;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 36;

engine::Color rgb(int r, int g, int b) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, 1}; }

}  // namespace

// These keys are also the targets of the editable map in SandboxShareSheet::show, so renaming
// "message" here means renaming it there, or typed text would land in a separate member.
nlohmann::json ShareRequest::toJson() const {
    return {{"service", service}, {"message", message}, {"url", url}, {"image", image}};
}

std::string shareServiceTitle(const std::string& service) {
    if (service == "facebook") return "Facebook";
    if (service == "twitter") return "Twitter";
    if (service == "sinaweibo") return "Sina Weibo";
    // Any other service, including the empty one, gets the general title.
    return "Share";
}

SandboxSheet::SandboxSheet(engine::Engine& engine) : m_engine(engine) {}

SandboxSheet::~SandboxSheet() {
    if (m_group) m_group->removeSelf();
}

bool SandboxSheet::isOpen() const { return m_group != nullptr; }

void SandboxSheet::cancel() {
    // Does nothing when no sheet is up, so a callback that has already run is not run again.
    if (m_group) finish(false);
}

void SandboxSheet::open(const std::string& title, const Fields& fields, nlohmann::json record,
                        std::function<void(bool)> done, const std::map<std::string, std::string>& editable,
                        const std::string& picture) {
    // The old sheet must be finished before the next two lines, since finish() still needs the old
    // m_done to report the cancellation.
    if (m_group) finish(false);
    m_record = std::move(record);
    m_done = std::move(done);

    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    const double cx = area.contentWidth / 2;
    const double cy = area.contentHeight / 2;

    m_group = display.newGroup(&m_engine.stage().system());
    m_group->name = "sandbox sheet";

    // The dim takes every touch, so nothing beneath the sheet can be used while it is up.
    auto dim = display.newRect(m_group.get(), area.screenOriginX + area.actualContentWidth / 2,
                               area.screenOriginY + area.actualContentHeight / 2, area.actualContentWidth,
                               area.actualContentHeight);
    dim->setFillColor(engine::Color{0, 0, 0, 0.5});
    dim->takesAllTouches = true;
    dim->addTouchListener([](engine::TouchEvent&) { return true; });

    // The height of 100 is a placeholder; the real one is set at the end, once the content has
    // been measured.
    auto panel = display.newRoundedRect(m_group.get(), cx, cy, kPanelWidth, 100, 12);
    panel->setFillColor(rgb(250, 250, 250));
    panel->strokeWidth = 1;
    panel->setStrokeColor(rgb(180, 180, 180));

    // Content is laid out from y = 0 downwards, and the whole group is moved into place at the
    // end, when its total height is known.
    auto content = display.newGroup(m_group.get());
    const double left = cx - kTextWidth / 2;
    double cursor = 0;
    // Puts a text's top left corner at the cursor and moves the cursor down by the text's measured
    // height, so wrapped text takes the room it needs.
    auto place = [&](const std::shared_ptr<engine::Text>& t) {
        t->anchorX = 0;
        t->anchorY = 0;
        t->x = left;
        t->y = cursor;
        cursor += t->height();
    };

    auto titleText = display.newText(content.get(), title, 0, 0, font, 18, 0, engine::TextAlign::center);
    titleText->anchorY = 0;
    titleText->x = cx;
    titleText->y = cursor;
    titleText->setFillColor(rgb(20, 20, 20));
    cursor += titleText->height() + 10;

    for (const auto& [label, value] : fields) {
        auto l = display.newText(content.get(), label, 0, 0, font, 11, 0, engine::TextAlign::left);
        l->setFillColor(rgb(120, 120, 120));
        place(l);
        cursor += 2;
        // Shown verbatim: the sandbox exists to show exactly what would be sent.
        auto edit = editable.find(label);
        if (edit != editable.end()) {
            // A text field: a light box under the text, which takes typed text while it has
            // the keyboard focus (Tab, or a click on it).
            cursor += 2;
            const double top = cursor;
            auto box = display.newRoundedRect(content.get(), cx, 0, kTextWidth + 8, 20, 4);
            box->setFillColor(rgb(238, 241, 247));
            box->strokeWidth = 1;
            box->setStrokeColor(rgb(200, 205, 215));
            auto v = display.newText(content.get(), value, 0, 0, font, 14, kTextWidth, engine::TextAlign::left);
            v->setFillColor(rgb(30, 30, 30));
            v->name = "sheet field " + label;
            v->editable = true;
            v->keyFocusable = true;
            const std::string key = edit->second;
            // Plain pointers, because the callback is stored on the text itself: holding the text
            // by shared_ptr there would form a cycle that keeps it alive.
            engine::Text* raw = v.get();
            engine::RoundedRect* rawBox = box.get();
            engine::Group* rawContent = content.get();
            engine::RoundedRect* rawPanel = panel.get();
            // Shared because the callback is created before the first height is known; the value
            // is filled in below, once the text is placed.
            auto shownHeight = std::make_shared<double>(0);
            v->onEdited = [this, key, raw, rawBox, rawContent, rawPanel, shownHeight](const std::string& text) {
                m_record[key] = text;
                // A field that gains or loses a line moves what lies below it and resizes the
                // panel, which stays centred.
                const double h = std::max(20.0, raw->height() + 4);
                // Growing from one line of 17 to two of 34 takes the box from 21 to 38, a delta of
                // 17. The box centre drops 8.5 so its top stays put, later items drop 17, the
                // content rises 8.5 and the panel gains 17. Typing that keeps the height changes
                // only the record.
                const double delta = h - *shownHeight;
                if (delta == 0) return;
                *shownHeight = h;
                rawBox->setSize(kTextWidth + 8, h);
                rawBox->y += delta / 2;
                // Relies on child order: the field's box was added before its text and is not
                // shifted here, while everything added after the text, buttons included, is.
                bool below = false;
                for (const auto& child : rawContent->children()) {
                    if (below) child->y += delta;
                    if (child.get() == raw) below = true;
                }
                rawContent->y -= delta / 2;
                rawPanel->setSize(rawPanel->width(), rawPanel->height() + delta);
            };
            // A click on the field gives it the keyboard focus.
            box->addTouchListener([this, raw](engine::TouchEvent& ev) {
                if (ev.phase == engine::TouchEvent::Phase::began) m_engine.keyboard().setFocus(raw);
                return true;
            });
            place(v);
            *shownHeight = std::max(20.0, v->height() + 4);
            box->setSize(kTextWidth + 8, *shownHeight);
            // Starts the box 2 above the text. A text 17 high gets a box of 21, reaching from top
            // - 2 to top + 19, so 2 shows on both sides.
            box->y = top + box->height() / 2 - 2;
            cursor += 2;
        } else {
            auto v = display.newText(content.get(), value.empty() ? " " : value, 0, 0, font, 14, kTextWidth,
                                     engine::TextAlign::left);
            v->setFillColor(rgb(30, 30, 30));
            place(v);
        }
        cursor += 10;
    }
    if (!picture.empty()) {
        // The picture itself, as a share sheet shows it, when it is one of the game's files.
        const std::string& res = m_engine.files().resourcesDir();
        const std::string& docs = m_engine.files().documentsDir();
        // Tests for a file inside dir, not just a shared prefix: with "/app/res", "/app/res/a.png"
        // passes, "/app/resx/a.png" fails at the slash test and "/app/res/" fails for lack of a
        // name.
        auto under = [&](const std::string& dir) {
            return !dir.empty() && picture.size() > dir.size() + 1 && picture.compare(0, dir.size(), dir) == 0 &&
                   picture[dir.size()] == '/';
        };
        std::shared_ptr<engine::Image> img;
        const double side = 64;
        if (under(res))
            img = display.newImage(content.get(), picture.substr(res.size() + 1), side, side);
        else if (under(docs))
            img = display.newImage(content.get(), picture.substr(docs.size() + 1), side, side,
                                   engine::BaseDir::documents);
        if (img && img->loaded()) {
            img->name = "sheet picture";
            img->anchorX = 0;
            img->anchorY = 0;
            img->x = left;
            img->y = cursor;
            cursor += side + 10;
        } else {
            // An image that did not load is taken out of the content again, and the file name
            // stands in for it: "/tmp/a.png" is shown as "a.png". Pictures outside both
            // directories come here too.
            if (img) img->removeSelf();
            auto slash = picture.find_last_of('/');
            auto v = display.newText(content.get(), slash == std::string::npos ? picture : picture.substr(slash + 1), 0,
                                     0, font, 14, kTextWidth, engine::TextAlign::left);
            v->setFillColor(rgb(30, 30, 30));
            place(v);
            cursor += 10;
        }
    }
    cursor += 4;

    auto makeButton = [&](const std::string& text, double x, engine::Color fill, bool sends) {
        auto b = display.newGroup(content.get());
        b->name = "sheet button " + text;
        auto bg = display.newRoundedRect(b.get(), x, cursor + kButtonHeight / 2, kButtonWidth, kButtonHeight, 8);
        bg->setFillColor(fill);
        auto t = display.newText(b.get(), text, x, cursor + kButtonHeight / 2, font, 16, 0, engine::TextAlign::center);
        t->setFillColor(engine::Color{1, 1, 1, 1});
        b->keyFocusable = true;
        b->keyLabel = text;
        b->keyRole = sends ? engine::KeyRole::defaultAction : engine::KeyRole::cancel;
        b->addTouchListener([this, sends](engine::TouchEvent& ev) {
            if (ev.phase == engine::TouchEvent::Phase::ended) {
                // Deferred to the next frame so the sheet is not torn down inside its own dispatch.
                m_engine.timers().after(0, [this, sends] {
                    // Checked again because the sheet may have been closed between the touch and
                    // the timer, for example by cancel().
                    if (m_group) finish(sends);
                });
            }
            return true;
        });
    };
    makeButton("Cancel", cx - 65, rgb(150, 150, 150), false);
    makeButton("Send", cx + 65, rgb(40, 110, 230), true);
    cursor += kButtonHeight;

    // Centre the content and size the panel to it; a very long text shrinks the whole sheet
    // so that the buttons stay on screen.
    const double margin = 16;
    const double panelHeight = cursor + 2 * margin;
    content->y = cy - cursor / 2;
    panel->setSize(kPanelWidth, panelHeight);
    const double room = area.actualContentHeight - 20;
    if (panelHeight > room) {
        // With 480 of height the room is 460, so a panel of 920 gets s = 0.5. Scaling pulls the
        // content towards its own origin, so x is offset to compensate: for cx = 160, 80 + 0.5 *
        // 160 is 160 again.
        double s = room / panelHeight;
        for (auto* o :
             {static_cast<engine::DisplayObject*>(panel.get()), static_cast<engine::DisplayObject*>(content.get())}) {
            o->xScale = o->yScale = s;
        }
        // Scale about the content centre.
        content->x = cx * (1 - s);
        content->y = cy - cursor * s / 2;
        panel->x = cx;
        panel->y = cy;
    }
}

void SandboxSheet::finish(bool sent) {
    // The order matters because done may open another sheet. The group and callback are moved out
    // first, so isOpen() is already false and a new sheet's members are not cleared afterwards,
    // and the record is logged before a new open() can replace it.
    auto group = std::move(m_group);
    m_group.reset();
    if (group) group->removeSelf();
    if (sent) appendToOutbox(m_record);
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) done(sent);
}

void SandboxSheet::appendToOutbox(const nlohmann::json& line) {
    const std::string path = m_engine.files().pathForFile("outbox.log", engine::BaseDir::documents);
    // What the player sent, kept like the analytics log: at most about 2 MiB in two files.
    if (!engine::Files::appendPrivateFile(path, engine::toJson(line) + '\n', 1024 * 1024))
        m_engine.print("share sheet: could not write " + path);
}

void SandboxShareSheet::show(const ShareRequest& request, std::function<void(bool)> done) {
    SandboxSheet::Fields fields{{"Message", request.message}};
    // An empty link gets no row, though the record still carries its empty "url" member. Only the
    // message can be edited.
    if (!request.url.empty()) fields.push_back({"Link", request.url});
    nlohmann::json record = request.toJson();
    record["kind"] = "share";
    m_sheet.open(shareServiceTitle(request.service), fields, std::move(record), std::move(done),
                 {{"Message", "message"}}, request.image);
}

}  // namespace quibbly
