// The driver's replies, through the TestEngine's driver.
#include "engine/driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/backends.h"
#include "support/local_http_server.h"
#include "support/test_engine.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends command lines to the driver as a player script would and checks the JSON replies together
// with their effect on the engine. Most tests put objects on the stage or register listeners, send
// a command, and then compare the reply, the recorded callbacks and the virtual clock. The
// fixture's engine is new for each test, so its clock starts at 0 and exact times can be expected.
// The test against a real local server builds its own engine with a curl transport instead.
class DriverTest : public ::testing::Test {
protected:
    TestEngine te;
    Engine& e() { return te.engine(); }
    // Takes the raw line, so that text which is not valid JSON can be sent too. The quit flag is
    // dropped here; a test that needs it calls handleLine itself.
    json send(const std::string& line) {
        bool quit = false;
        return json::parse(te.driver().handleLine(line, quit));
    }
    json cmd(const json& j) { return te.command(j); }
};

TEST_F(DriverTest, CommandsThatCannotBeDoneAnswerWithAnError) {
    // Screenshots to FIFOs once waited for ever: for a reader to come, or for the one there
    // (the game's own standard input, by /proc/self/fd/0) to make room.
    const std::string noReader = te.documentsDir() + "/no_reader.png", fullPipe = te.documentsDir() + "/full.png";
    ASSERT_EQ(::mkfifo(noReader.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fullPipe.c_str(), 0600), 0);
    // A non-blocking open for reading succeeds at once, although nobody has the pipe open for
    // writing. The descriptor stays open and is never read from, so full.png has a reader but is
    // never emptied.
    const int reader = ::open(fullPipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    // A screen whose picture takes more than the pipe holds.
    e().display().newImage(&e().stage().scenes(), "images/logo_545x548.png", 545, 548);
    // Built as json and dumped, so that the paths are quoted and escaped correctly whatever the
    // documents directory is called.
    const std::string fifoLines[] = {json{{"cmd", "screenshot"}, {"path", noReader}}.dump(),
                                     json{{"cmd", "screenshot"}, {"path", fullPipe}}.dump()};
    const std::string bad[] = {
        fifoLines[0],
        fifoLines[1],
        "this is not json",
        "[1,2,3]",
        R"({"ms":5})",
        R"({"cmd":42})",
        R"({"cmd":"fly"})",
        R"({"cmd":"advance"})",
        R"({"cmd":"advance","ms":"soon"})",
        R"({"cmd":"advance","ms":-5})",
        R"({"cmd":"tap"})",
        R"({"cmd":"tap","text":"Nowhere"})",
        R"({"cmd":"tap","image":"images/none.png"})",
        R"({"cmd":"tap","x":3})",
        R"({"cmd":"touch","phase":"wiggle","x":1,"y":1})",
        R"({"cmd":"key","name":"back"})",
        R"({"cmd":"lifecycle","event":"explode"})",
        R"({"cmd":"screenshot"})",
        // Spans that cannot be run (one frame each 16.7 ms), nor be one frame.
        R"({"cmd":"advance","ms":1e12})",
        R"({"cmd":"advance","ms":1e300})",
        R"({"cmd":"tap","x":3,"y":4,"hold_ms":1e300})",
        R"({"cmd":"wait_network","max_ms":1e300})",
        R"({"cmd":"wait_network","max_ms":-1})",
        // A write that fails is an error, not a picture.
        R"({"cmd":"screenshot","path":"/dev/full"})",
        R"({"cmd":"screenshot","path":"/nonexistent-dir/x.png"})",
    };
    for (const std::string& line : bad) {
        // A reply that is not JSON makes the parse throw, which fails the test as well.
        json r = send(line);
        // On a json object that is not const, a missing key reads as null, and null is not equal
        // to false, so a reply without "ok" fails here.
        EXPECT_EQ(r["ok"], false) << line;
        // The type is checked first because get<std::string>() throws on anything that is not a
        // string.
        EXPECT_TRUE(r["error"].is_string() && !r["error"].get<std::string>().empty()) << line;
    }
    ::close(reader);
    // ... and the driver goes on: no refused command moved the clock.
    EXPECT_EQ(e().nowMs(), 0);
    EXPECT_EQ(send(R"({"cmd":"advance","ms":10})")["ok"], true);
    // Exactly 10, not more: the refused advances, taps and waits above have added nothing.
    EXPECT_EQ(e().nowMs(), 10);
}

TEST_F(DriverTest, QuitAnswersOkAndAsksToEnd) {
    bool quit = false;
    std::vector<std::string> events;
    e().input().addSystemListener([&](const SystemEvent& ev) { events.push_back(ev.type); });
    EXPECT_EQ(json::parse(te.driver().handleLine(R"({"cmd":"quit"})", quit)), (json{{"ok", true}}));
    EXPECT_TRUE(quit);
    // The exit event has reached the listener by the time handleLine returns; no frame has to run
    // for it.
    EXPECT_EQ(events, (std::vector<std::string>{"applicationExit"}));
    // Four lines with an empty one among them. The empty line gets no reply and does not end the
    // run, and the line after quit must stay unread.
    std::istringstream in("{\"cmd\":\"advance\",\"ms\":20}\n\n{\"cmd\":\"quit\"}\n{\"cmd\":\"advance\",\"ms\":20}\n");
    std::ostringstream out;
    EXPECT_EQ(te.driver().run(in, out), 0);
    // The json object keeps its keys sorted, so "now" comes before "ok" and the text can be
    // compared as it stands.
    EXPECT_EQ(out.str(), "{\"now\":20,\"ok\":true}\n{\"ok\":true}\n");
    EXPECT_EQ(e().nowMs(), 20);  // nothing after quit ran
}

TEST_F(DriverTest, TapByTextHitsTheTopmostShownOneWithHold) {
    auto g = e().display().newGroup(&e().stage().scenes());
    // Same text at another place, so a reply with x 50 and y 50 would show that the hidden one had
    // been picked.
    auto hidden = e().display().newText(g.get(), "Play", 50, 50, "", 20);
    hidden->isVisible = false;
    auto shown = e().display().newText(g.get(), "Play", 100, 300, "", 20);
    std::vector<std::string> got;
    shown->addTouchListener([&](TouchEvent& ev) {
        // Records the phase together with the virtual time, which is how the length of the hold is
        // seen.
        got.push_back(std::string(phaseName(ev.phase)) + "@" + std::to_string(e().nowMs()));
        return true;
    });
    json r = cmd({{"cmd", "tap"}, {"text", "Play"}, {"hold_ms", 600}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["x"], 100);
    EXPECT_EQ(r["y"], 300);
    // The hold is spent on the virtual clock between the two phases: the touch begins at 0 and
    // ends at 0 + 600. Nothing else reaches the listener in between.
    EXPECT_EQ(got, (std::vector<std::string>{"began@0", "ended@600"}));
}

TEST_F(DriverTest, TapByImageAndByPoint) {
    auto img = e().display().newImage(&e().stage().scenes(), "images/heart_86x68.png", 43, 34);
    img->x = 200;
    img->y = 100;
    int taps = 0;
    img->addTouchListener([&](TouchEvent& ev) {
        // A tap sends began and ended; counting one phase alone makes each tap add one.
        if (ev.phase == TouchEvent::Phase::ended) ++taps;
        return true;
    });
    EXPECT_EQ(cmd({{"cmd", "tap"}, {"image", "images/heart_86x68.png"}})["ok"], true);
    // The point is 10 units right of and below the picture's position. That is less than half of
    // its 43 by 34 size, so the touch still lands on it.
    EXPECT_EQ(cmd({{"cmd", "tap"}, {"x", 210}, {"y", 110}})["ok"], true);
    json miss = cmd({{"cmd", "tap"}, {"x", 10}, {"y", 10}});
    EXPECT_EQ(miss["ok"], true);  // a point tap always touches; nothing was there
    EXPECT_EQ(taps, 2);
    // The same tap made by hand from its two phases; only the second one raises the count to 3.
    EXPECT_EQ(cmd({{"cmd", "touch"}, {"phase", "began"}, {"x", 200}, {"y", 100}})["ok"], true);
    EXPECT_EQ(cmd({{"cmd", "touch"}, {"phase", "ended"}, {"x", 200}, {"y", 100}})["ok"], true);
    EXPECT_EQ(taps, 3);
}

TEST_F(DriverTest, TextsListsShownTextsWithCentreOpacityFontAndColour) {
    auto g = e().display().newGroup(&e().stage().scenes());
    g->alpha = 0.5;
    // The group's offset and alpha must show up in the reply: x is 10 + 150 = 160, and the opacity
    // is 0.5 * 0.5 = 0.25.
    g->x = 10;
    auto t = e().display().newEmbossedText(g.get(), "Lives: 5", 150, 200, "", 18);
    t->alpha = 0.5;
    t->setFillColor({1, 0, 0.5, 1});
    auto gone = e().display().newText(g.get(), "invisible", 0, 0, "", 18);
    // An alpha of 0 counts as not shown, which is why one text is expected and not two.
    gone->alpha = 0;
    json r = cmd({{"cmd", "texts"}});
    ASSERT_EQ(r["ok"], true);
    ASSERT_EQ(r["texts"].size(), 1u);
    json one = r["texts"][0];
    EXPECT_EQ(one["text"], "Lives: 5");
    EXPECT_EQ(one["x"], 160);
    EXPECT_EQ(one["y"], 200);
    EXPECT_EQ(one["alpha"], 0.25);
    EXPECT_EQ(one["font"], "");
    EXPECT_EQ(one["size"], 18);
    // Numbers in json compare by value, so the integer 1 here equals a 1.0 in the reply.
    EXPECT_EQ(one["color"], json::array({1, 0, 0.5, 1}));
}

TEST_F(DriverTest, ImagesListsFileBoundsAndOpacity) {
    auto img = e().display().newImage(&e().stage().scenes(), "images/heart_86x68.png", 43, 34);
    img->x = 100;
    img->y = 50;
    // Width and height are listed after scaling: 43 * 2 = 86 across, while the height stays 34.
    img->xScale = 2;
    img->alpha = 0.5;
    // A picture whose file does not exist is still listed under the name it was asked for. It sits
    // in the overlay, and the list gives the scenes' picture before it.
    e().display().newImage(&e().stage().overlay(), "images/missing.png", 10, 10);
    json r = cmd({{"cmd", "images"}});
    ASSERT_EQ(r["images"].size(), 2u);
    EXPECT_EQ(
        r["images"][0],
        (json{
            {"file", "images/heart_86x68.png"}, {"x", 100}, {"y", 50}, {"width", 86}, {"height", 34}, {"alpha", 0.5}}));
    EXPECT_EQ(r["images"][1]["file"], "images/missing.png");
}

TEST_F(DriverTest, SceneReplyCarriesTheCurrentNameAndTheGamesExtras) {
    class Empty : public Scene {};
    e().scenes().registerScene("title", [] { return std::make_unique<Empty>(); });
    e().scenes().gotoScene("title");
    json r = cmd({{"cmd", "scene"}});
    // With no sceneExtras set, "popups" is still there as an empty array, so a script can read it
    // in either case.
    EXPECT_EQ(r, (json{{"ok", true}, {"scene", "title"}, {"popups", json::array()}}));
    // The hook gets the reply itself and may change it; what it puts in "popups" replaces the
    // empty array. The nullptr becomes a JSON null.
    te.driver().sceneExtras = [](json& reply) { reply["popups"] = json::array({"ool", nullptr}); };
    EXPECT_EQ(cmd({{"cmd", "scene"}})["popups"], json::array({"ool", nullptr}));
}

TEST_F(DriverTest, RequestsListWhatWasSent) {
    HttpRequest req;
    req.method = "POST";
    req.url = "http://cmd.example.test/post";
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = "cmd=checkin&a=1";
    // No time is advanced after this, so the request has to be listed as soon as it is made,
    // without waiting for a reply.
    e().http().request(req, [](const HttpResponse&) {});
    json r = cmd({{"cmd", "requests"}});
    ASSERT_EQ(r["requests"].size(), 1u);
    // Compares the whole object, so a field added to the list's entries has to be added here too.
    EXPECT_EQ(r["requests"][0], (json{{"method", "POST"},
                                      {"url", "http://cmd.example.test/post"},
                                      {"headers", {{"Content-Type", "application/x-www-form-urlencoded"}}},
                                      {"body", "cmd=checkin&a=1"}}));
}

TEST_F(DriverTest, WaitNetworkDeliversAndMovesTheClockOnlyAsFarAsNeeded) {
    te.http().respond("slow.test", 200, "done", 120);
    std::string body;
    HttpRequest req;
    req.url = "http://slow.test/";
    e().http().request(req, [&](const HttpResponse& resp) { body = resp.body; });
    json r = cmd({{"cmd", "wait_network"}, {"max_ms", 2000}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["pending"], 0);
    EXPECT_EQ(body, "done");
    EXPECT_GE(e().nowMs(), 120);
    // Frames are about 16.7 ms long. The seventh ends near 117 ms, too early for the reply, and
    // the eighth near 133 ms, so 160 leaves more than one frame to spare but would catch a wait
    // that runs on towards max_ms.
    EXPECT_LT(e().nowMs(), 120 + 40);
    // Nothing pending: no time passes.
    int64_t before = e().nowMs();
    cmd({{"cmd", "wait_network"}, {"max_ms", 2000}});
    EXPECT_EQ(e().nowMs(), before);
}

// A real server's replies come in real time, in as many wake-ups as the machine makes: the game
// must see the same virtual time pass however long they took (none), or a toast or a time-out
// of the game runs out while a loaded machine waits.
TEST(DriverRealNetwork, WaitNetworkDeliversARealServersRepliesWithoutMovingTheClock) {
    // libcurl takes its proxy from the environment, and a proxy set on the machine would come
    // between the test and its local server.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    testing_http::LocalHttpServer server;
    ASSERT_TRUE(server.ok());
    TestEngineOptions options;
    options.transport = [] { return makeCurlHttp(); };
    TestEngine te(options);
    std::string quick, slow;
    HttpRequest req;
    req.url = server.url("/ok");
    te.engine().http().request(req, [&](const HttpResponse& resp) { quick = resp.body; });
    // Half a reply, then the rest once the first half has gone out: transfers still pending
    // while others make progress.
    req.url = server.url("/partial");
    te.engine().http().request(req, [&](const HttpResponse& resp) { slow = resp.body; });
    // The main thread is busy inside wait_network, so the second half has to be released from
    // another thread. The loop gives up after 20000 rounds and releases anyway, so that it cannot
    // spin for ever.
    std::thread release([&] {
        for (int i = 0; i < 20000 && !server.partialHalfSent(); ++i) std::this_thread::yield();
        server.releasePartial();
    });
    int64_t before = te.engine().nowMs();
    json r = te.command({{"cmd", "wait_network"}, {"max_ms", 20000}});
    // The thread uses the server by reference and must end before the server does; destroying a
    // thread that has not been joined would also end the program.
    release.join();
    EXPECT_EQ(r["pending"], 0);
    EXPECT_EQ(quick, "hello");
    EXPECT_EQ(slow.size(), 2000u);
    EXPECT_EQ(te.engine().nowMs(), before);
    // The reply's own time must agree with the engine's clock, which has not moved.
    EXPECT_EQ(r["now"], before);
}

TEST_F(DriverTest, KeyAndLifecycleReachTheirListeners) {
    std::vector<std::string> seen;
    e().input().addKeyListener([&](const KeyEvent& k) {
        seen.push_back(k.keyName + ":" + k.phase);
        return true;
    });
    e().input().addSystemListener([&](const SystemEvent& s) { seen.push_back(s.type); });
    // "handled" passes on the listener's return value, here true.
    EXPECT_EQ(cmd({{"cmd", "key"}, {"name", "back"}, {"phase", "down"}})["handled"], true);
    cmd({{"cmd", "lifecycle"}, {"event", "suspend"}});
    cmd({{"cmd", "lifecycle"}, {"event", "resume"}});
    // The short event names of the command arrive as full system event names. There is no
    // applicationStart in front because none of these commands runs a frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"back:down", "applicationSuspend", "applicationResume"}));
}

TEST_F(DriverTest, GameCommandsAreAddedAndGetOk) {
    // The handler returns its own fields only; the driver adds "ok": true to them.
    te.driver().addCommand("state", [](const json&) { return json{{"state", {{"lives", 5}}}}; });
    // The return type has to be spelled out: a body that only throws would be deduced as void and
    // would not fit the handler's type. The exception must turn into an error reply that carries
    // its message.
    te.driver().addCommand("broken", [](const json&) -> json { throw std::runtime_error("boom"); });
    EXPECT_EQ(cmd({{"cmd", "state"}}), (json{{"ok", true}, {"state", {{"lives", 5}}}}));
    json r = cmd({{"cmd", "broken"}});
    EXPECT_EQ(r["ok"], false);
    EXPECT_NE(r["error"].get<std::string>().find("boom"), std::string::npos);
}

TEST_F(DriverTest, TreeDescribesTheWholeStage) {
    auto t = e().display().newText(&e().stage().overlay(), "Hello", 10, 20, "", 12);
    json tree = cmd({{"cmd", "tree"}})["tree"];
    EXPECT_EQ(tree["type"], "group");
    // Stops the test here if the count is wrong, since the lines below reach into the array by
    // position. The overlay is the second of the three.
    ASSERT_EQ(tree["children"].size(), 3u);
    EXPECT_EQ(tree["children"][1]["name"], "overlay");
    EXPECT_EQ(tree["children"][1]["children"][0]["text"], "Hello");
}

// Reads the width and height from a PNG's header; false when it is not a PNG.
bool pngSize(const std::string& path, uint32_t& w, uint32_t& h) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk name, then 4
    // each for width and height.
    unsigned char buf[24] = {};
    // A file shorter than that ends here, with w and h left as the caller set them.
    if (!in.read(reinterpret_cast<char*>(buf), sizeof buf)) return false;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, buf) || std::string(reinterpret_cast<char*>(buf + 12), 4) != "IHDR") return false;
    // Both sizes are stored with the highest byte first: 640 is 0, 0, 2, 128, which gives 2 * 256
    // + 128. The casts come before the shifts because a plain byte becomes a signed int, which a
    // high byte shifted by 24 would overflow.
    w = (uint32_t(buf[16]) << 24) | (uint32_t(buf[17]) << 16) | (uint32_t(buf[18]) << 8) | buf[19];
    h = (uint32_t(buf[20]) << 24) | (uint32_t(buf[21]) << 16) | (uint32_t(buf[22]) << 8) | buf[23];
    return true;
}

