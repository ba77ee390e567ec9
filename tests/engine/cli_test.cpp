// Command-line options, the configuration layers, and the packaged defaults.
#include "engine/cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/json_util.h"

namespace {

namespace fs = std::filesystem;
using engine::LaunchOptions;

// Turns argument lists into LaunchOptions through engine::parseArgs, then hands options and small
// JSON files to engine::loadConfig and compares the merged result. Both functions return false and
// fill an error string when they refuse their input, so the tests check the verdict and the
// wording together. The file-based tests share a fixture that keeps the packaged defaults in one
// folder of a temporary directory and the overriding file beside it. Configuration layers apply in
// a fixed order: packaged file, then the named file, then flags.
bool parse(std::initializer_list<const char*> args, LaunchOptions& out, std::string& error) {
    std::vector<std::string> store{"quibbly"};
    for (const char* a : args) store.emplace_back(a);
    // Pointers are taken only once store has its final size: growing the vector later could move
    // the strings and leave argv dangling.
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    // The closing null follows the convention of main's argv and is not counted in argc, which
    // comes from store.
    argv.push_back(nullptr);
    return engine::parseArgs(static_cast<int>(store.size()), argv.data(), out, error);
}

TEST(ParseArgsTest, EveryOptionIsRead) {
    LaunchOptions o;
    std::string error;
    // Values arrive in both accepted spellings here: as the next argument for most options, and
    // joined with "=" for --content-server.
    ASSERT_TRUE(parse({"--headless", "--driver", "--documents", "/tmp/d", "--resources", "/tmp/r", "--config", "c.json",
                       "--command-server", "127.0.0.1:8080", "--content-server=content.example.com", "--device",
                       "android", "--epoch", "1767225600", "--seed", "42", "--window", "640x1136"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.driver);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.documentsDir, "/tmp/d");
    EXPECT_EQ(o.resourcesDir, "/tmp/r");
    EXPECT_EQ(o.configFile, "c.json");
    EXPECT_EQ(o.commandServer, "127.0.0.1:8080");
    EXPECT_EQ(o.contentServer, "content.example.com");
    EXPECT_EQ(o.device, "android");
    EXPECT_EQ(o.epoch, 1767225600);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.windowWidth, 640);
    EXPECT_EQ(o.windowHeight, 1136);
}

TEST(ParseArgsTest, DefaultsWithoutArguments) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.device, "desktop");
    EXPECT_EQ(o.epoch, -1);
    EXPECT_FALSE(o.seedGiven);
    EXPECT_EQ(o.windowWidth, 640);
    EXPECT_EQ(o.windowHeight, 960);
    // The same LaunchOptions is parsed into again, so seedGiven turns true because of this call;
    // the check above saw it false. The flag is needed because the number alone cannot tell
    // "--seed 0" from no seed.
    ASSERT_TRUE(parse({"--seed", "0"}, o, error));
    EXPECT_TRUE(o.seedGiven);  // 0 is a seed too
    ASSERT_TRUE(parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    // The port may be left out for these two options, and an IPv6 address goes in brackets so that
    // its own colons are not taken for the port separator.
    ASSERT_TRUE(parse({"--command-server", "[::1]:8080", "--content-server", "localhost"}, o, error)) << error;
}

