// The desktop sandbox of the social network against a scripted network: the login sheet and
// its saved session (kept until the network refuses the token), the requests and feed
// dialogs with their reply texts, and graph requests, on the wire of the sandbox network.
#include "platform/social_network.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/test_engine.h"

namespace quibbly {
namespace {

using nlohmann::json;

// Drives a SandboxSocialNetwork inside a TestEngine whose HTTP replies are scripted by URL, then
// checks the events it reports, the requests it sent and the texts on its sheets. The listener
// that login() passes in feeds one events list, and the dialog and graph request results arrive
// there as well. Each step is followed by advance(20) before its outcome is read. The documents
// directory lasts for the whole test while start() replaces the engine and the network, so a saved
// session can carry over from one run to the next.
std::string header(const engine::HttpRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return v;
    return "";
}

class Sandbox : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place and returns the same buffer, so it needs a
    // writable copy of the template rather than the string itself.
    Sandbox() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quibbly-social-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        // The range copy leaves out the string's terminator, and mkdtemp reads a C string.
        buf.push_back('\0');
        dir = ::mkdtemp(buf.data());
        start("Ada L");
    }
    ~Sandbox() override {
        // The network was built over the engine, so it goes first. The directory goes last, when
        // neither is left to use it.
        net.reset();
        te.reset();
        std::filesystem::remove_all(dir);
    }
    // A new run over the same documents directory.
    void start(const std::string& player, std::string base = "http://127.0.0.1:9") {
        // The old run is torn down completely, network before engine, before a new one opens the
        // same directory. The events list is kept, so a test that counts the events of one run
        // clears it after this call.
        net.reset();
        te.reset();
        engine::TestEngineOptions o;
        o.documentsDir = dir;
        te = std::make_unique<engine::TestEngine>(o);
        // The address is captured by value because the callable outlives this function's
        // parameter.
        net = std::make_unique<SandboxSocialNetwork>(te->engine(), player, [base] { return base; });
    }
    // The listener captures the fixture, which is sound because the destructor drops the network
    // while the events list still exists. Replies and sheets are ready only after the advance, so
    // callers can look at the result straight away.
    void login() {
        net->login("123", [this](const SocialEvent& ev) { events.push_back(ev); }, {"public_profile"});
        te->advance(20);
    }
    // Needs at least one event, as back() on an empty vector is undefined. The reference holds
    // only until the next event is added, since the vector may then move its elements.
    const SocialEvent& last() { return events.back(); }
    std::string dir;
    std::unique_ptr<engine::TestEngine> te;
    std::unique_ptr<SandboxSocialNetwork> net;
    std::vector<SocialEvent> events;
};