TEST_F(DriverTest, ScreenshotWritesAPngOfTheWindowOrSaysWhyNot) {
    e().display().newText(&e().stage().scenes(), "Shot", 160, 240, "", 30);
    std::string path = te.documentsDir() + "/shot.png";
    json r = cmd({{"cmd", "screenshot"}, {"path", path}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["path"], path);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(pngSize(path, w, h));
    // The size is in window pixels, twice the 320 by 480 content units in which the text was
    // placed.
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 960u);
    // Missing directories are not made on the way; the command is refused instead.
    json bad = cmd({{"cmd", "screenshot"}, {"path", te.documentsDir() + "/no/such/dir/shot.png"}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_TRUE(bad["error"].is_string());
}

TEST_F(DriverTest, AlertButtonsAreTappedByText) {
    // No button has this number, so a callback that never ran can be told from any choice.
    int chosen = -1;
    e().native().showAlert("Quit?", "Leave now?", {"Stay", "Leave"}, [&](int i) { chosen = i; });
    json texts = cmd({{"cmd", "texts"}})["texts"];
    std::vector<std::string> names;
    for (const auto& t : texts) names.push_back(t["text"]);
    // The alert's parts are listed like texts on the stage, in the order title, message, buttons.
    EXPECT_EQ(names, (std::vector<std::string>{"Quit?", "Leave now?", "Stay", "Leave"}));
    // "Leave now?" contains the word too, but the tap has to land on the button.
    EXPECT_EQ(cmd({{"cmd", "tap"}, {"text", "Leave"}})["ok"], true);
    // Buttons are numbered from 1, so the second one reports 2.
    EXPECT_EQ(chosen, 2);
    // Choosing a button also closes the alert, and its texts go with it.
    EXPECT_EQ(cmd({{"cmd", "texts"}})["texts"].size(), 0u);
}

}  // namespace
}  // namespace engine
