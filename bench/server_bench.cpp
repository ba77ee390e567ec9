// quibbly-server under load, on loopback, each measure printed with its budget:
//   a database of 10 000 accounts, 100 000 saved facts and 1 000 000 results;
//   64 keep-alive clients sending the mix a playing population sends (check-ins, app
//   requests, friends' facts, leaderboards, result reports, saved facts):
//     read commands >= 10 000 per second with p99 <= 10 ms,
//     write commands >= 2 000 per second with p99 <= 20 ms,
//     throughput and p50/p99 of each command;
//   200 clients connecting at once: every reply within 100 ms;
//   64 idle keep-alive connections delay a new client by no more than 10 ms.
//
// Usage: server_bench [--seconds N] [--threads N] [--clients N] [--keep DIR] [--only COMMAND]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "backend/db.h"
#include "backend/http_client.h"
#include "backend/server.h"
#include "backend/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using backend_test::HttpClient;
using backend_test::Reply;

// These sizes multiply out to 10000 accounts, 100000 facts and 1000000 results.
constexpr int kAccounts = 10000;
constexpr int kFactsPerAccount = 10;
constexpr int kResultsPerAccount = 100;
// Also sets how many idle connections the last measure opens.
int kClients = 64;  // --clients N for a look at fewer
// Account i of the bench gets the id kFirstId + 1000 + i, which gives 101001 to 111000. populate
// and the clients both work ids out this way and must stay in step.
constexpr int64_t kFirstId = 100001;