TEST_F(Sandbox, TheFirstLoginShowsTheSheetAndLaterLoginsUseTheSavedSession) {
    login();
    ASSERT_TRUE(net->isSheetShowing());
    EXPECT_TRUE(te->hasText("Sandbox network"));
    EXPECT_TRUE(te->hasText("Ada L"));
    ASSERT_TRUE(te->tap("Cancel"));
    te->advance(20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last().phase, "loginCancelled");
    EXPECT_FALSE(net->isSheetShowing());

    // The reply is scripted only now because the cancelled round above never gets as far as the
    // network.
    te->http().respond("/sandbox/login", 200, R"({"id":"1001","name":"Ada L","access_token":"0123abcd"})");
    login();
    ASSERT_TRUE(te->tap("Log in"));
    te->advance(20);
    // Two events in all: the cancelled login and this one. The second login reports once, although
    // two listeners have been passed in by now.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(last().type, SocialEvent::Type::session);
    EXPECT_EQ(last().phase, "login");
    EXPECT_EQ(last().token, std::optional<std::string>("0123abcd"));
    const auto& sent = te->http().requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/sandbox/login");
    // The body is form-encoded with a space as %20, not as a plus sign, and app_id is the first
    // argument of login().
    EXPECT_EQ(sent.body, "name=Ada%20L&app_id=123");
    const std::string session = dir + "/" + SandboxSocialNetwork::kSessionFile;
    struct stat st {};
    ASSERT_EQ(::stat(session.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries. 0600
    // means read and write for the owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the session holds a credential";
    // The token must not reach the console either, so every line logged so far is searched for it.
    for (const auto& line : te->engine().console().lines()) EXPECT_EQ(line.find("0123abcd"), std::string::npos);

    // The next run: no sheet while the network accepts the token.
    start("Ada L");
    // The fixture still holds the two events of the earlier run; without this the count below
    // would be three.
    events.clear();
    te->http().respond("/me?fields=id", 200, R"({"id":"1001"})");
    login();
    EXPECT_FALSE(net->isSheetShowing());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last().phase, "login");
    EXPECT_EQ(last().token, std::optional<std::string>("0123abcd"));
    EXPECT_EQ(header(te->http().requests().back(), "Authorization"), "Bearer 0123abcd");

    // Refused: the session goes and the sheet comes back.
    te->http().clearRules();
    // The earlier rule for this URL accepts the token, so the rules are cleared before the refusal
    // is scripted.
    te->http().respond("/me?fields=id", 401, R"({"error":{"message":"bad token","type":"OAuthException","code":190}})");
    login();
    EXPECT_TRUE(net->isSheetShowing());
    EXPECT_FALSE(std::filesystem::exists(session));
}

TEST_F(Sandbox, WithoutAReachableNetworkTheLoginFails) {
    // This first round exists only to leave a saved session behind, so that the next run has a
    // token to check when the network fails.
    te->http().respond("/sandbox/login", 200, R"({"id":"1","name":"Ada L","access_token":"t1"})");
    login();
    te->tap("Log in");
    te->advance(20);
    start("Ada L");
    events.clear();
    te->http().fail("");
    login();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last().phase, "loginFailed");
    EXPECT_FALSE(net->isSheetShowing()) << "a network error is not a refused token";

    start("Ada L", "");
    events.clear();
    login();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last().phase, "loginFailed");

    // A login reply nested past the depth limit of every parse is no login.
    start("Nested Player");
    events.clear();
    te->http().respond("/sandbox/login", 200,
                       R"({"id":"2","access_token":"t2","x":)" + std::string(200, '[') + std::string(200, ']') + "}");
    // The reply carries an id and a token and its brackets balance, so the 200 nested arrays are
    // what spoils it. The new player name matters too: the session saved for the first player does
    // not serve here, so the sheet opens and has a button to tap.
    login();
    te->tap("Log in");
    te->advance(20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(last().phase, "loginFailed");

    // A session belongs to its account: another player name logs in afresh.
    start("Someone Else");
    login();
    EXPECT_TRUE(net->isSheetShowing());
}

class LoggedIn : public Sandbox {
protected:
    // Leaves one login event in the list and no scripted replies, so each test starts from its own
    // rules. A failed assertion here makes gtest skip the test body.
    void SetUp() override {
        te->http().respond("/sandbox/login", 200, R"({"id":"1001","name":"Ada L","access_token":"tk"})");
        login();
        te->tap("Log in");
        te->advance(20);
        ASSERT_EQ(last().phase, "login");
        te->http().clearRules();
    }
};

TEST_F(LoggedIn, TheRequestsDialogNamesTheRecipientsAndRepliesWithTheirMarkers) {
    // Only 11 gets a name in this reply, which leaves 22 to be shown by its id.
    te->http().respond("/?ids=11,22&fields=name", 200, R"({"11":{"id":"11","name":"Bo Ek"}})");
    te->http().respond("/sandbox/apprequests", 200, R"({"request":"R1","requests":["R1","R2"],"to":["11","22"]})");
    net->showDialog("apprequests", json{{"title", "Request a free life"},
                                        {"message", "Please?"},
                                        {"data", "request.life"},
                                        {"to", "11,22"},
                                        {"frictionless", "1"}});
    te->advance(20);
    ASSERT_TRUE(net->isSheetShowing());
    EXPECT_TRUE(te->hasText("Sandbox network"));
    EXPECT_TRUE(te->hasText("Request a free life"));
    EXPECT_TRUE(te->hasText("Please?"));
    EXPECT_TRUE(te->hasText("Bo Ek, 22")) << "an id the network does not know is shown as it is";
    ASSERT_TRUE(te->tap("Send"));
    te->advance(20);
    const auto& sent = te->http().requests().back();
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/sandbox/apprequests");
    // The fields come in alphabetical order because nlohmann's json object sorts its keys. The
    // frictionless option given to the dialog is not sent on.
    EXPECT_EQ(sent.body, "data=request.life&message=Please%3F&title=Request%20a%20free%20life&to=11%2C22");
    EXPECT_EQ(header(sent, "Authorization"), "Bearer tk");
    EXPECT_EQ(last().type, SocialEvent::Type::dialog);
    // The reply text takes the single request id and numbers the recipients as to[0] and to[1],
    // with the brackets percent-encoded. The requests array of the network's answer does not
    // appear in it.
    EXPECT_EQ(last().response, "request=R1&to%5B0%5D=11&to%5B1%5D=22");

    // Cancel, and an empty `to`, which offers every friend.
    te->http().respond("/me/friends", 200, R"({"data":[{"id":"5","name":"Cy"},{"id":"6","name":"Di"}]})");
    net->showDialog("apprequests", json{{"message", "Come"}});
    te->advance(20);
    EXPECT_TRUE(te->hasText("Cy, Di"));
    ASSERT_TRUE(te->tap("Cancel"));
    te->advance(20);
    // Cancelling is an ordinary answer with its own text, not an error.
    EXPECT_EQ(last().response, "cancelled");
    EXPECT_FALSE(last().isError);
}

