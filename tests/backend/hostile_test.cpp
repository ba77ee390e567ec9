// Hostile requests: each is answered with a clear error and changes nothing; text with SQL
// metacharacters and NUL bytes is stored and returned as it was sent; the database survives a
// restart, and a server killed in the middle of a stream of writes comes back intact with
// every write it had acknowledged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "backend/backend.h"
#include "backend/db.h"
#include "backend/sqlite_store.h"
#include "server_world.h"

namespace backend_test {
namespace {

// Exceptions are switched off, so a body that is not JSON gives a discarded value instead of a
// throw. Such a value is not an object, and an is_object() check turns it into a test failure that
// can print the body.
json parse(const Reply& r) { return json::parse(r.body, nullptr, false); }

// Every row of every table, as text, so a test sees any change.
std::string snapshot(const std::string& dbPath) {
    // Opens a connection of its own to the database file, so it sees what is committed there and
    // does not depend on the server's replies.
    backend::Db db(dbPath);
    std::string out;
    // A table left out of this list could change without a test noticing, so a new table has to be
    // added here. A table name cannot be a bound parameter, so these fixed names are joined into
    // the statement.
    for (const char* table : {"accounts", "tokens", "facts", "results", "ltv", "app_requests", "posts", "acts"}) {
        // SQLite promises no row order without ORDER BY. Sorting on the first two columns lets two
        // snapshots of the same data compare equal as plain strings.
        backend::Stmt s = db.prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
        out += std::string(table) + ":\n";
        while (s.step()) {
            for (int c = 0; c < s.columns(); ++c) out += s.text(c) + "|";
            out += "\n";
        }
    }
    return out;
}

std::string enc(const std::string& s) { return backend::urlEncode(s); }

// Logs in two players, records the whole database, sends each bad request from a table, then
// records the database again. The two records must be identical, so the requests that set up the
// scene have to run before the first snapshot.
TEST(Hostile, EveryHostileRequestGetsAClearErrorAndChangesNothing) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    // Leaves a real request addressed to Ada. The case where Bob deletes it then fails over who
    // owns it (403), not because the id is unknown (404).
    Reply sent = world.graph("POST", "/sandbox/apprequests", bob.login().token, "data=send.life&to=" + ada.id());
    std::string requestId = parse(sent)["request"];
    const std::string a = ada.common();
    // Ada's social string with Bob's id in it: a fid that is not the token's.
    std::string wrongFid = a;
    // The 5 is the length of "&fid=". With Ada's id "42" the replaced stretch is 7 characters,
    // "&fid=42", and the rest of the string, Ada's token included, stays as it was.
    wrongFid.replace(wrongFid.find("&fid=" + ada.id()), 5 + ada.id().size(), "&fid=" + bob.id());
    // Cuts the string just before the token, so whatever followed the token goes too and the
    // player id in front of it remains.
    std::string noToken = a.substr(0, a.find("&ftok="));
    std::string manyFacts, tooManyFacts;
    for (int i = 0; i < 10000; ++i) manyFacts += "&facts=a&truths=1";
    // Each pair is 17 characters, so 101 pairs make only 1717 bytes, while the 10 000 above make
    // 170 000. The short list shows that the number of facts is refused, not just the size of the
    // body.
    for (int i = 0; i < 101; ++i) tooManyFacts += "&facts=a&truths=1";