// CPU seconds of the calling thread, and of the whole process (server and clients alike).
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
double processCpu() {
    rusage u{};
    // RUSAGE_SELF sums all threads, including those already joined, so a reading taken after the
    // clients have ended still holds their share.
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The machine is shared: every figure is printed beside the load average it was taken under.
std::string loadAverage() {
    double l[3] = {0, 0, 0};
    // getloadavg returns how many averages it filled in, or -1 on failure; anything short of three
    // is reported as unknown.
    if (getloadavg(l, 3) != 3) return "load average unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f on %u cores", l[0], l[1], l[2],
                  std::thread::hardware_concurrency());
    return text;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

const char* verdict(bool ok) { return ok ? "within budget" : "OVER BUDGET"; }

// The bench's accounts, written straight into a new database with the server's schema.
std::vector<std::string> populate(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    const std::string path = backend::Server::databasePath(dataDir);
    { backend::SqliteStore schema(path); }
    // The SqliteStore above has already gone out of scope when this connection opens, so the
    // tables exist and the filling goes through one connection.
    backend::Db db(path);
    std::vector<std::string> tokens;
    // A fixed seed gives the same result counts in each new database, which keeps runs comparable;
    // the access tokens still come from newAccessToken.
    std::mt19937_64 rng(7);
    // One transaction spans all 1120000 inserts (112 per account). Without it SQLite would commit
    // each statement by itself, which is far slower.
    backend::WriteTransaction tx(db);
    for (int i = 0; i < kAccounts; ++i) {
        int64_t id = kFirstId + 1000 + i;
        std::string name = "Player " + std::to_string(i);
        db.prepare(
              "INSERT INTO accounts (id, login_name, name, first_name, last_name, locale, gender, playing, sandbox,"
              " plays_new_quizzes, facts_at, created_at) VALUES (?, ?, ?, 'Player', ?, 'en_US', '', 1, 0, 0, ?, 0)")
            .binds(id, name, name, std::to_string(i), static_cast<int64_t>(i))
            .run();
        // The database gets the digest and selector of the token; the token itself goes back to
        // the caller, because the clients have to send it.
        std::string token = backend::newAccessToken();
        const std::string digest = backend::tokenDigest(token);
        db.prepare("INSERT INTO tokens (digest, selector, account_id, created_at) VALUES (?, ?, ?, 0)")
            .binds(digest, backend::tokenSelector(digest), id)
            .run();
        // Order matters: tokens[i] belongs to account kFirstId + 1000 + i, and the clients look
        // their token up by that index.
        tokens.push_back(token);
        // Four facts to a template: f 0 to 3 go to template 1, 4 to 7 to template 2, and 8 and 9
        // fill positions 0 and 1 of template 3. Every third fact, from f = 0, is stored with truth
        // 0.
        for (int f = 0; f < kFactsPerAccount; ++f) {
            db.prepare("INSERT INTO facts (account_id, template_id, position, fact, truth) VALUES (?, ?, ?, ?, ?)")
                .binds(id, std::to_string(1 + f / 4), static_cast<int64_t>(f % 4),
                       "I have been to place number " + std::to_string(f) + ".", static_cast<int64_t>(f % 3 != 0))
                .run();
        }
        for (int r = 0; r < kResultsPerAccount; ++r) {
            // For r from 1 to 99 the step r * 97 runs from 97 to 9603, below kAccounts, so a
            // player gets 99 different playees and never itself. Account 5 with r = 1 gives (5 +
            // 97) % 10000 = 102, so id 101103.
            std::string playee = r == 0 ? "CELEBS" : std::to_string(kFirstId + 1000 + (i + r * 97) % kAccounts);
            db.prepare(
                  "INSERT INTO results (player_id, playee, num_correct, num_incorrect) VALUES (?, ?, ?, ?)"
                  " ON CONFLICT (player_id, playee) DO NOTHING")
                .binds(id, playee, static_cast<int64_t>(rng() % 20), static_cast<int64_t>(rng() % 10))
                .run();
        }
    }
    tx.commit();
    return tokens;
}

// One request as a client saw it. The command points at a string literal from the kinds table, so
// recording a sample copies no text.
struct Sample {
    const char* command;
    bool write;
    double ms;
    bool ok;
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    unsigned threads = backend::defaultWorkerThreads();
    std::string keep, only;
    // Options are read in pairs of name and value. An unknown name is skipped along with its
    // value, and a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (a == "--threads")
            threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (a == "--keep")
            keep = argv[i + 1];
        else if (a == "--only")
            only = argv[i + 1];
        else if (a == "--clients")
            kClients = std::max(1, std::atoi(argv[i + 1]));
    }
    // The process id keeps runs going on at the same time out of each other's directories.
    std::string work =
        keep.empty()
            ? (std::filesystem::temp_directory_path() / ("quibbly-server-bench-" + std::to_string(::getpid()))).string()
            : keep;
    // A kept database is used again (its tokens are beside it).
    std::vector<std::string> tokens;
    const std::string tokenFile = work + "/bench-tokens.txt";
    if (!keep.empty() && std::filesystem::exists(tokenFile)) {
        std::ifstream in(tokenFile);
        // Line order is account order, the same order populate returned.
        for (std::string t; std::getline(in, t);) tokens.push_back(t);
    }
    auto t0 = Clock::now();
    // The count tells whether the database can be used again. The token file is written after
    // populate has returned, so a run broken off while filling leaves no file and the database is
    // made anew. Note that remove_all clears the whole directory, including one named with --keep.
    if (tokens.size() != static_cast<size_t>(kAccounts)) {
        std::filesystem::remove_all(work);
        tokens = populate(work);
        std::ofstream out(tokenFile);
        for (const auto& t : tokens) out << t << "\n";
    }
    std::printf("database: %d accounts, %d saved facts, %d results, made in %.1f s\n", kAccounts,
                kAccounts * kFactsPerAccount, kAccounts * kResultsPerAccount, ms(Clock::now() - t0) / 1000);

    backend::Server server;
    backend::ServerOptions o;
    // Port 0 lets the system choose a free port, so the real one can only be asked for after start
    // has succeeded.
    o.listen = "127.0.0.1:0";
    o.dataDir = work;
    o.contentDir = QUIBBLY_ASSETS_DIR;
    o.threads = threads;
    std::string error;
    if (!server.start(o, error)) {
        std::fprintf(stderr, "server_bench: %s\n", error.c_str());
        return 1;
    }
    const int port = server.port();
    std::printf("server on %s with %u threads; %d keep-alive clients for %d s\n", server.address().c_str(), threads,
                kClients, seconds);

    // The mix: what a playing population sends, by weight. Players poll their app requests at
    // every visit of the title screen, check in at each start and look at quizzes and boards
    // now and then; they write one report per answer and a save per finished template. The
    // weights put reads and writes in the ratio of their budgets, 5 to 1.
    struct Kind {
        const char* name;
        bool write;
        int weight;
    };
    // The weights add up to 96: reads 10 + 44 + 13 + 13 = 80 and writes 14 + 2 = 16. Changing one
    // weight shifts the share of all the others.
    Kind kinds[] = {{"Games_GetSettings2", false, 10},        {"Games_GetAppRequests", false, 44},
                    {"Games_QuibblyGetFacts", false, 13},     {"Games_QuibblyGetResults", false, 13},
                    {"Games_QuibblyReportResults", true, 14}, {"Games_QuibblySaveFacts", true, 2}};
    const std::string server_params =
        "&av=103&platform=linux&model=Desktop&platformVersion=6%2E1&ctry=US&lang=en&ftu=1767225600&avwi=103&tslu=0"
        "&nsc=1&ltsd=0&nds=0&kindle=false&nook=false&ifa=&ifate=&ifv=&fps=60&did=bench&realAppLovinPlugin=true"
        "&realChartboostPlugin=true";
    // --only COMMAND sends that command alone, for its own cost.
    if (!only.empty()) {
        // A weight of 0 takes a command out of the draw without removing it from the table, so the
        // report still lists it, at 0 per second.
        for (auto& k : kinds) k.weight = only == k.name ? 1 : 0;
    }
    // go holds every client at the gate until all threads exist, so thread creation stays out of
    // the measure; stop ends their loops.
    std::atomic<bool> go{false}, stop{false};
    // Client c writes only to samples[c] and clientCpu[c]. The outer vectors keep their size while
    // threads run and main reads them after the joins, so no lock is needed.
    std::vector<std::vector<Sample>> samples(kClients);
    std::vector<double> clientCpu(kClients, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // One HttpClient per thread, used for the whole run, which lets its connection be kept
            // alive between requests.
            HttpClient http(port);
            // Each client has its own seed, so clients do not send the same sequence in step, yet
            // a client's sequence of random numbers repeats from run to run.
            std::mt19937 rng(c + 1);
            // Clients play accounts 150 apart, and the token index must match the id. Client 63,
            // the last by default, is account 9450 with id 110451; c * 150 has to stay below
            // kAccounts.
            const int64_t me = kFirstId + 1000 + c * 150;
            const std::string social = "&faid=&fid=" + std::to_string(me) + "&fn=Player&ftok=" + tokens[c * 150];
            int total = 0;
            for (const auto& k : kinds) total += k.weight;
            while (!go) std::this_thread::yield();
            // Taken after the gate, so the spinning while waiting is not charged to the client.
            const double cpu0 = threadCpu();
            while (!stop) {
                // Weighted choice: pick falls in 0 to total - 1, and the walk below subtracts
                // weights until it lands inside one. A pick of 60 becomes 50 after the first
                // command and 6 after the second, which is below 13, so the third is sent.
                int pick = static_cast<int>(rng() % total);
                const Kind* k = kinds;
                while (pick >= k->weight) pick -= (k++)->weight;
                std::string cmd = k->name;
                // The time runs from here until the reply has been checked, so building the
                // request text is part of it.
                auto start = Clock::now();
                Reply r;
                if (cmd == "Games_GetSettings2") {
                    // substr(1) drops the leading ampersand of server_params, as the text before
                    // it already ends in one.
                    r = http.get(
                        "/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly&" + server_params.substr(1) +
                        "&numSessions=1&numPurchases=0&purchaseAmount=0&numAdsViewed=0&numAdsClicked=0&gamesPlayed=3");
                } else if (cmd == "Games_QuibblyGetFacts" || cmd == "Games_QuibblyGetResults") {
                    r = http.get("/es/s/Ctrl?Command=" + cmd + social + server_params);
                } else if (cmd == "Games_GetAppRequests") {
                    r = http.postForm("/es/s/CP", "Command=Games_GetAppRequests&delete=false" + social + server_params);
                } else if (cmd == "Games_QuibblyReportResults") {
                    // Any bench account may be the playee. If the draw hits the client itself, the
                    // next id is taken; the highest client id by default is 110451, so that
                    // neighbour exists too.
                    int64_t playee = kFirstId + 1000 + static_cast<int64_t>(rng() % kAccounts);
                    if (playee == me) ++playee;
                    r = http.postForm("/es/s/CP", "Command=Games_QuibblyReportResults" + social + server_params +
                                                      "&playees=" + std::to_string(playee) +
                                                      "&corrects=" + std::to_string(rng() % 2));
                } else {
                    // The template ids 1 to 3 are the ones populate filled for each account.
                    r = http.postForm(
                        "/es/s/CP", "Command=Games_QuibblySaveFacts" + social + server_params +
                                        "&templateId=" + std::to_string(1 + rng() % 3) +
                                        "&facts=I+have+been+to+Paris%2E&truths=1&facts=I+have+been+to+Rome%2E&truths=0"
                                        "&facts=I+have+been+to+Oslo%2E&truths=1&facts=I+have+been+to+Lima%2E&truths=1");
                }
                // HTTP 200 is not enough for most commands: the body must also carry a status of
                // 0. Games_GetSettings2 is judged by the HTTP result alone.
                bool ok = r.ok && r.status == 200 &&
                          (cmd == "Games_GetSettings2" || r.body.find("\"status\":0") != std::string::npos);
                samples[c].push_back({k->name, k->write, ms(Clock::now() - start), ok});
            }
            // Must be read inside the thread, because threadCpu sees only its caller.
            clientCpu[c] = threadCpu() - cpu0;
        });
    }
    std::printf("before the load: %s\n", loadAverage().c_str());
    // Read just before the gate opens, so filling the database and starting the server are not
    // counted.
    const double cpuBefore = processCpu();
    auto begin = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    // stop is looked at between requests, so each client finishes the one it has under way. The
    // elapsed time is taken after the joins and therefore covers every sample counted.
    for (auto& t : clients) t.join();
    double elapsed = ms(Clock::now() - begin) / 1000;
    const double cpuAll = processCpu() - cpuBefore;
    double cpuClients = 0;
    for (double c : clientCpu) cpuClients += c;

    std::map<std::string, std::vector<double>> byCommand;
    std::vector<double> reads, writes;
    size_t failures = 0;
    for (auto& list : samples) {
        for (auto& s : list) {
            // A failed reply is counted here but its time stays in the rates and percentiles
            // below.
            if (!s.ok) ++failures;
            byCommand[s.command].push_back(s.ms);
            (s.write ? writes : reads).push_back(s.ms);
        }
    }
    for (const auto& k : kinds) {
        // A command that was never sent gets an empty list here, for which percentile gives 0.
        auto& v = byCommand[k.name];
        std::printf("  %-28s %8.0f per second   p50 %6.2f ms   p99 %6.2f ms\n", k.name, v.size() / elapsed,
                    percentile(v, 0.5), percentile(v, 0.99));
    }
    double readRate = reads.size() / elapsed, writeRate = writes.size() / elapsed;
    double readP99 = percentile(reads, 0.99), writeP99 = percentile(writes, 0.99);
    std::printf(
        "read commands:  %.0f per second, p50 %.2f ms, p99 %.2f ms   budget: >= 10000 per second, p99 <= 10 ms   %s\n",
        readRate, percentile(reads, 0.5), readP99, verdict(readRate >= 10000 && readP99 <= 10));
    std::printf(
        "write commands: %.0f per second, p50 %.2f ms, p99 %.2f ms   budget: >= 2000 per second, p99 <= 20 ms   %s\n",
        writeRate, percentile(writes, 0.5), writeP99, verdict(writeRate >= 2000 && writeP99 <= 20));
    std::printf("failed replies: %zu   budget: 0   %s\n", failures, verdict(failures == 0));
    // What each request cost in CPU, which a loaded machine does not inflate the way it
    // inflates wall times: the server's threads (the process less the clients' threads) and
    // the bench's clients.
    const double requests = static_cast<double>(reads.size() + writes.size());
    // Guards the divisions. As an example, 8 CPU seconds in all, 3 of them in clients, over 40000
    // requests in 5 s print as 125 us for the server, 75 us for the clients and 1.6 cores busy.
    if (requests > 0) {
        std::printf("CPU per request: server %.0f us, bench clients %.0f us (%.1f cores busy in all)\n",
                    (cpuAll - cpuClients) / requests * 1e6, cpuClients / requests * 1e6, cpuAll / elapsed);
    }
    std::printf("after the load: %s\n", loadAverage().c_str());

    // 200 clients connecting at once, each sending one check-in.
    {
        const int kBurst = 200;
        // -1 marks a client without a good reply, which no real latency can be. Each thread writes
        // its own slot.
        std::vector<double> lat(kBurst, -1);
        // The threads count themselves in and then wait for fire, so the requests go out together
        // instead of in the order the threads were started.
        std::atomic<int> ready{0};
        std::atomic<bool> fire{false};
        std::vector<std::thread> burst;
        for (int i = 0; i < kBurst; ++i) {
            burst.emplace_back([&, i] {
                HttpClient http(port, 5000);
                ++ready;
                while (!fire) std::this_thread::yield();
                auto s = Clock::now();
                Reply r = http.get("/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly");
                if (r.ok && r.status == 200) lat[i] = ms(Clock::now() - s);
            });
        }
        while (ready < kBurst) std::this_thread::yield();
        fire = true;
        for (auto& t : burst) t.join();
        // Missing replies cannot raise the worst time, since -1 is below 0; they are counted
        // apart, and the verdict needs both none missing and a worst of at most 100 ms.
        double worst = 0;
        int missing = 0;
        for (double v : lat) {
            if (v < 0) ++missing;
            worst = std::max(worst, v);
        }
        std::printf(
            "200 clients connecting at once: slowest reply %.1f ms (p50 %.1f ms), %d without a reply"
            "   budget: every reply within 100 ms   %s\n",
            worst, percentile(lat, 0.5), missing, verdict(missing == 0 && worst <= 100));
    }

    // 64 idle keep-alive connections, then a new client.
    {
        // Fifty clients one after another, each with a new HttpClient, made before its timer
        // starts. Requests that fail are left out of the list, which is why the verdict also asks
        // for a size of 50.
        auto newClient = [&] {
            std::vector<double> v;
            for (int i = 0; i < 50; ++i) {
                HttpClient http(port);
                auto s = Clock::now();
                Reply r = http.get("/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly");
                if (r.ok) v.push_back(ms(Clock::now() - s));
            }
            return v;
        };
        // The baseline has to be taken before the idle connections below are opened.
        std::vector<double> alone = newClient();
        // Holds the clients until the end of this block, so their connections are not closed by
        // destruction while the second round is measured.
        std::vector<std::unique_ptr<HttpClient>> idle;
        for (int i = 0; i < kClients; ++i) {
            idle.push_back(std::make_unique<HttpClient>(port));
            idle.back()->get("/es/s/Ctrl?Command=Games_GetSettings2&game=quibbly");  // now kept alive, idle
        }
        std::vector<double> withIdle = newClient();
        // With 50 samples p99 is the slowest one, so this compares the worst of each round; the
        // result can be negative when the first round had the slower outlier.
        double delay = percentile(withIdle, 0.99) - percentile(alone, 0.99);
        std::printf(
            "a new client beside 64 idle keep-alive connections: p99 %.2f ms (alone %.2f ms), delay %.2f ms"
            "   budget: <= 10 ms   %s\n",
            percentile(withIdle, 0.99), percentile(alone, 0.99), delay, verdict(withIdle.size() == 50 && delay <= 10));
    }
    // The server is stopped before its data directory is removed. A directory given with --keep
    // stays for the next run.
    server.stop();
    if (keep.empty()) std::filesystem::remove_all(work);
    // Budgets are judged in the printed text only; a server that fails to start is what returns 1.
    return 0;
}