TEST_F(LoggedIn, TheFeedDialogPostsOrCancels) {
    te->http().respond("/me/feed", 200, R"({"id":"P9","post_id":"P9"})");
    net->showDialog("feed",
                    json{{"name", "Quibbly"}, {"caption", "Play Quibbly with me!"}, {"link", "http://127.0.0.1/x"}});
    te->advance(20);
    EXPECT_TRUE(te->hasText("Post to your feed"));
    ASSERT_TRUE(te->tap("Post"));
    te->advance(20);
    EXPECT_EQ(last().response, "post_id=P9");
    EXPECT_EQ(te->http().requests().back().body,
              "caption=Play%20Quibbly%20with%20me%21&link=http%3A%2F%2F127.0.0.1%2Fx&name=Quibbly");
    // A dialog without any fields still opens and can be cancelled.
    net->showDialog("feed", json::object());
    te->advance(20);
    te->tap("Cancel");
    te->advance(20);
    EXPECT_EQ(last().response, "cancelled");
}

// What a sheet shows, for the layout check below: its panel, its buttons and every text that is
// not a button's label.
struct SheetLayout {
    engine::Bounds panel{};
    // The string is the group's name for a button and the shown words for a text; it serves to
    // name the part in a failure message.
    std::vector<std::pair<std::string, engine::Bounds>> parts;
};
// Walks the tree depth first. A hidden object takes its whole subtree out of the check, since
// nothing below it is drawn.
void collectSheet(const engine::DisplayObject& obj, SheetLayout& out) {
    if (!obj.isVisible) return;
    if (obj.name == "sandbox network panel") out.panel = obj.contentBounds();
    if (obj.kind() == engine::ObjectKind::group) {
        // rfind with position 0 tests for a prefix. A group so named counts as one part, except
        // the sheet itself, which has to be entered to reach its contents.
        if (obj.name.rfind("sandbox network ", 0) == 0 && obj.name != "sandbox network sheet") {
            out.parts.push_back({obj.name, obj.contentBounds()});
            // Stopping here keeps a button's label out of the list; otherwise each label would be
            // reported as overlapping its own button.
            return;
        }
        for (const auto& c : static_cast<const engine::Group&>(obj).children()) collectSheet(*c, out);
    } else if (obj.kind() == engine::ObjectKind::text) {
        out.parts.push_back({static_cast<const engine::Text&>(obj).text(), obj.contentBounds()});
    }
}
// Returns one sentence per fault, so an empty list means the layout holds.
std::vector<std::string> sheetProblems(engine::Engine& e) {
    SheetLayout l;
    collectSheet(e.stage().system(), l);
    const auto& a = e.contentArea();
    const engine::Bounds screen{a.screenOriginX, a.screenOriginY, a.screenOriginX + a.actualContentWidth,
                                a.screenOriginY + a.actualContentHeight};
    auto inside = [](const engine::Bounds& in, const engine::Bounds& out) {
        // The margin of 0.01 absorbs floating-point rounding where an edge lies exactly on the
        // limit.
        return in.xMin >= out.xMin - 0.01 && in.xMax <= out.xMax + 0.01 && in.yMin >= out.yMin - 0.01 &&
               in.yMax <= out.yMax + 0.01;
    };
    std::vector<std::string> problems;
    // With few or no parts collected the checks below would pass without proving anything, so a
    // short list is itself a problem.
    if (l.parts.size() < 5) problems.push_back("only " + std::to_string(l.parts.size()) + " texts and buttons found");
    if (!inside(l.panel, screen)) problems.push_back("the panel leaves the screen");
    for (size_t i = 0; i < l.parts.size(); ++i) {
        const auto& [what, b] = l.parts[i];
        if (!inside(b, l.panel)) problems.push_back("\"" + what + "\" leaves the panel");
        // Starting at i + 1 compares each pair once and never a part with itself.
        for (size_t j = i + 1; j < l.parts.size(); ++j) {
            const auto& o = l.parts[j].second;
            // The comparisons are strict, so parts that only touch do not overlap: one ending at
            // 100 and the next starting at 100 pass.
            if (b.xMin < o.xMax && o.xMin < b.xMax && b.yMin < o.yMax && o.yMin < b.yMax)
                problems.push_back("\"" + what + "\" overlaps \"" + l.parts[j].first + "\"");
        }
    }
    return problems;
}

