/*
 * Simulates a game network: it gates reports on a signed-in flag, keeps the best value per id and
 * shows these on a sheet drawn by the engine. A report goes to a per-run list, to the best-value
 * list and to the log file. The constructor replays that log into the best-value lists, so they
 * outlast a run while the per-run lists start empty. init or login must set the connected flag
 * first, as scores, achievements and views are dropped without it. Callbacks and button actions go
 * through zero-delay timers, not straight from the call that caused them.
 */
#include "platform/game_network.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/json_util.h"

namespace quibbly {

namespace {

engine::Color rgb(int r, int g, int b, double a = 1) { return engine::Color{r / 255.0, g / 255.0, b / 255.0, a}; }

constexpr size_t kMaxLogBytes = 4 * 1024 * 1024;
constexpr size_t kMaxRows = 9;

// Raises the value stored for an id and never lowers it: 500 then 300 leaves 500. A new id goes to
// the end, which gives the lists their first-reported order.
template <typename V>
void keepBest(std::vector<std::pair<std::string, V>>& list, const std::string& id, V value) {
    for (auto& [k, v] : list) {
        if (k == id) {
            v = std::max(v, value);
            return;
        }
    }
    list.emplace_back(id, value);
}

}  // namespace

SandboxGameNetwork::SandboxGameNetwork(engine::Engine& engine, bool active) : m_engine(engine), m_active(active) {
    readLog();
}

// The sheet's buttons hold this object's pointer, so the sheet must leave the stage before the
// object goes.
SandboxGameNetwork::~SandboxGameNetwork() {
    if (m_sheet) m_sheet->removeSelf();
}

void SandboxGameNetwork::readLog() {
    // Its first kMaxLogBytes at most, of a regular file only: a FIFO planted at the name would
    // wait for a writer for ever, and a huge file without a line break is one endless line.
    auto text = engine::Files::readFileHead(
        m_engine.files().pathForFile("game_network.log", engine::BaseDir::documents), kMaxLogBytes);
    if (!text) return;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        // A last line without a line break is still tried. If the size limit cut it short, it
        // fails to parse and is skipped.
        if (end == std::string::npos) end = text->size();
        auto j = engine::parseJson(text->substr(start, end - start));
        // Moves on before the checks below, since their continue would otherwise retry the same
        // bad line for ever.
        start = end + 1;
        if (!j || !j->is_object()) continue;
        const std::string call = engine::getString(*j, "call");
        // Only these two calls carry state; init, login and show lines fall through. The type
        // check skips an entry whose score is missing or not an integer.
        if (call == "setHighScore" && (*j)["score"].is_number_integer()) {
            keepBest(m_best, engine::getString(*j, "leaderboard"), engine::getInt(*j, "score"));
        } else if (call == "unlockAchievement" && (*j)["percent"].is_number()) {
            keepBest(m_progress, engine::getString(*j, "achievement"),
                     std::clamp(engine::getNumber(*j, "percent"), 0.0, 100.0));
        }
    }
}

void SandboxGameNetwork::append(const nlohmann::json& line) {
    // Never rotated away: the sandbox reads its scores and achievements back from it. When an
    // entry would take it past the bound it is rewritten as what it keeps (the best and the
    // highest, already holding this entry's), then this entry; the rewrite replaces the file
    // whole (a new file renamed over it), so a crash leaves the old log or the new one.
    const std::string path = m_engine.files().pathForFile("game_network.log", engine::BaseDir::documents);
    const std::string text = engine::toJson(line) + '\n';
    struct stat st {};
    // No file yet, or one that is not regular, goes straight to the append below. The bound is
    // 262144 bytes: a 262100-byte log and a 60-byte line make 262160 and cause a rewrite, while
    // landing exactly on the bound does not.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) + text.size() > kLogCompactBytes) {
        std::string kept;
        for (const auto& [board, score] : m_best) {
            kept += engine::toJson({{"call", "setHighScore"}, {"leaderboard", board}, {"score", score}}) + '\n';
        }
        for (const auto& [id, percent] : m_progress) {
            kept += engine::toJson({{"call", "unlockAchievement"}, {"achievement", id}, {"percent", percent}}) + '\n';
        }
        // When the rewrite fails, control falls to the plain append, so the entry is still tried
        // and the log may pass the bound until a later rewrite works.
        if (engine::Files::writePrivateFile(path, kept + text)) return;
    }
    engine::Files::appendPrivateFile(path, text, SIZE_MAX);
}