    // One request and the status it must get. The label in what is printed on failure and also
    // picks the content type for one case, so renaming "a text body" would change what that case
    // sends.
    struct Case {
        const char* what;
        std::string method, target, body;
        int httpStatus;  // 0: any 4xx
    };
    const std::string cp = "/es/s/CP", ctrl = "/es/s/Ctrl?";
    // Most rows start from Ada's valid parameters and spoil one thing, so the expected status
    // points at that one check. The string in a already begins with "&", which is why it is
    // appended directly after a command and why the "no command" row drops its first character.
    const std::vector<Case> cases = {
        {"unknown command", "POST", cp, "Command=Games_DropTables" + a, 400},
        {"no command", "POST", cp, a.substr(1), 400},
        {"empty command", "GET", ctrl + "Command=" + a, "", 400},
        {"save without a template", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&facts=x&truths=1", 400},
        {"unknown template", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=999&facts=x&truths=1",
         404},
        {"a fact without its truth", "POST", cp,
         "Command=Games_QuibblySaveFacts" + a + "&templateId=1&facts=x&facts=y&truths=1", 400},
        {"a truth before its fact", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=1&truths=1&facts=x",
         400},
        {"truths not 0 or 1", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=1&facts=x&truths=yes",
         400},
        {"an empty fact", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=1&facts=&truths=1", 400},
        {"101 facts", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=1" + tooManyFacts, 413},
        {"10 000 facts", "POST", cp, "Command=Games_QuibblySaveFacts" + a + "&templateId=1" + manyFacts, 413},
        {"a 1 MB body", "POST", cp,
         "Command=Games_QuibblySaveFacts" + a + "&templateId=1&facts=" + std::string(1 << 20, 'x') + "&truths=1", 413},
        {"corrects not 0 or 1", "POST", cp, "Command=Games_QuibblyReportResults" + a + "&playees=CELEBS&corrects=2",
         400},
        {"two results in one report", "POST", cp,
         "Command=Games_QuibblyReportResults" + a + "&playees=CELEBS&corrects=1&corrects=1", 400},
        {"an unknown playee", "POST", cp, "Command=Games_QuibblyReportResults" + a + "&playees=999999&corrects=1", 404},
        {"a playee that is no id", "POST", cp,
         "Command=Games_QuibblyReportResults" + a + "&playees=" + enc("1 OR 1=1") + "&corrects=1", 400},
        {"a report on one's own quizzes", "POST", cp,
         "Command=Games_QuibblyReportResults" + a + "&playees=" + ada.id() + "&corrects=1", 400},
        {"a fid that is not the token's", "POST", cp,
         "Command=Games_QuibblyReportResults" + wrongFid + "&playees=CELEBS&corrects=1", 401},
        {"no token", "POST", cp, "Command=Games_QuibblyReportResults" + noToken + "&playees=CELEBS&corrects=1", 401},
        {"no player", "GET", ctrl + "Command=Games_QuibblyGetFacts&faid=", "", 401},
        {"a fid that is no id", "GET", ctrl + "Command=Games_QuibblyGetFacts&fid=" + enc("1'--") + "&ftok=x", "", 401},
        {"a lifetime value that is no number", "POST", cp,
         "Command=Games_ReportLTV&game=quibbly&numSessions=abc&numPurchases=0&purchaseAmount=0&numAdsViewed=0&"
         "numAdsClicked=0&gamesPlayed=0" +
             a,
         400},
        {"a wrong game", "POST", cp, "Command=Games_GetFriends&game=other" + a, 400},
        {"invalid UTF-8", "POST", cp, "Command=Games_NewUser" + a + "&fn=%C3%28", 400},
        {"a bad escape", "POST", cp, "Command=Games_NewUser" + a + "&fn=%G0", 400},
        {"a GET to the POST address", "GET", "/es/s/CP?Command=Games_NewUser" + a, "", 400},
        {"a text body", "POST", cp, "Command=Games_NewUser" + a, 400},  // sent as text/plain below
        {"delete=true", "POST", cp, "Command=Games_GetAppRequests&delete=true" + a, 400},
        {"deleting another's request", "DELETE", "/" + requestId + "?access_token=" + bob.login().token, "", 403},
        {"deleting an unknown request", "DELETE", "/424242?access_token=" + ada.login().token, "", 404},
        {"a request to oneself", "POST", "/sandbox/apprequests?access_token=" + ada.login().token, "to=" + ada.id(),
         400},
        {"a request to nobody", "POST", "/sandbox/apprequests?access_token=" + ada.login().token, "message=hi", 400},
        {"a request to a stranger", "POST", "/sandbox/apprequests?access_token=" + ada.login().token, "to=999999", 400},
        {"a request to ids with SQL", "POST", "/sandbox/apprequests?access_token=" + ada.login().token,
         "to=" + enc("1);DELETE FROM accounts;--"), 400},
        {"an empty login name", "POST", "/sandbox/login", "name=&app_id=", 400},
        {"a login name with a control character", "POST", "/sandbox/login", "name=Ada%0A&app_id=", 400},
        {"a login name of 65 characters", "POST", "/sandbox/login", "name=" + std::string(65, 'a'), 400},
        {"a login name that is not UTF-8", "POST", "/sandbox/login", "name=%FF%FE", 400},
        {"content with ..", "GET", "/quibbly/../quibbly/master.jsp", "", 400},
        {"content with an encoded ..", "GET", "/quibbly/%2e%2e/%2e%2e/etc/passwd", "", 400},
        {"unknown content", "GET", "/quibbly/settings.txt", "", 404},
        {"an unknown address", "GET", "/admin?access_token=" + ada.login().token, "", 404},
        {"a picture of a path", "GET", "/..%2F..%2Fetc/picture", "", 404},
        {"a huge picture", "GET", "/" + ada.id() + "/picture?width=100000", "", 400},
    };
    const std::string dbPath = backend::Server::databasePath(world.dataDir() + "/data");
    // Taken after the logins and Bob's request, so those rows are in both snapshots and only the
    // effect of the cases can differ.
    const std::string before = snapshot(dbPath);
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> headers;
        if (c.method == "POST")
            headers.emplace_back("Content-Type", std::string(c.what) == "a text body"
                                                     ? "text/plain"
                                                     : "application/x-www-form-urlencoded");
        // A new connection for each case keeps a reply that closes the connection, or bytes left
        // over from a refused body, from disturbing the next case.
        HttpClient client(world.port());
        Reply r = client.request(c.method, c.target, c.body, headers);
        // Requires a complete reply even when the body is refused for its size. A dropped
        // connection is not accepted as a clear error here.
        ASSERT_TRUE(r.ok) << c.what;
        if (c.httpStatus) {
            EXPECT_EQ(r.status, c.httpStatus) << c.what << ": " << r.body.substr(0, 200);
        }
        json j = parse(r);
        ASSERT_TRUE(j.is_object()) << c.what << ": " << r.body.substr(0, 200);
        // Replies to game commands must carry both a nonzero integer status and a non-empty error
        // text. Reading a missing key of a non-const json object yields null, so an absent field
        // fails the type check instead of throwing.
        if (c.target.rfind("/es/s/", 0) == 0) {
            EXPECT_TRUE(j["status"].is_number_integer() && j["status"] != 0) << c.what;
            EXPECT_TRUE(j["error"].is_string() && !j["error"].get<std::string>().empty()) << c.what;
        } else {
            // Replies from the other addresses need only one of the two fields, since they do not
            // share the game commands' form.
            EXPECT_TRUE(j.contains("error") || j.contains("status")) << c.what;
        }
    }
    // Bytes that are not HTTP at all, and a request line far too long.
    HttpClient garbage(world.port(), 2000);
    const char notHttp[] = "\x16\x03\x01\x02\x00 not http\r\n\r\n";
    // The bytes include a NUL, so the string is built from its size. Built from the pointer alone
    // it would end at that NUL; the minus 1 drops only the terminator the compiler adds.
    Reply g = garbage.raw(std::string(notHttp, sizeof notHttp - 1));
    // Closing the connection, staying silent until the 2-second limit and answering with an error
    // status all pass. What must not come back is a success.
    EXPECT_TRUE(!g.ok || g.status >= 400);
    HttpClient longLine(world.port(), 2000);
    Reply l = longLine.get("/es/s/Ctrl?Command=Games_QuibblyGetFacts&x=" + std::string(200000, 'a'));
    EXPECT_TRUE(!l.ok || l.status >= 400);

    // Compares the full text of the listed tables, so one added, removed or altered row from any
    // request above fails the test.
    EXPECT_EQ(snapshot(dbPath), before);
    // And the server still answers.
    EXPECT_EQ(ada.command("Games_QuibblyGetFacts", a, "GET")["status"], 0);
}

// Sends one awkward string through three paths (a fact, a player's name and a request's message)
// and reads each back through Bob's view. The string holds quotes, a comment marker, LIKE
// wildcards, a backslash, a NUL and a four-byte UTF-8 character.
TEST(Hostile, SqlMetacharactersNulBytesAndAnyUnicodeAreStoredAndReturnedVerbatim) {
    ServerWorld world;
    const char raw[] = "Robert'); DROP TABLE facts;-- \"%_\\ \0 end \xF0\x9F\x98\x80";
    // Uses the array size because the text contains a NUL. A plain conversion from the pointer
    // would drop " end" and the character after it, and the test would no longer cover them.
    const std::string sneaky(raw, sizeof raw - 1);
    auto odd = world.login("O'Brien; DROP TABLE accounts;--");
    EXPECT_EQ(odd.name, "O'Brien; DROP TABLE accounts;--");
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    json r = ada.command("Games_QuibblySaveFacts", ada.common() + "&templateId=1&facts=" + enc(sneaky) + "&truths=1");
    ASSERT_EQ(r["status"], 0) << r.dump();
    ada.game().fb_utils.savedData["fb_name"] = sneaky;  // sent as fn
    // Stores the awkward name for Ada. The name checks on the friends list and on the request's
    // sender below depend on this command having run.
    r = ada.command("Games_NewUser", ada.common());
    ASSERT_EQ(r["status"], 0);
    Reply sent = world.graph("POST", "/sandbox/apprequests", ada.login().token,
                             "message=" + enc(sneaky) + "&data=" + enc("send.life' OR '1'='1") + "&to=" + bob.id());
    ASSERT_EQ(sent.status, 200);

    json facts = bob.command("Games_QuibblyGetFacts", bob.common(), "GET");
    bool found = false;
    // The |= keeps an earlier match while the loop passes over other friends' facts, so their
    // number and order do not matter.
    for (auto& f : facts["friend_facts"]) found |= f["UID"] == ada.id() && f["Fact"] == sneaky;
    EXPECT_TRUE(found);
    for (auto& f : facts["friends"]) {
        if (f["fid"] == ada.id()) {
            EXPECT_EQ(f["name"], sneaky);
        }
    }
    json inbox = bob.command("Games_GetAppRequests", "&delete=false" + bob.common());
    // An assertion that stops the test, because the lines after it index the first entry. The
    // count also shows that the quotes in the message and data did not add or lose a request.
    ASSERT_EQ(inbox["apprequests"].size(), 1u);
    EXPECT_EQ(inbox["apprequests"][0]["message"], sneaky);
    EXPECT_EQ(inbox["apprequests"][0]["data"], "send.life' OR '1'='1");
    EXPECT_EQ(inbox["apprequests"][0]["from"]["name"], sneaky);
}

// Writes through several commands, then checks the restart twice: the tables must read the same as
// before, and the old tokens must still be accepted.
TEST(Persistence, EverythingWrittenIsThereAfterARestart) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    ada.command("Games_NewUser", ada.common());
    // Saves two facts in one command. Each truth belongs to the fact just before it, so the Rome
    // fact is stored as true and the Oslo one as false.
    ada.command("Games_QuibblySaveFacts",
                ada.common() + "&templateId=2&facts=I+have+been+to+Rome.&truths=1&facts=I+have+been+to+Oslo.&truths=0");
    bob.command("Games_QuibblyReportResults", bob.common() + "&playees=" + ada.id() + "&corrects=1");
    world.graph("POST", "/sandbox/apprequests", bob.login().token, "data=send.life&to=" + ada.id());
    const std::string dbPath = backend::Server::databasePath(world.dataDir() + "/data");
    const std::string before = snapshot(dbPath);

    world.restart();
    EXPECT_EQ(snapshot(dbPath), before);  // no second set of sandbox friends either
    // The old tokens still work against the new process.
    HttpClient client(world.port());
    Reply r = client.get("/es/s/Ctrl?Command=Games_QuibblyGetResults" + ada.common());
    json boards = parse(r);
    ASSERT_EQ(boards["status"], 0) << r.body;
    ASSERT_EQ(boards["leaderboards"][0]["entries"].size(), 1u);
    // Bob reported a result on Ada's quizzes, so he is the player on the one entry of this board.
    EXPECT_EQ(boards["leaderboards"][0]["entries"][0]["UID_Player"], bob.id());
    EXPECT_EQ(parse(client.get("/me?access_token=" + ada.login().token))["id"], ada.id());
}

TEST(Front, ASecondServerOnTheSamePortFailsToStartAndIdleConnectionsLeaveRoomForNewOnes) {
    ServerWorld world;
    backend::Server second;
    backend::ServerOptions o;
    o.listen = world.address();
    // A data directory of its own leaves the shared address as the conflict, and the error text
    // checked below confirms that listening is what failed.
    o.dataDir = world.dataDir() + "/second";
    o.contentDir = QUIBBLY_ASSETS_DIR;
    std::string error;
    EXPECT_FALSE(second.start(o, error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;

    // More idle keep-alive connections than the server has threads.
    std::vector<std::unique_ptr<HttpClient>> idle;
    // Each client finishes one request and then stays in the vector, which keeps its connection
    // open. Destroying it would close the socket and there would be nothing idle to test.
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<HttpClient>(world.port()));
        ASSERT_EQ(idle.back()->get("/quibbly/language.jsp").status, 200);
    }
    HttpClient fresh(world.port(), 5000);
    // If idle connections held the server's threads, this request would run out of time and return
    // status 0.
    EXPECT_EQ(fresh.get("/quibbly/language.jsp").status, 200);
    // Each idle one is still served on its kept connection.
    EXPECT_EQ(idle.front()->get("/quibbly/language.jsp").status, 200);
}

// Writes arriving together are committed together: every one that returned is kept, and one
// that fails half way (its first request written, then an unknown recipient) takes nothing of
// its own or of the others with it.
TEST(Persistence, WritesFromManyThreadsAreAllKeptAndAFailedOneTakesNothingWithIt) {
    const std::string dir = tempDir("quibbly-group");
    {
        backend::SqliteStore store(dir + "/q.db");
        const backend::Account ada = store.login("Ada", backend::tokenDigest("a"), 0);
        const backend::Account bob = store.login("Bob", backend::tokenDigest("b"), 0);
        // Eight threads with 40 rounds each give 320 reports. The expected values further down are
        // computed from these constants.
        constexpr int kThreads = 8, kEach = 40;
        std::atomic<int> refused{0};
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    // Only threads 0, 2, 4 and 6 take this branch, in every fourth round. That is
                    // 10 rounds for each of 4 threads, or 40 calls that must fail while the other
                    // threads are writing.
                    if (t % 2 == 0 && i % 4 == 0) {
                        try {
                            // Bob comes first so that a valid row is written before the unknown id
                            // makes the call fail. With the order reversed nothing would need to
                            // be undone.
                            store.createAppRequests(ada.id, {bob.id, 999999999}, {"m", "t", "send.life"}, 0, {});
                        } catch (const backend::DbError&) {
                            ++refused;
                        }
                    }
                    // Runs in every round, also right after a refused call, so a rollback that
                    // reached too far would show up as a missing result.
                    store.reportResult(ada.id, "CELEBS", true);
                }
            });
        }
        for (auto& w : writers) w.join();
        EXPECT_EQ(refused.load(), kThreads / 2 * kEach / 4);
        backend::Db db(dir + "/q.db");
        backend::Stmt r = db.prepare("SELECT num_correct FROM results WHERE player_id = ? AND playee = 'CELEBS'");
        r.binds(ada.id);
        ASSERT_TRUE(r.step());
        // All 320 reports go to the same row, so a lost update lowers this number.
        EXPECT_EQ(r.int64(0), kThreads * kEach);
        backend::Stmt q = db.prepare("SELECT COUNT(*) FROM app_requests");
        ASSERT_TRUE(q.step());
        // Every createAppRequests call in this test fails, so any row here would be Bob's half of
        // a call that was not undone.
        EXPECT_EQ(q.int64(0), 0);
    }
    std::filesystem::remove_all(dir);
}