// Long names, titles, messages and posts wrap inside the sheet: no text leaves the panel or
// covers another text or a button, and the panel stays on the 320-unit screen.
TEST_F(Sandbox, SheetsWithLongTextsKeepEveryTextApartAndInsideThePanel) {
    const std::string longName = "Maximiliana Wilhelmina Alexandrina Konstantinopoulou-Featherston";
    start(longName);
    te->http().respond("/sandbox/login", 200, json{{"id", "1001"}, {"name", longName}, {"access_token", "tk"}}.dump());
    json names = json::object();
    std::string ids;
    // Builds the ids 11 to 19, joined by commas with none in front of the first, and a long name
    // for each.
    for (int i = 0; i < 9; ++i) {
        const std::string id = std::to_string(11 + i);
        names[id] = {{"id", id}, {"name", "Bartholomew Fitzgerald-Ashby " + id}};
        ids += (i ? "," : "") + id;
    }
    te->http().respond("/?ids=" + ids + "&fields=name", 200, names.dump());
    const std::string words = "How well do you know me? Play Quibbly with me and find out which of these are true! ";
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    // The order matters: the login sheet comes first and is closed with its login button, so the
    // two dialogs after it run with a session.
    const std::vector<Case> cases = {
        {"login sheet", [&] { login(); }},
        {"requests dialog",
         [&] {
             net->showDialog("apprequests",
                             json{{"title", "Quibbly Invitation to the most wonderful quiz game of the year"},
                                  {"message", words + words + words},
                                  {"to", ids}});
         }},
        {"feed dialog",
         [&] {
             net->showDialog("feed", json{{"message", words + words},
                                          {"name", "Quibbly, the game of two truths and a lie about everyone"},
                                          {"caption", words},
                                          {"description", words + words},
                                          {"link", "http://127.0.0.1/" + std::string(120, 'x')}});
         }},
    };
    for (const auto& c : cases) {
        c.open();
        te->advance(20);
        ASSERT_TRUE(net->isSheetShowing()) << c.what;
        for (const auto& p : sheetProblems(te->engine())) ADD_FAILURE() << c.what << ": " << p;
        // The conversion to std::string makes this compare the text; two char pointers would be
        // compared by address.
        ASSERT_TRUE(te->tap(std::string(c.what) == "login sheet" ? "Log in" : "Cancel")) << c.what;
        te->advance(20);
    }
}

TEST_F(LoggedIn, GraphRequestsMapOntoTheEndpointsAndRefuseOddPaths) {
    // The rule gives only the start of the query, while the URL sent goes on with the encoded
    // field list.
    te->http().respond("/me?fields=", 200, R"({"id":"1001","name":"Ada L"})");
    te->http().respond("/77", 200, R"({"success":true})");
    net->request("me", "GET", json{{"fields", "id,name"}});
    te->advance(20);
    EXPECT_EQ(te->http().requests().back().url, "http://127.0.0.1:9/me?fields=id%2Cname");
    EXPECT_EQ(last().type, SocialEvent::Type::request);
    EXPECT_FALSE(last().isError);
    EXPECT_EQ(json::parse(last().response)["name"], "Ada L");
    net->request("77", "DELETE", json::object());
    te->advance(20);
    EXPECT_EQ(te->http().requests().back().method, "DELETE");
    EXPECT_FALSE(last().isError);

    // Remembers how many requests have gone out, so that the refusals below can be shown to happen
    // before anything is sent.
    const size_t sent = te->http().requests().size();
    // These include a climb out of the root, a query inside the path, a leading slash and an empty
    // segment.
    for (std::string bad : {"../sandbox/login", "me?x=1", "/me", "", "a//b"}) {
        net->request(bad, "GET", json::object());
        te->advance(20);
        EXPECT_TRUE(last().isError) << bad;
    }
    EXPECT_EQ(te->http().requests().size(), sent) << "nothing sent for a bad path";

    te->http().respond("/me/feed", 400, R"({"error":{"message":"too long","code":100}})");
    net->request("me/feed", "POST", json{{"message", "m"}});
    te->advance(20);
    EXPECT_TRUE(last().isError);
    // For a refused request the response is the message inside the error object, not the whole
    // JSON body.
    EXPECT_EQ(last().response, "too long");
}

}  // namespace
}  // namespace quibbly