// An inactive device returns before anything is stored and without calling done, so a caller must
// not depend on the answer. With "google" the provider is noted, but only login connects the
// player.
void SandboxGameNetwork::init(const std::string& provider, std::function<void(bool)> done) {
    if (!m_active) return;
    m_provider = provider;
    append({{"call", "init"}, {"provider", provider}});
    if (provider == "gamecenter") {
        // Game Center signs the local player in by itself and answers a moment later.
        m_connected = true;
        if (done) m_engine.timers().after(0, [done] { done(true); });
    }
}

// answered runs whether or not the sign-in went through, so the caller has to ask isConnected for
// the outcome. On an inactive device a login the player did not ask for changes and logs nothing.
void SandboxGameNetwork::login(bool userInitiated, std::function<void()> answered) {
    // On the desktop device the player signs in only by asking (the achievements button).
    if (m_active || userInitiated) {
        m_connected = true;
        append({{"call", "login"}, {"userInitiated", userInitiated}});
    }
    if (answered) m_engine.timers().after(0, [answered] { answered(); });
}

void SandboxGameNetwork::setHighScore(const std::string& leaderboardId, int64_t score) {
    if (!m_connected) return;
    m_scores.push_back({leaderboardId, score});
    keepBest(m_best, leaderboardId, score);
    append({{"call", "setHighScore"}, {"leaderboard", leaderboardId}, {"score", score}});
}

void SandboxGameNetwork::unlockAchievement(const std::string& achievementId, double percentComplete, bool showBanner) {
    if (!m_connected) return;
    // The per-run list and the log line keep the percent as given, and only the progress list is
    // clamped: 120 is listed as 120 but kept as 100. readLog clamps again, so a restart gives the
    // same result.
    m_achievements.push_back({achievementId, percentComplete, showBanner});
    keepBest(m_progress, achievementId, std::clamp(percentComplete, 0.0, 100.0));
    append({{"call", "unlockAchievement"}, {"achievement", achievementId}, {"percent", percentComplete}});
}

void SandboxGameNetwork::show(const std::string& what) {
    if (!m_connected) return;
    m_shown.push_back(what);
    append({{"call", "show"}, {"what", what}});
    openSheet(what);
}

void SandboxGameNetwork::closeSheet() {
    if (!m_sheet) return;
    // The members are cleared before the group is removed, so a call that comes back here during
    // the removal finds no sheet and returns.
    auto sheet = std::move(m_sheet);
    m_sheet.reset();
    m_sheetWhat.clear();
    sheet->removeSelf();
}

