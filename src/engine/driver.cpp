/*
 * Lets a script play the engine over text: each line read holds one JSON command, and each gets
 * one JSON reply line. A line passes from run to handleLine, which parses it, then to dispatch,
 * which looks up the handler registered under its "cmd" and turns errors and exceptions into
 * replies with "ok" false. The handlers, set up in the constructor, inject input into the engine,
 * move its clock on or read the stage back as JSON. Input commands run no frames of their own,
 * except a tap with a hold time, so a script sends "advance" to let the game react over time.
 * Saves are waited for before the reply goes out.
 */
#include "driver.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>

#include "engine.h"
#include "json_util.h"

namespace engine {

namespace {

using nlohmann::json;

// Positions and sizes go out as the system writes numbers: whole numbers without a decimal
// point, others rounded to a thousandth of a content unit.
json num(double v) {
    // JSON can't hold NaN or infinity, so such a value goes out as 0.
    if (!std::isfinite(v)) return 0;
    double r = std::round(v);
    // The tolerance absorbs floating-point noise: 479.9999999 goes out as 480. The 9e15 limit
    // stays just under 2^53, where a double still holds every integer exactly and the cast can't
    // overflow.
    if (std::fabs(v - r) < 1e-6 && std::fabs(r) < 9e15) return static_cast<int64_t>(r);
    // For example 12.34567 becomes 12346 / 1000 = 12.346.
    return std::round(v * 1000) / 1000;
}

// dispatch adds "ok": true only where a reply has no "ok", so the false set here reaches the
// script.
json fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }

// A required number member, or an error naming it.
bool numberField(const json& req, const char* key, double& out, json& error) {
    // A missing or mistyped field leaves out as it was. The request must be an object, which
    // dispatch checks before it calls any handler.
    auto it = req.find(key);
    if (it == req.end()) {
        error = fail(std::string("missing field \"") + key + "\"");
        return false;
    }
    if (!it->is_number()) {
        error = fail(std::string("field \"") + key + "\" must be a number");
        return false;
    }
    out = it->get<double>();
    // By now out has been overwritten, so callers go by the return value and not by what out
    // holds.
    if (!std::isfinite(out)) {
        error = fail(std::string("field \"") + key + "\" must be finite");
        return false;
    }
    return true;
}

// A span of milliseconds: a number from 0 to Driver::kMaxSpanMs.
bool spanField(const json& req, const char* key, double& out, json& error) {
    if (!numberField(req, key, out, error)) return false;
    if (out < 0) {
        error = fail(std::string("field \"") + key + "\" must not be negative");
        return false;
    }
    // The limit itself is accepted. Checking it here, before callers round the value to a 64-bit
    // integer, keeps that conversion in range.
    if (out > static_cast<double>(Driver::kMaxSpanMs)) {
        error = fail(std::string("field \"") + key + "\" must be at most " + std::to_string(Driver::kMaxSpanMs) +
                     " (a day); send longer spans as several commands");
        return false;
    }
    return true;
}

// As numberField, for strings. An empty string is accepted; handlers that need content, such as
// "key" and "screenshot", check for it themselves.
bool stringField(const json& req, const char* key, std::string& out, json& error) {
    auto it = req.find(key);
    if (it == req.end()) {
        error = fail(std::string("missing field \"") + key + "\"");
        return false;
    }
    if (!it->is_string()) {
        error = fail(std::string("field \"") + key + "\" must be a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

json colorJson(const Color& c) { return json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

// The middle of the object's box in content coordinates, wherever its anchor is. "tap" and "texts"
// both use it, so the point listed for a text is the one a tap on that text goes to.
Point centreOf(const DisplayObject& o) {
    Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// With no default case, a compiler that checks enum switches can point out a kind added later;
// until it gets a case here, it is reported as "object".
const char* kindName(ObjectKind k) {
    switch (k) {
        case ObjectKind::group:
            return "group";
        case ObjectKind::image:
            return "image";
        case ObjectKind::text:
            return "text";
        case ObjectKind::embossedText:
            return "embossedText";
        case ObjectKind::rect:
            return "rect";
        case ObjectKind::roundedRect:
            return "roundedRect";
    }
    return "object";
}

// The casts to Text in this file rest on this test, so a kind may be added here only if its class
// derives from Text.
bool isText(const DisplayObject& o) { return o.kind() == ObjectKind::text || o.kind() == ObjectKind::embossedText; }

// Visits, in paint order (bottom first), every object that is drawn: visible through every
// ancestor, not fully transparent, and not wholly cut away by a clipping group (a scrolling
// list's window).
void eachShownIn(const DisplayObject& o, const std::function<void(const DisplayObject&)>& fn,
                 std::optional<Bounds> clip) {
    // Returning here drops the whole subtree, since children are reached only through their group.
    // Each call tests just the object's own alpha and visibility; those of its ancestors were
    // tested on the way down.
    if (o.isRemoved() || !o.isVisible || o.alpha <= 0) return;
    if (o.kind() != ObjectKind::group) {
        // Without a clipping ancestor nothing is tested against the screen, so an object placed
        // outside it is still visited.
        if (!clip || o.contentBounds().overlaps(*clip)) fn(o);
        return;
    }
    // Groups are handed over too, before their children and without a clip test, so a callback
    // that wants only leaves must check the kind before it casts.
    fn(o);
    const auto& g = static_cast<const Group&>(o);
    // Nested clips narrow each other: a group spanning y 100 to 300 around one spanning 200 to 500
    // leaves 200 to 300. The clip is passed by value, so the change reaches this group's children
    // but not its siblings.
    if (g.clips()) clip = clip ? clip->intersection(g.clipBounds()) : g.clipBounds();
    for (const auto& c : g.children()) eachShownIn(*c, fn, clip);
}

void eachShown(const DisplayObject& o, const std::function<void(const DisplayObject&)>& fn) {
    eachShownIn(o, fn, std::nullopt);
}

// Describes an object and everything under it, with none of the filtering eachShown does: hidden,
// transparent and clipped objects are in it too. Position, scale, rotation and alpha are the
// object's own fields, not combined with those of its ancestors, unlike the values "texts" and
// "images" give.
json treeJson(const DisplayObject& o) {
    json j{{"type", kindName(o.kind())}};
    if (!o.name.empty()) j["name"] = o.name;
    j["x"] = num(o.x);
    j["y"] = num(o.y);
    if (o.kind() != ObjectKind::group) {
        j["width"] = num(o.width());
        j["height"] = num(o.height());
        j["anchorX"] = num(o.anchorX);
        j["anchorY"] = num(o.anchorY);
    }
    // Scale, rotation, the touch flags and "loaded" are written only when they differ from the
    // usual value, so a reader takes a missing "xScale" as 1 and a missing "rotation" as 0.
    if (o.xScale != 1) j["xScale"] = num(o.xScale);
    if (o.yScale != 1) j["yScale"] = num(o.yScale);
    if (o.rotation != 0) j["rotation"] = num(o.rotation);
    j["alpha"] = num(o.alpha);
    j["visible"] = o.isVisible;
    if (o.hasTouchListeners()) j["touch"] = true;
    if (o.takesAllTouches) j["takesAllTouches"] = true;
    switch (o.kind()) {
        case ObjectKind::text:
        case ObjectKind::embossedText: {
            const auto& t = static_cast<const Text&>(o);
            j["text"] = t.text();
            j["font"] = t.font();
            j["size"] = num(t.size());
            j["color"] = colorJson(t.color);
            break;
        }
        case ObjectKind::image: {
            const auto& im = static_cast<const Image&>(o);
            j["file"] = im.file();
            if (!im.loaded()) j["loaded"] = false;
            break;
        }
        case ObjectKind::rect:
        case ObjectKind::roundedRect:
            j["fill"] = colorJson(static_cast<const Rect&>(o).fill);
            break;
        case ObjectKind::group: {
            // The children keep the group's own order, so the nesting of the JSON mirrors that of
            // the stage.
            json kids = json::array();
            for (const auto& c : static_cast<const Group&>(o).children()) kids.push_back(treeJson(*c));
            j["children"] = std::move(kids);
            break;
        }
    }
    return j;
}

// For an unknown name the returned phase is only a placeholder; the caller must look at ok before
// using it.
TouchEvent::Phase parsePhase(const std::string& p, bool& ok) {
    ok = true;
    if (p == "began") return TouchEvent::Phase::began;
    if (p == "moved") return TouchEvent::Phase::moved;
    if (p == "ended") return TouchEvent::Phase::ended;
    if (p == "cancelled") return TouchEvent::Phase::cancelled;
    ok = false;
    return TouchEvent::Phase::began;
}

}  // namespace

// The whole string must match, case included; part of a text finds nothing. The cast holds because
// the predicate accepts only text kinds, and a null result stays null through it.
Text* findVisibleText(Stage& stage, const std::string& text) {
    return static_cast<Text*>(stage.findTopmost(
        [&](const DisplayObject& o) { return isText(o) && static_cast<const Text&>(o).text() == text; }));
}

// Matches the same file string that "images" and "tree" report, so a script can pass one of those
// straight to "tap".
Image* findVisibleImage(Stage& stage, const std::string& file) {
    return static_cast<Image*>(stage.findTopmost([&](const DisplayObject& o) {
        return o.kind() == ObjectKind::image && static_cast<const Image&>(o).file() == file;
    }));
}

// With no hold time, began and ended are sent at the same virtual time with no frame run between
// them. No frame is run after ended either.
void tapPoint(Engine& engine, double x, double y, int64_t holdMs) {
    engine.injectTouch(TouchEvent::Phase::began, x, y);
    if (holdMs > 0) engine.advance(holdMs);
    engine.injectTouch(TouchEvent::Phase::ended, x, y);
}

// Each handler keeps a pointer to this driver, so the driver must stay at the same address for as
// long as commands may be dispatched.
Driver::Driver(Engine& engine) : m_engine(engine) {
    addCommand("advance", [this](const json& req) {
        double ms = 0;
        json err;
        if (!spanField(req, "ms", ms, err)) return err;
        // With "timing": true, also the real time the frames took, for benchmarks: the script's
        // round trip holds the wait for the saves the frames made to reach the disk as well,
        // which a window does not wait for. With "cpu": true, the game thread's CPU time for these
        // frames (a loaded machine does not inflate it). Off by default, so replies stay the same
        // at every run.
        const bool cpu = req.contains("cpu") && req["cpu"].is_boolean() && req["cpu"].get<bool>();
        timespec t0{};
        // This clock counts the calling thread only, so the figure is the game thread's as long as
        // commands are dispatched on that thread.
        if (cpu) clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        const auto start = std::chrono::steady_clock::now();
        // Fractions are rounded to the nearest millisecond: 16.6 advances by 17.
        m_engine.advance(static_cast<int64_t>(std::llround(ms)));
        json reply{{"now", m_engine.nowMs()}};
        // A "timing" or "cpu" that isn't a boolean is ignored, not reported as an error.
        if (auto t = req.find("timing"); t != req.end() && t->is_boolean() && t->get<bool>())
            reply["real_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (cpu) {
            timespec t1{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
            // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives
            // 1000 - 800 = 200 ms.
            reply["cpu_ms"] = double(t1.tv_sec - t0.tv_sec) * 1000.0 + double(t1.tv_nsec - t0.tv_nsec) / 1e6;
        }
        return reply;
    });

    // Runs frames until no request is pending or "max_ms" is used up. The limit is applied to real
    // time and to virtual time separately, and whichever runs out first ends the wait.
    addCommand("wait_network", [this](const json& req) {
        double maxMs = 5000;
        if (req.contains("max_ms")) {
            json err;
            if (!spanField(req, "max_ms", maxMs, err)) return err;
        }
        using namespace std::chrono;
        auto start = steady_clock::now();
        int64_t virtualStart = m_engine.nowMs();
        auto& http = m_engine.http();
        // Completions are delivered by frames. A real transport's replies come in real time, so
        // they are delivered by frames that take no time: however long the server takes, the
        // game sees the same virtual time pass (none), and a toast or a time-out of the game
        // does not run out while a slow machine waits. A transport whose completions come due
        // on the virtual clock gets frames of 17 ms, no further than the deliveries need.
        const int64_t step = http.completesInVirtualTime() ? 17 : 0;
        while (http.pendingCount() > 0) {
            int64_t realElapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
            int64_t left = static_cast<int64_t>(maxMs) - realElapsed;
            // The virtual limit is tested between frames, so the last one may pass it: with 5000
            // ms and steps of 17, the loop goes on at 4998 and stops at 5015. A "max_ms" of 0
            // stops before any frame and just reports the count.
            if (left <= 0 || m_engine.nowMs() - virtualStart >= static_cast<int64_t>(maxMs)) break;
            // Waiting at most 50 ms at a time brings the loop back to check its limits even when
            // nothing arrives.
            http.waitForActivity(static_cast<int>(std::min<int64_t>(left, 50)));
            m_engine.advance(step);
        }
        // Running out of time is not an error: the script has to look at "pending" to see whether
        // everything finished.
        return json{{"pending", http.pendingCount()}, {"now", m_engine.nowMs()}};
    });

    addCommand("tap", [this](const json& req) {
        double holdMs = 0;
        json err;
        if (req.contains("hold_ms")) {
            if (!spanField(req, "hold_ms", holdMs, err)) return err;
        }
        Point at;
        if (req.contains("text") || req.contains("image")) {
            // When several targets are given, "text" wins over "image", and either wins over "x"
            // and "y".
            bool byText = req.contains("text");
            std::string wanted;
            if (!stringField(req, byText ? "text" : "image", wanted, err)) return err;
            DisplayObject* found = byText ? static_cast<DisplayObject*>(findVisibleText(m_engine.stage(), wanted))
                                          : static_cast<DisplayObject*>(findVisibleImage(m_engine.stage(), wanted));
            if (!found) return fail(std::string("no visible ") + (byText ? "text " : "image ") + "\"" + wanted + "\"");
            // Only the point is kept. The touch is injected at those coordinates and not handed to
            // the object found.
            at = centreOf(*found);
        } else if (req.contains("x") || req.contains("y")) {
            // One coordinate is enough to get here, so that the error names the missing one.
            if (!numberField(req, "x", at.x, err) || !numberField(req, "y", at.y, err)) return err;
        } else {
            return fail("tap needs \"text\", \"image\" or \"x\" and \"y\"");
        }
        tapPoint(m_engine, at.x, at.y, static_cast<int64_t>(std::llround(holdMs)));
        return json{{"x", num(at.x)}, {"y", num(at.y)}};
    });

    // Sends a single phase and runs no frame. The script makes up the whole gesture itself, using
    // the same "id" for all its phases and "advance" between them where time should pass.
    addCommand("touch", [this](const json& req) {
        std::string phase;
        Point at;
        json err;
        if (!stringField(req, "phase", phase, err)) return err;
        bool ok = false;
        TouchEvent::Phase p = parsePhase(phase, ok);
        if (!ok) return fail("unknown touch phase \"" + phase + "\"");
        if (!numberField(req, "x", at.x, err) || !numberField(req, "y", at.y, err)) return err;
        int64_t id = 1;
        if (req.contains("id")) {
            double d = 0;
            if (!numberField(req, "id", d, err)) return err;
            // The fraction is cut off, not rounded: 2.9 becomes 2.
            id = static_cast<int64_t>(d);
        }
        m_engine.injectTouch(p, at.x, at.y, id);
        return json::object();
    });

    // The desktop's mouse wheel: {"cmd":"wheel","x":X,"y":Y,"dy":STEPS}.
    addCommand("wheel", [this](const json& req) {
        Point at;
        double dy = 0;
        json err;
        if (!numberField(req, "x", at.x, err) || !numberField(req, "y", at.y, err) || !numberField(req, "dy", dy, err))
            return err;
        m_engine.injectWheel(at.x, at.y, dy);
        return json::object();
    });

    addCommand("key", [this](const json& req) {
        std::string name, phase;
        json err;
        if (!stringField(req, "name", name, err) || !stringField(req, "phase", phase, err)) return err;
        if (phase != "down" && phase != "up") return fail("key phase must be \"down\" or \"up\"");
        // SDL's key names in lower case, as the window sends them ("back": the hardware key).
        if (name.empty()) return fail("field \"name\" must not be empty");
        // Only the ASCII capitals are refused; other bytes, such as those of a UTF-8 name, pass
        // unchanged.
        for (char c : name)
            if (c >= 'A' && c <= 'Z') return fail("key names are lower case (got \"" + name + "\")");
        KeyEvent ev{name, phase};
        if (req.contains("shift")) {
            if (!req["shift"].is_boolean()) return fail("field \"shift\" must be true or false");
            ev.shift = req["shift"].get<bool>();
        }
        // A press and its release are separate commands, and each reply says whether that one
        // event was handled.
        bool handled = m_engine.injectKey(ev);
        return json{{"handled", handled}};
    });

    addCommand("type", [this](const json& req) {
        std::string text;
        json err;
        if (!stringField(req, "text", text, err)) return err;
        m_engine.injectText(text);
        return json::object();
    });

    addCommand("scene", [this](const json&) {
        json reply{{"scene", m_engine.scenes().currentSceneName()}, {"popups", json::array()}};
        // The keyboard focus, when a control has it: its label, name and centre.
        if (DisplayObject* f = m_engine.keyboard().focused()) {
            Bounds b = f->contentBounds();
            reply["focus"] = json{{"label", f->keyLabel},
                                  {"name", f->name},
                                  {"x", num((b.xMin + b.xMax) / 2)},
                                  {"y", num((b.yMin + b.yMax) / 2)}};
        }
        // The hook runs last, so it can add fields or replace those set above, such as "popups",
        // which is always empty until then. An "ok" it sets is kept by dispatch.
        if (sceneExtras) sceneExtras(reply);
        return reply;
    });

    // Lists the shown texts bottom first, so where two overlap the later entry is the one painted
    // on top. "alpha" here is the effective value, where "tree" gives the object's own.
    addCommand("texts", [this](const json&) {
        json list = json::array();
        eachShown(m_engine.stage().root(), [&](const DisplayObject& o) {
            if (!isText(o)) return;
            const auto& t = static_cast<const Text&>(o);
            Point c = centreOf(t);
            list.push_back(json{{"text", t.text()},
                                {"x", num(c.x)},
                                {"y", num(c.y)},
                                {"alpha", num(t.effectiveAlpha())},
                                {"font", t.font()},
                                {"size", num(t.size())},
                                {"color", colorJson(t.color)}});
        });
        return json{{"texts", std::move(list)}};
    });

    addCommand("images", [this](const json&) {
        json list = json::array();
        eachShown(m_engine.stage().root(), [&](const DisplayObject& o) {
            if (o.kind() != ObjectKind::image) return;
            const auto& im = static_cast<const Image&>(o);
            // Size and centre both come from the content bounds, so "width" and "height" may
            // differ from those "tree" gives, which come from the object's own width() and
            // height().
            Bounds b = im.contentBounds();
            list.push_back(json{{"file", im.file()},
                                {"x", num((b.xMin + b.xMax) / 2)},
                                {"y", num((b.yMin + b.yMax) / 2)},
                                {"width", num(b.width())},
                                {"height", num(b.height())},
                                {"alpha", num(im.effectiveAlpha())}});
        });
        return json{{"images", std::move(list)}};
    });

    addCommand("tree", [this](const json&) { return json{{"tree", treeJson(m_engine.stage().root())}}; });

    addCommand("screenshot", [this](const json& req) {
        std::string path, error;
        json err;
        if (!stringField(req, "path", path, err)) return err;
        if (path.empty()) return fail("field \"path\" must not be empty");
        if (!m_engine.screenshot(path, error)) return fail(error.empty() ? "screenshot failed" : error);
        return json{{"path", path}};
    });

    // The screen drawn as a screenshot would show it, with no file written.
    addCommand("draw", [this](const json&) {
        std::string error;
        if (!m_engine.drawNow(error)) return fail(error.empty() ? "draw failed" : error);
        return json::object();
    });

    addCommand("requests", [this](const json&) {
        json list = json::array();
        // The list is only read, not cleared, so a script that wants just the new requests must
        // remember how many it has already seen.
        for (const auto& r : m_engine.http().sent()) {
            json headers = json::object();
            // Headers become a JSON object, so if a name occurs twice the later value replaces the
            // earlier one.
            for (const auto& [k, v] : r.headers) headers[k] = v;
            json one{{"method", r.method}, {"url", r.url}, {"headers", std::move(headers)}, {"body", r.body}};
            // Only the fact that it is a download is told; the path it is saved to is left out.
            if (!r.downloadPath.empty()) one["download"] = true;
            list.push_back(std::move(one));
        }
        return json{{"requests", std::move(list)}};
    });

    addCommand("lifecycle", [this](const json& req) {
        std::string event;
        json err;
        if (!stringField(req, "event", event, err)) return err;
        static const std::map<std::string, std::string> kinds = {{"start", "applicationStart"},
                                                                 {"suspend", "applicationSuspend"},
                                                                 {"resume", "applicationResume"},
                                                                 {"exit", "applicationExit"}};
        auto it = kinds.find(event);
        if (it == kinds.end()) return fail("unknown life-cycle event \"" + event + "\"");
        // "exit" only sends the event; the command loop goes on. The "quit" command sends the same
        // event and ends the loop too.
        m_engine.injectSystem(it->second);
        return json::object();
    });
}

// Registering a name again replaces its handler. "quit" can't be replaced this way, because
// dispatch deals with it before the lookup.
void Driver::addCommand(const std::string& name, Command fn) { m_commands[name] = std::move(fn); }

// Sets quit to true but never clears it; handleLine does that before each call.
nlohmann::json Driver::dispatch(const nlohmann::json& req, bool& quit) {
    if (!req.is_object()) return fail("a command is a JSON object");
    auto cmd = req.find("cmd");
    if (cmd == req.end()) return fail("missing field \"cmd\"");
    if (!cmd->is_string()) return fail("field \"cmd\" must be a string");
    const std::string name = cmd->get<std::string>();
    if (name == "quit") {
        quit = true;
        m_engine.injectSystem("applicationExit");
        return json{{"ok", true}};
    }
    auto it = m_commands.find(name);
    // A name registered with an empty function counts as unknown, since calling it would throw.
    if (it == m_commands.end() || !it->second) return fail("unknown command \"" + name + "\"");
    json reply;
    // An exception from a handler becomes an error reply and the loop carries on, but whatever the
    // handler had already done to the engine stays done.
    try {
        reply = it->second(req);
    } catch (const std::exception& e) {
        return fail(std::string("command \"") + name + "\" failed: " + e.what());
    } catch (...) {
        return fail("command \"" + name + "\" failed");
    }
    // A handler may return a bare value: 5 goes out as {"result": 5, "ok": true}.
    if (!reply.is_object()) reply = json{{"result", std::move(reply)}};
    if (!reply.contains("ok")) reply["ok"] = true;
    return reply;
}

std::string Driver::handleLine(const std::string& line, bool& quit) {
    quit = false;
    auto req = parseJson(line);
    // Nothing was run, so there are no saves of this command to wait for.
    if (!req) return toJson(fail("bad JSON"));
    // "quit" takes this path as well, so saves made on applicationExit are written before its
    // reply is sent and before run returns.
    json reply = dispatch(*req, quit);
    // What the command saved is on disk before the script hears back, so a script that reads
    // the documents directory next finds the game's state there.
    m_engine.pendingSaves()->waitUntilWritten();
    return toJson(reply);
}

// The end of the input ends the loop with 0 just as "quit" does, but sends no applicationExit.
int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the newline, so a line ending in CR LF still has its CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines get no reply at all, so a script must not wait for one after sending them.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        bool quit = false;
        out << handleLine(line, quit) << '\n';
        // A script on the other end of a pipe waits for this reply before its next command; left
        // in the buffer, it would keep both sides waiting.
        out.flush();
        if (quit) return 0;
    }
    return 0;
}

}  // namespace engine