TEST(ParseArgsTest, BadValuesAreRefusedWithTheOptionNamed) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // Several rows sit just past a limit or rely on strict number reading. Port 65536 is one above
    // the largest 16-bit port, and the long seed does not fit in 64 bits. "12abc" and "80x" start
    // with digits, so a parser that stops at the first bad character without checking for
    // leftovers would accept them. "-1" needs its own refusal because C's unsigned conversions
    // wrap it to a huge value instead of failing.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--documents"}, "--documents"},
        {{"--documents", ""}, "--documents"},
        {{"--epoch", "soon"}, "--epoch"},
        {{"--epoch", "-5"}, "--epoch"},
        {{"--epoch", "12abc"}, "--epoch"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--device", "windows"}, "--device"},
        {{"--window", "640"}, "--window"},
        {{"--window", "0x960"}, "--window"},
        {{"--window", "640x"}, "--window"},
        {{"--window", "640x960x2"}, "--window"},
        {{"--window", "99999x960"}, "--window"},
        {{"--command-server", ""}, "--command-server"},
        {{"--command-server", "http://host"}, "--command-server"},
        {{"--command-server", "host/path"}, "--command-server"},
        {{"--command-server", "user@host"}, "--command-server"},
        {{"--command-server", "host:0"}, "--command-server"},
        {{"--command-server", "host:65536"}, "--command-server"},
        {{"--command-server", "host:"}, "--command-server"},
        {{"--content-server", "host:80x"}, "--content-server"},
        {{"--content-server", "ho st"}, "--content-server"},
        {{"--headless=yes"}, "--headless"},
    };
    // The rows hold vectors, which cannot be turned into the initializer_list that parse() takes,
    // so argv is built by hand in the same order: strings first, pointers after.
    for (const auto& c : cases) {
        std::vector<std::string> store{"quibbly"};
        for (const char* a : c.args) store.emplace_back(a);
        std::vector<char*> argv;
        for (auto& s : store) argv.push_back(s.data());
        argv.push_back(nullptr);
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(engine::parseArgs(static_cast<int>(store.size()), argv.data(), o, error)) << c.mentions;
        // The message must quote the offending argument itself, so a row such as "stray" passes
        // only if that word appears in the error.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(ParseArgsTest, ServerPointsEveryHostAtOneServerAndOfflineStandsAlone) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--server", "127.0.0.1:8080"}, o, error)) << error;
    EXPECT_EQ(o.server, "127.0.0.1:8080");
    EXPECT_FALSE(o.offline);
    nlohmann::json cfg;
    ASSERT_TRUE(engine::loadConfig("", o, cfg, error));
    // The whole object is compared, so an extra key would fail as well as a missing one. With an
    // empty assets directory and no config file, the three entries can come only from --server.
    EXPECT_EQ(cfg, (nlohmann::json{{"commandServer", "127.0.0.1:8080"},
                                   {"contentServer", "127.0.0.1:8080"},
                                   {"facebookGraphServer", "127.0.0.1:8080"}}));
    o.contentServer = "127.0.0.1:9000";  // a specific flag still wins
    ASSERT_TRUE(engine::loadConfig("", o, cfg, error));
    EXPECT_EQ(cfg["contentServer"], "127.0.0.1:9000");

    LaunchOptions off;
    ASSERT_TRUE(parse({"--offline"}, off, error));
    EXPECT_TRUE(off.offline);
    for (auto args : {std::initializer_list<const char*>{"--offline", "--server", "127.0.0.1:1"},
                      std::initializer_list<const char*>{"--server", "127.0.0.1"},
                      std::initializer_list<const char*>{"--server", "a/b:1"},
                      std::initializer_list<const char*>{"--offline=yes"}}) {
        LaunchOptions bad;
        EXPECT_FALSE(parse(args, bad, error));
        EXPECT_TRUE(error.find("--server") != std::string::npos || error.find("--offline") != std::string::npos)
            << error;
    }
}