void SandboxGameNetwork::openSheet(const std::string& what) {
    // Switching views rebuilds the sheet from nothing. Without this, m_sheet would be overwritten
    // and the old group could no longer be removed from here.
    closeSheet();
    auto& display = m_engine.display();
    const auto& area = m_engine.contentArea();
    const std::string& font = m_engine.native().font;
    const double left = area.screenOriginX, top = area.screenOriginY;
    const double w = area.actualContentWidth, h = area.actualContentHeight;
    const double cx = left + w / 2;
    // Any value other than "leaderboards" opens the achievements view.
    const bool achievements = what != "leaderboards";
    const engine::Color accent = m_provider == "google" ? rgb(1, 135, 95) : rgb(0, 122, 255);
    const std::string service = m_provider == "gamecenter" ? "Game Center"
                                : m_provider == "google"   ? "Play Games"
                                                           : "Game network";

    m_sheet = display.newGroup(&m_engine.stage().system());
    m_sheet->name = "game network sheet";
    m_sheetWhat = achievements ? "achievements" : "leaderboards";
    auto dim = display.newRect(m_sheet.get(), cx, top + h / 2, w, h);
    dim->setFillColor(rgb(0, 0, 0, 0.45));
    dim->takesAllTouches = true;
    dim->addTouchListener([](engine::TouchEvent&) { return true; });

    // A card over most of the screen, as the services present their own views.
    const double cardTop = top + 28, cardH = h - 56, cardW = std::min(w - 24, 300.0);
    auto panel = display.newRoundedRect(m_sheet.get(), cx, cardTop + cardH / 2, cardW, cardH, 14);
    panel->setFillColor(rgb(248, 248, 250));
    // Text edges, 16 inside the card. On a content area 360 wide starting at 0, cardW is 300 and
    // cx 180, so l is 46 and r is 314.
    const double l = cx - cardW / 2 + 16, r = cx + cardW / 2 - 16;

    double y = cardTop + 22;
    auto serviceText = display.newText(m_sheet.get(), service, l, y, font, 13, 0, engine::TextAlign::left);
    serviceText->anchorX = 0;
    serviceText->setFillColor(rgb(110, 110, 120));
    auto tag = display.newRoundedRect(m_sheet.get(), r - 30, y, 60, 18, 9);
    tag->setFillColor(rgb(255, 204, 0));
    auto tagText = display.newText(m_sheet.get(), "Sandbox", r - 30, y, font, 10, 0, engine::TextAlign::center);
    tagText->setFillColor(rgb(30, 30, 30));
    y += 30;
    auto heading = display.newText(m_sheet.get(), achievements ? "Achievements" : "Leaderboard", l, y, font, 22, 0,
                                   engine::TextAlign::left);
    heading->anchorX = 0;
    heading->setFillColor(rgb(20, 20, 26));
    y += 22;
    auto rule = display.newRect(m_sheet.get(), cx, y, cardW - 32, 1);
    rule->setFillColor(rgb(218, 218, 224));
    y += 22;

    // Draws at the current y, captured by reference, so the row loops move y on between calls.
    auto line = [&](const std::string& text, double x, double size, engine::Color c, engine::TextAlign align) {
        auto t = display.newText(m_sheet.get(), text, x, y, font, size, 0, align);
        t->anchorX = align == engine::TextAlign::left ? 0 : align == engine::TextAlign::right ? 1 : 0.5;
        t->setFillColor(c);
        return t;
    };
    // Names as the game reported them: the sandbox knows ids, not the service's titles.
    auto fitted = [&](std::string text, double width, double size) {
        auto& m = display.measurer();
        if (m.lineWidth(font, size, text) <= width) return text;
        while (!text.empty() && m.lineWidth(font, size, text + "...") > width) text.pop_back();
        return text + "...";
    };
    if (achievements) {
        if (m_progress.empty())
            line("No achievements reported yet.", cx, 14, rgb(120, 120, 130), engine::TextAlign::center);
        for (size_t i = 0; i < m_progress.size() && i < kMaxRows; ++i) {
            const auto& [id, percent] = m_progress[i];
            const bool done = percent >= 100;
            line(fitted(id, cardW - 90, 15), l, 15, rgb(30, 30, 36), engine::TextAlign::left);
            // Rounds down so that 99.9 reads 99% and does not look complete while done is false.
            line(done ? "Completed" : engine::formatNumber(std::floor(percent)) + "%", r, 13,
                 done ? accent : rgb(110, 110, 120), engine::TextAlign::right);
            y += 14;
            const double barW = cardW - 32;
            auto track = display.newRoundedRect(m_sheet.get(), cx, y, barW, 5, 2.5);
            track->setFillColor(rgb(226, 226, 232));
            // At least 5 wide, the bar's height, so 0 percent still draws a round dot. With barW
            // 268, 50 percent gives 134, and a centre 67 right of the track's left edge keeps both
            // left edges in line.
            const double fillW = std::max(5.0, barW * std::clamp(percent, 0.0, 100.0) / 100);
            auto fill = display.newRoundedRect(m_sheet.get(), cx - barW / 2 + fillW / 2, y, fillW, 5, 2.5);
            fill->setFillColor(accent);
            y += 26;
        }
        if (m_progress.size() > kMaxRows)
            line("and " + std::to_string(m_progress.size() - kMaxRows) + " more", cx, 12, rgb(120, 120, 130),
                 engine::TextAlign::center);
    } else {
        if (m_best.empty()) line("No score reported yet.", cx, 14, rgb(120, 120, 130), engine::TextAlign::center);
        for (size_t i = 0; i < m_best.size() && i < kMaxRows; ++i) {
            const auto& [board, score] = m_best[i];
            line(fitted(board.empty() ? "Leaderboard" : board, cardW - 32, 12), l, 12, rgb(110, 110, 120),
                 engine::TextAlign::left);
            y += 20;
            line("You", l, 16, rgb(30, 30, 36), engine::TextAlign::left);
            line(std::to_string(score), r, 16, accent, engine::TextAlign::right);
            y += 30;
        }
    }

    // The other view and "Done", at the foot of the card.
    const double by = cardTop + cardH - 34, bw = (cardW - 44) / 2;
    // Both buttons are bw wide, which is (300 - 44) / 2 = 128 on a 300 card: 16 of margin at each
    // side and 12 between them fill the width.
    auto makeButton = [&](const std::string& text, double x, engine::Color fill, engine::Color textColor,
                          engine::KeyRole role, std::function<void()> action) {
        auto b = display.newGroup(m_sheet.get());
        b->name = "game network " + text;
        auto bg = display.newRoundedRect(b.get(), x, by, bw, 38, 10);
        bg->setFillColor(fill);
        auto t = display.newText(b.get(), text, x, by, font, 16, 0, engine::TextAlign::center);
        t->setFillColor(textColor);
        b->keyFocusable = true;
        b->keyLabel = text;
        b->keyRole = role;
        // A raw pointer, as a shared one captured in the button's own listener would keep the
        // button alive in a cycle.
        engine::DisplayObject* self = b.get();
        b->addTouchListener([this, self, action](engine::TouchEvent& ev) {
            if (ev.phase == engine::TouchEvent::Phase::began) {
                // Focus ties the rest of this touch to the button even after it slides off, so the
                // release arrives here and can give the focus back. Releasing outside the button
                // does not run the action.
                m_engine.stage().setFocus(self, ev.id);
            } else if (ev.phase == engine::TouchEvent::Phase::ended) {
                m_engine.stage().setFocus(nullptr, ev.id);
                // Next frame: the sheet is not torn down inside its own touch.
                if (self->hitTest(ev.x, ev.y)) m_engine.timers().after(0, action);
            } else if (ev.phase == engine::TouchEvent::Phase::cancelled) {
                m_engine.stage().setFocus(nullptr, ev.id);
            }
            return true;
        });
    };
    const std::string other = achievements ? "leaderboards" : "achievements";
    makeButton(achievements ? "Leaderboard" : "Achievements", cx - cardW / 2 + 16 + bw / 2, rgb(228, 228, 234), accent,
               engine::KeyRole::normal, [this, other] {
                   // The action runs later than the touch, when the sheet may already be closed;
                   // the check keeps it from opening again.
                   if (m_sheet) openSheet(other);
               });
    // Done is both the cancel and (with nothing focused) the Return key's button.
    makeButton("Done", cx + cardW / 2 - 16 - bw / 2, accent, rgb(255, 255, 255), engine::KeyRole::cancel,
               [this] { closeSheet(); });
}

// Covers this run only: best values read back from the log are not included, and showBanner is
// left out.
nlohmann::json SandboxGameNetwork::toJson() const {
    nlohmann::json j{{"connected", m_connected}};
    j["scores"] = nlohmann::json::array();
    for (const auto& s : m_scores) j["scores"].push_back({{"leaderboard", s.leaderboardId}, {"score", s.score}});
    j["achievements"] = nlohmann::json::array();
    for (const auto& a : m_achievements) j["achievements"].push_back({{"id", a.id}, {"percent", a.percent}});
    j["shown"] = m_shown;
    return j;
}

}  // namespace quibbly
