// The account names the server keeps in memory for its long replies: a renamed player shows
// under the new name in every reply that had shown the old one, whichever server of the same
// database renamed them; and names read from an older snapshot never replace newer ones.
#include "backend/account_names.h"

#include <gtest/gtest.h>

#include "backend/known_tokens.h"
#include "backend/sqlite_store.h"
#include "server_world.h"

namespace backend_test {
namespace {

// Where Bob's replies show Ada's name: her entry on his own board (listed first), her board
// (she made a quiz he played), her facts' friend entry, and her app request to him.
std::vector<std::string> adasNamesSeenByBob(Player& bob, const std::string& adaId) {
    std::vector<std::string> seen;
    json boards = bob.command("Games_QuibblyGetResults", bob.common(), "GET");
    for (auto& b : boards["leaderboards"]) {
        if (b["UID_Playee"] == adaId) seen.push_back("board " + b["Name_Playee"].get<std::string>());
        for (auto& e : b["entries"])
            if (e["UID_Player"] == adaId) seen.push_back("entry " + e["Name_Player"].get<std::string>());
    }
    json facts = bob.command("Games_QuibblyGetFacts", bob.common(), "GET");
    for (auto& f : facts["friends"])
        if (f["fid"] == adaId) seen.push_back("facts " + f["name"].get<std::string>());
    json requests = bob.command("Games_GetAppRequests", "&delete=false" + bob.common());
    for (auto& r : requests["apprequests"])
        if (r["from"]["id"] == adaId) seen.push_back("request " + r["from"]["name"].get<std::string>());
    return seen;
}

std::vector<std::string> named(const std::string& name) {
    return {"entry " + name, "board " + name, "facts " + name, "request " + name};
}

TEST(AccountNames, ARenamedPlayerShowsUnderTheNewNameInEveryReplyWhoeverRenamedThem) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    json r = ada.command("Games_QuibblySaveFacts",
                         ada.common() + "&templateId=1&facts=I+have+been+to+Peru.&truths=0&facts=A&truths=1");
    ASSERT_EQ(r["status"], 0) << r.dump();
    ASSERT_EQ(
        bob.command("Games_QuibblyReportResults", bob.common() + "&playees=" + ada.id() + "&corrects=1")["status"], 0);
    ASSERT_EQ(
        ada.command("Games_QuibblyReportResults", ada.common() + "&playees=" + bob.id() + "&corrects=0")["status"], 0);
    Reply sent = world.graph("POST", "/sandbox/apprequests", ada.login().token,
                             "message=Please+send+a+life&title=Life&data=request.life&to=" + bob.id());
    ASSERT_EQ(sent.status, 200) << sent.body;

    // Served twice, so the second time the names come from memory.
    EXPECT_EQ(adasNamesSeenByBob(bob, ada.id()), named("Ada Lovelace"));
    EXPECT_EQ(adasNamesSeenByBob(bob, ada.id()), named("Ada Lovelace"));
    auto& store = static_cast<backend::SqliteStore&>(world.server().store());
    EXPECT_GT(store.cachedNames(), 0u);

    // Renamed by this server, as the game sends it: Games_NewUser with the profile's name.
    ada.game().fb_utils.savedData["fb_name"] = "Ada King";
    ASSERT_EQ(ada.command("Games_NewUser", ada.common())["status"], 0);
    EXPECT_EQ(adasNamesSeenByBob(bob, ada.id()), named("Ada King"));
    // The same name again changes nothing.
    ASSERT_EQ(ada.command("Games_NewUser", ada.common())["status"], 0);
    EXPECT_EQ(adasNamesSeenByBob(bob, ada.id()), named("Ada King"));