TEST(UsageTextTest, ListsEveryOption) {
    std::string usage = engine::usageText();
    // The list is kept by hand: a new option is covered only after its name is added here.
    for (const char* flag :
         {"--headless", "--driver", "--documents", "--resources", "--config", "--command-server", "--content-server",
          "--server", "--offline", "--device", "--epoch", "--seed", "--window", "--help"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

// Gives a test a private directory, named after the process id and the test, so that test
// processes running side by side do not overwrite each other's files. Packaged defaults go in
// dir/assets; files passed through configFile go directly in dir.
class LoadConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quibbly_cli_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, since a stale
        // config.json would change the result.
        fs::remove_all(dir);
        fs::create_directories(dir / "assets");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadConfig opens the file. An existing file is truncated, which lets the loops below reuse
    // one name.
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    fs::path dir;
};

TEST_F(LoadConfigTest, LayersPackagedThenFileThenFlags) {
    write(
        dir / "assets" / "config.json",
        R"({"commandServer":"127.0.0.1:9","contentServer":"127.0.0.1:9","useSSL":false,"FB_API_KEY":"","nested":{"a":1,"b":2}})");
    write(dir / "mine.json", R"({"contentServer":"content.local:8000","FB_API_KEY":"1234567890","nested":{"a":5}})");
    LaunchOptions o;
    o.configFile = (dir / "mine.json").string();
    o.commandServer = "cmd.local:7000";
    nlohmann::json cfg;
    std::string error;
    ASSERT_TRUE(engine::loadConfig((dir / "assets").string(), o, cfg, error)) << error;
    EXPECT_EQ(cfg["commandServer"], "cmd.local:7000");
    EXPECT_EQ(cfg["contentServer"], "content.local:8000");
    EXPECT_EQ(cfg["FB_API_KEY"], "1234567890");
    EXPECT_EQ(cfg["useSSL"], false);
    EXPECT_EQ(cfg["nested"], nlohmann::json({{"a", 5}}));  // members are replaced whole

    o.contentServer = "flag.local";
    ASSERT_TRUE(engine::loadConfig((dir / "assets").string(), o, cfg, error));
    EXPECT_EQ(cfg["contentServer"], "flag.local");
}

TEST_F(LoadConfigTest, BrokenOrMissingFilesAreErrors) {
    LaunchOptions o;
    nlohmann::json cfg;
    std::string error;
    // No packaged file: an empty configuration, still overlaid by the flags.
    o.commandServer = "cmd.local";
    ASSERT_TRUE(engine::loadConfig((dir / "assets").string(), o, cfg, error));
    EXPECT_EQ(cfg, nlohmann::json({{"commandServer", "cmd.local"}}));

    o.configFile = (dir / "absent.json").string();
    EXPECT_FALSE(engine::loadConfig((dir / "assets").string(), o, cfg, error));
    EXPECT_NE(error.find("absent.json"), std::string::npos);

    // In order: an array, an object cut short, a bare string and an empty file. Valid JSON is not
    // enough; the top level must be an object.
    for (const char* text : {"[1,2]", "{\"a\":", "\"text\"", ""}) {
        write(dir / "bad.json", text);
        o.configFile = (dir / "bad.json").string();
        // Without this, the message from the previous round, which also names bad.json, could
        // satisfy the check below.
        error.clear();
        EXPECT_FALSE(engine::loadConfig((dir / "assets").string(), o, cfg, error)) << text;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << text;
    }
    // A directory exists and may even open as a stream on Linux, so a test for existence or a
    // successful open would not catch it; the read has to be checked.
    o.configFile = dir.string();  // a directory
    EXPECT_FALSE(engine::loadConfig((dir / "assets").string(), o, cfg, error));

    // With no named file left, the broken packaged file is the one thing that can make the load
    // fail.
    o.configFile.clear();
    write(dir / "assets" / "config.json", "{not json");
    EXPECT_FALSE(engine::loadConfig((dir / "assets").string(), o, cfg, error));
}

// The shipped defaults: valid, no server named (the game then carries its own embedded
// server), nothing secret filled in.
TEST(PackagedConfigTest, DefaultsAreLocalAndEmpty) {
    LaunchOptions o;
    nlohmann::json cfg;
    std::string error;
    ASSERT_TRUE(engine::loadConfig(QUIBBLY_ASSETS_DIR, o, cfg, error)) << error;
    // The fallback is the opposite of the expected value, here and with "x" below, so a key
    // missing from the packaged file fails instead of passing by default.
    EXPECT_EQ(cfg.value("useSSL", true), false);
    for (const char* key : {"commandServer", "contentServer", "facebookGraphServer"})
        EXPECT_EQ(cfg.value(key, "x"), "") << key;
    for (const char* key : {"FB_API_KEY", "APPLE_APP_ID", "GAMETHRIVE_APP_KEY", "GOOGLE_PROJECT_NUMBER", "sharing_url",
                            "APP_ONLINE_ICON", "SUPPORT_EMAIL", "APPLOVIN_SDK_KEY", "APPSFLYER_DEV_KEY",
                            "gameanalytics_gamekey", "gameanalytics_secretkey", "flurry_key_ios", "kiip_app_key_ios",
                            "kiip_app_secret_ios", "chartboost_appid_ios", "chartboost_signature_ios",
                            "vungle_appid_android", "adbuddiz_apppublisherkey_android", "appnext_placementid_ios"}) {
        // This must come before the lookup: operator[] on a non-const json object would insert a
        // null for a missing key.
        ASSERT_TRUE(cfg.contains(key)) << key;
        EXPECT_EQ(cfg[key], "") << key;
    }
}

}  // namespace

namespace {

// The packaged file acts as the schema: its keys are the ones allowed, and the type of its value
// is the type required. Number kinds are not told apart, so 4.5 may replace 3, and an object may
// be replaced by an empty one.
TEST_F(LoadConfigTest, AFileOverThePackagedDefaultsIsCheckedKeyByKeyInOneLine) {
    write(
        dir / "assets" / "config.json",
        R"({"commandServer":"127.0.0.1:9","useSSL":false,"FB_API_KEY":"","ACH_FB_FRIENDS_NUMBER":3,"nested":{"a":1}})");
    struct Case {
        const char* file;
        const char* says;  // "" : accepted
    };
    const Case cases[] = {
        {R"({"useSSL":true,"FB_API_KEY":"k","ACH_FB_FRIENDS_NUMBER":4.5,"nested":{}})", ""},
        {R"({"useSSL":"yes please"})", R"("useSSL" must be true or false, not a string)"},
        {R"({"commandServer":42})", R"("commandServer" must be a string, not a number)"},
        {R"({"FB_API_KEY":null})", R"("FB_API_KEY" must be a string, not null)"},
        {R"({"ACH_FB_FRIENDS_NUMBER":"3"})", R"("ACH_FB_FRIENDS_NUMBER" must be a number, not a string)"},
        {R"({"nested":[1]})", R"("nested" must be an object, not an array)"},
        {R"({"useSLL":true})", R"(unknown key "useSLL")"},
        {R"({"commandServer":"evil.example/path"})", R"("commandServer" needs HOST[:PORT])"},
        {"{\n  \"useSSL\": true,\n  \"FB_API_KEY\" \"k\"\n}", "is not valid JSON (line 3, column 18)"},
        {"{\"useSSL\": tru}", "is not valid JSON (line 1, column 15)"},
        {"", "is not valid JSON (line 1, column 1)"},
        {"[1]", "is not a JSON object"},
        // Read and parsed as any outside text is: depth-limited, size-limited.
        {nullptr, "nests deeper than 128 levels"},
        {nullptr, "is larger than 1 MiB"},
    };
    // Both texts are well formed and use known keys with the right types, so just the limit under
    // test can refuse them. The nested one is about 200,000 bytes, far below 1 MiB; the large one
    // has 1,048,576 letters plus 17 bytes of JSON around them, just over it.
    const std::string deep = "{\"nested\":{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    const std::string large = "{\"FB_API_KEY\":\"" + std::string(1024 * 1024, 'k') + "\"}";
    int unnamed = 0;
    for (auto c : cases) {
        // Null rows take the generated texts in table order, deep first and large second, so those
        // two rows must not be swapped. The row is copied by the loop because the table is const.
        if (!c.file) c.file = unnamed++ == 0 ? deep.c_str() : large.c_str();
        write(dir / "mine.json", c.file);
        LaunchOptions o;
        o.configFile = (dir / "mine.json").string();
        nlohmann::json cfg;
        std::string error;
        bool ok = engine::loadConfig((dir / "assets").string(), o, cfg, error);
        if (!*c.says) {
            EXPECT_TRUE(ok) << std::string(c.file).substr(0, 80) << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << std::string(c.file).substr(0, 80);
        EXPECT_NE(error.find(c.says), std::string::npos) << std::string(c.file).substr(0, 80) << ": " << error;
        EXPECT_NE(error.find("mine.json"), std::string::npos) << error;
        // The message stays on one line even when the bad file spans several, so the file's text
        // must not be pasted in raw.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(ParseArgsTest, VersionFullscreenAndAGivenWindowSize) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--version", "--fullscreen", "--window", "800x1200"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    EXPECT_TRUE(o.fullscreen);
    // Records that a size was asked for, which the numbers cannot show when someone passes the
    // default 640x960.
    EXPECT_TRUE(o.windowGiven);
    LaunchOptions d;
    ASSERT_TRUE(parse({}, d, error));
    EXPECT_FALSE(d.version || d.fullscreen || d.windowGiven);
    EXPECT_FALSE(parse({"--version=1"}, o, error));
    EXPECT_NE(engine::usageText().find("--fullscreen"), std::string::npos);
    EXPECT_NE(engine::usageText().find("--version"), std::string::npos);
}

}  // namespace