// quibbly-server itself, as a process: started, fed a stream of writes, killed with SIGKILL.
class ServerProcess {
public:
    // Forks and runs the server with its standard output on a pipe, then waits for the first line,
    // which names the port. Port 0 lets the system choose a free one. If the pipe, the fork or the
    // program fails, port() stays 0, so callers check it before connecting.
    explicit ServerProcess(const std::string& dataDir) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(QUIBBLY_SERVER_BIN, QUIBBLY_SERVER_BIN, "--listen", "127.0.0.1:0", "--data", dataDir.c_str(),
                    "--content", QUIBBLY_ASSETS_DIR, "--threads", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Reads up to the first newline or the end of the output. The parent has closed its own
        // write end by now; otherwise a child that died early would never produce an end and this
        // loop would hang.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string prefix = "listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) m_port = std::stoi(line.substr(prefix.size()));
    }
    // Ends the child also when a failed assertion leaves the test early. After an explicit kill()
    // this does nothing.
    ~ServerProcess() { kill(SIGKILL); }
    int port() const { return m_port; }
    // Signals the process and waits for it; its exit status.
    int kill(int signal) {
        // Must come before the signal: the system call treats a pid of -1 as every process the
        // user may signal, and 0 as the caller's whole group.
        if (m_pid <= 0) return -1;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Once waited for, the pid may be given to another process, so it is forgotten to keep a
        // second call from signalling a stranger.
        m_pid = -1;
        // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS, not the exit
        // code itself.
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// Counts the writes the server confirmed before SIGKILL, then checks the database file directly
// and through a second server process on the same directory.
TEST(Kill, AServerKilledDuringAStreamOfWritesRestartsIntactWithEveryAcknowledgedWrite) {
    std::string dir = tempDir("quibbly-kill");
    auto loginOn = [](int port, const std::string& name) {
        HttpClient c(port);
        json j = parse(c.postForm("/sandbox/login", "name=" + name + "&app_id="));
        return std::make_pair(j.value("id", ""), j.value("access_token", ""));
    };
    // Declared outside the block because they are needed after the first server object is gone.
    int64_t acknowledged = 0;
    std::string id, token;
    {
        ServerProcess server(dir);
        ASSERT_GT(server.port(), 0);
        std::tie(id, token) = loginOn(server.port(), "Kim");
        std::atomic<bool> stop{false};
        std::atomic<int64_t> acks{0};
        // Two writers: results and saved facts, each counting the writes acknowledged.
        std::thread writer([&] {
            // One connection sends one request at a time, so at most one write can be unconfirmed
            // when the server dies. The upper bound at the end of the test rests on this.
            HttpClient c(server.port(), 2000);
            for (int i = 0; i < 100000 && !stop; ++i) {
                Reply r = c.postForm("/es/s/CP", "Command=Games_QuibblyReportResults&fid=" + id + "&ftok=" + token +
                                                     "&playees=CELEBS&corrects=1");
                if (!r.ok) break;
                // Counts a write only after its successful reply has been read, so the counter
                // never runs ahead of what the server confirmed.
                if (parse(r)["status"] == 0) ++acks;
            }
        });
        while (acks.load() < 300) std::this_thread::yield();
        // Strikes while the writer is still sending, with at least 300 writes confirmed. SIGKILL
        // cannot be caught, so the server gets no chance to flush or close anything.
        server.kill(SIGKILL);
        stop = true;
        writer.join();
        // Read after the join, when the count can no longer change.
        acknowledged = acks.load();
    }
    backend::SqliteStore store(backend::Server::databasePath(dir));
    // Opens the files just as the killed process left them, before the second server starts on
    // them.
    EXPECT_EQ(store.integrityCheck(), "ok");
    ServerProcess again(dir);
    ASSERT_GT(again.port(), 0);
    HttpClient c(again.port());
    json boards = parse(c.get("/es/s/Ctrl?Command=Games_QuibblyGetResults&fid=" + id + "&ftok=" + token));
    // Stays -1 if the board or the player's entry is missing, which then fails the lower bound
    // below.
    int64_t counted = -1;
    for (auto& b : boards["leaderboards"])
        if (b["UID_Playee"] == "CELEBS")
            for (auto& e : b["entries"])
                if (e["UID_Player"] == id) counted = e["NumCorrect"];
    // Every acknowledged write is there; the one in flight at the kill may be too.
    EXPECT_GE(counted, acknowledged);
    // With 300 writes confirmed, 300 and 301 both pass. A higher number would mean that a write
    // was counted twice.
    EXPECT_LE(counted, acknowledged + 1);
    // A clean stop with SIGTERM exits 0.
    int status = again.kill(SIGTERM);
    // WIFEXITED is false for a process ended by the signal itself, so this passes only if the
    // server handled SIGTERM and returned 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace backend_test