    // Renamed by another server of the same database (here a second store on the file).
    {
        backend::SqliteStore other(backend::Server::databasePath(world.dataDir() + "/data"));
        other.newUser(std::stoll(ada.id()), std::string("Ada Byron"), std::nullopt, std::nullopt, world.now());
    }
    EXPECT_EQ(adasNamesSeenByBob(bob, ada.id()), named("Ada Byron"));
}

// Two readers: one on a snapshot from before a rename, one from after. Whatever order they
// hand their names to the cache in, the cache serves only the newer version's names.
TEST(AccountNames, NamesOfAnOlderSnapshotNeverReplaceNewerOnes) {
    backend::AccountNames cache;
    const std::vector<int64_t> ids{7, 8};
    std::vector<std::optional<std::string>> names;
    cache.remember(3, ids, {std::string("Ada King"), std::string("Bob")});
    cache.remember(2, ids, {std::string("Ada Lovelace"), std::string("Bob")});  // the older reader, late
    names.clear();
    EXPECT_EQ(cache.lookUp(3, ids, names), 0u);
    EXPECT_EQ(names[0], "Ada King");
    // The older reader is not served from memory at all: it reads its own snapshot's rows.
    names.clear();
    EXPECT_EQ(cache.lookUp(2, ids, names), 2u);
    EXPECT_FALSE(names[0] || names[1]);
    // A newer version empties what was kept for the older one.
    cache.remember(4, {8}, {std::string("Bob Stone")});
    names.clear();
    EXPECT_EQ(cache.lookUp(4, ids, names), 1u);
    EXPECT_FALSE(names[0]);
    EXPECT_EQ(names[1], "Bob Stone");
    // Past its capacity the cache starts again rather than growing.
    backend::AccountNames small(2);
    small.remember(1, {1, 2, 3}, {std::string("a"), std::string("b"), std::string("c")});
    EXPECT_LE(small.size(), 2u);
}

// A token found once is known without the table, but only the whole digest opens it: another
// with the same selector (the digest's first digits) is not taken for it.
TEST(KnownTokens, AKnownTokenNeedsItsWholeDigest) {
    backend::KnownTokens known;
    const std::string digest = backend::tokenDigest("a token"), selector = backend::tokenSelector(digest);
    std::string sameSelector = digest;
    sameSelector.back() = sameSelector.back() == '0' ? '1' : '0';
    EXPECT_FALSE(known.find(selector, digest));
    known.remember(selector, digest, 42);
    EXPECT_EQ(known.find(selector, digest), 42);
    EXPECT_FALSE(known.find(selector, sameSelector));
    EXPECT_FALSE(known.find(selector, digest.substr(0, 20)));
}

// Stored tokens are kept as their SHA-256 digests: a database written before keeps working only
// while the digest is SHA-256's own (the known vectors), and new tokens are 32 random hex digits.
TEST(KnownTokens, DigestsAreSha256AndTokensRandom) {
    EXPECT_EQ(backend::tokenDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(backend::tokenDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(backend::sameDigest(backend::tokenDigest("t"), backend::tokenDigest("t")));
    EXPECT_FALSE(backend::sameDigest(backend::tokenDigest("t"), backend::tokenDigest("u")));
    EXPECT_FALSE(backend::sameDigest("abc", "ab"));
    const std::string a = backend::newAccessToken(), b = backend::newAccessToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

// A command's reads share one snapshot: a rename committed meanwhile by another server is not
// seen half way; a write of the command itself ends the snapshot, so what it reads next sees it.
TEST(ReadScope, ACommandsReadsShareOneSnapshotAndWhatItReadsAfterItsOwnWriteSeesIt) {
    const std::string dir = tempDir("quibbly-read-scope");
    const std::string path = dir + "/q.db";
    {
        backend::SqliteStore store(path), other(path);
        const int64_t id = store.login("Ada Lovelace", backend::tokenDigest("t"), 0).id;
        {
            auto reads = store.readScope();
            EXPECT_EQ(store.account(id)->name, "Ada Lovelace");
            other.newUser(id, std::string("Ada Byron"), std::nullopt, std::nullopt, 0);
            EXPECT_EQ(store.account(id)->name, "Ada Lovelace");
            EXPECT_EQ(store.accountForToken(backend::tokenDigest("t")), id);
            store.newUser(id, std::string("Ada King"), std::nullopt, std::nullopt, 0);
            EXPECT_EQ(store.account(id)->name, "Ada King");
        }
        EXPECT_EQ(store.account(id)->name, "Ada King");
        EXPECT_EQ(other.account(id)->name, "Ada King");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace backend_test
