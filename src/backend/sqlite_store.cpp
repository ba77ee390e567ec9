#include "backend/sqlite_store.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "backend/backend.h"
#include "backend/db.h"

namespace backend {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Account ids start here, so that they read like the social network's ids.
constexpr int64_t kFirstAccountId = 100001;

const char* kSchemaV1[] = {
    "CREATE TABLE accounts ("
    " id INTEGER PRIMARY KEY,"
    " login_name TEXT UNIQUE,"  // NULL for the sandbox friends, who never log in
    " name TEXT NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL,"
    " locale TEXT NOT NULL, gender TEXT NOT NULL,"
    " playing INTEGER NOT NULL, sandbox INTEGER NOT NULL, plays_new_quizzes INTEGER NOT NULL,"
    " facts_at INTEGER,"  // when its facts were last saved; NULL before the first save
    " created_at INTEGER NOT NULL)",
    "CREATE INDEX accounts_playing ON accounts(playing, id)",
    // Quiz makers who play, newest quizzes first: read in index order, never sorted.
    "CREATE INDEX accounts_quiz_makers ON accounts(playing, facts_at, id)",
    "CREATE INDEX accounts_quiz_players ON accounts(plays_new_quizzes)",
    // Tokens are found by the first digits of their digest and then compared whole in
    // constant time, so no comparison that depends on a secret ends early.
    "CREATE TABLE tokens (digest TEXT PRIMARY KEY, selector TEXT NOT NULL,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id), created_at INTEGER NOT NULL)",
    "CREATE INDEX tokens_selector ON tokens(selector)",
    "CREATE TABLE facts (account_id INTEGER NOT NULL REFERENCES accounts(id), template_id TEXT NOT NULL,"
    " position INTEGER NOT NULL, fact TEXT NOT NULL, truth INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, template_id, position))",
    "CREATE TABLE results (player_id INTEGER NOT NULL REFERENCES accounts(id), playee TEXT NOT NULL,"
    " num_correct INTEGER NOT NULL, num_incorrect INTEGER NOT NULL, PRIMARY KEY (player_id, playee))",
    "CREATE INDEX results_board ON results(playee, num_correct DESC, num_incorrect, player_id)",
    "CREATE TABLE ltv (device TEXT PRIMARY KEY, account_id INTEGER, num_sessions INTEGER NOT NULL,"
    " num_purchases INTEGER NOT NULL, purchase_amount INTEGER NOT NULL, num_ads_viewed INTEGER NOT NULL,"
    " num_ads_clicked INTEGER NOT NULL, games_played INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
    "CREATE TABLE app_requests (id INTEGER PRIMARY KEY, sender_id INTEGER NOT NULL REFERENCES accounts(id),"
    " recipient_id INTEGER NOT NULL REFERENCES accounts(id), kind TEXT NOT NULL, data TEXT NOT NULL,"
    " message TEXT NOT NULL, title TEXT NOT NULL, created_at INTEGER NOT NULL,"
    " due_day INTEGER NOT NULL,"  // the day (of the server's clock) from which it is listed
    " deleted_at INTEGER)",
    "CREATE INDEX app_requests_inbox ON app_requests(recipient_id, due_day)",
    "CREATE INDEX app_requests_pair ON app_requests(sender_id, recipient_id, kind, due_day)",
    "CREATE TABLE posts (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " kind TEXT NOT NULL, message TEXT NOT NULL, link TEXT NOT NULL, picture TEXT NOT NULL, name TEXT NOT NULL,"
    " caption TEXT NOT NULL, description TEXT NOT NULL, photo BLOB, created_at INTEGER NOT NULL)",
    // The sandbox friends' acts: a gift answering an ask, starting to play after an
    // invitation, playing a player's new quizzes.
    "CREATE TABLE acts (id INTEGER PRIMARY KEY, due_at INTEGER NOT NULL, kind TEXT NOT NULL,"
    " actor_id INTEGER NOT NULL REFERENCES accounts(id), target_id INTEGER NOT NULL REFERENCES accounts(id),"
    " ref_id INTEGER, done INTEGER NOT NULL)",
    "CREATE INDEX acts_due ON acts(done, due_at)",
};

const char* kResultsV3[] = {
    "CREATE TABLE results_v3 (player_id INTEGER NOT NULL REFERENCES accounts(id), playee TEXT NOT NULL,"
    " num_correct INTEGER NOT NULL, num_incorrect INTEGER NOT NULL, PRIMARY KEY (player_id, playee)) WITHOUT ROWID",
    "INSERT INTO results_v3 (player_id, playee, num_correct, num_incorrect)"
    " SELECT player_id, playee, num_correct, num_incorrect FROM results",
    "DROP TABLE results",
    "ALTER TABLE results_v3 RENAME TO results",
    "CREATE INDEX results_board ON results(playee, num_correct DESC, num_incorrect, player_id)",
};

const char* kFactsV4[] = {
    "CREATE TABLE facts_v4 (account_id INTEGER NOT NULL REFERENCES accounts(id), template_id TEXT NOT NULL,"
    " position INTEGER NOT NULL, fact TEXT NOT NULL, truth INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, template_id, position)) WITHOUT ROWID",
    "INSERT INTO facts_v4 SELECT account_id, template_id, position, fact, truth FROM facts",
    "DROP TABLE facts",
    "ALTER TABLE facts_v4 RENAME TO facts",
};

// Version 5: the versions of what the server keeps in memory between requests, each raised in
// the transaction that changes it: "account_names", by every change of an account's name.
const char* kVersionsV5[] = {
    "CREATE TABLE IF NOT EXISTS store_versions (what TEXT PRIMARY KEY, version INTEGER NOT NULL)",
    "INSERT INTO store_versions (what, version) VALUES ('account_names', 0) ON CONFLICT (what) DO NOTHING",
};

// Version 6: a player's results by how often each quiz was played, so the leaderboards find
// the quizzes a player played most by reading a few entries instead of sorting every result.
const char* kPlayedV6[] = {
    "CREATE INDEX IF NOT EXISTS results_played ON results(player_id, (num_correct + num_incorrect) DESC, playee)",
};

const char* kAccountColumns = "id, name, first_name, last_name, locale, gender, playing, sandbox";

Account readAccount(Stmt& s, int first = 0) {
    Account a;
    a.id = s.int64(first);
    a.name = s.text(first + 1);
    a.firstName = s.text(first + 2);
    a.lastName = s.text(first + 3);
    a.locale = s.text(first + 4);
    a.gender = s.text(first + 5);
    a.playing = s.int64(first + 6) != 0;
    a.sandbox = s.int64(first + 7) != 0;
    return a;
}

// The snapshot's version of the account names; -1 when it has none (names are then read from
// the rows, never from memory).
int64_t namesVersion(Db& db) {
    Stmt s = db.prepare("SELECT version FROM store_versions WHERE what = 'account_names'");
    return s.step() ? s.int64(0) : -1;
}

// The names of accounts, in the caller's transaction, whose names version is `version`: from
// memory where the cache holds that version, else from the rows (and then remembered). Nothing
// for an id without an account.
std::vector<std::optional<std::string>> namesOf(AccountNames& cache, Db& db, int64_t version,
                                                const std::vector<int64_t>& ids) {
    std::vector<std::optional<std::string>> names(ids.size());
    if (ids.empty() || (version >= 0 && cache.lookUp(version, ids, names) == 0)) return names;
    bool read = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (names[i]) continue;
        Stmt s = db.prepare("SELECT name FROM accounts WHERE id = ?");
        s.binds(ids[i]);
        if (s.step()) {
            names[i] = s.text(0);
            read = true;
        }
    }
    if (version >= 0 && read) cache.remember(version, ids, names);
    return names;
}

std::optional<Account> findAccount(Db& db, int64_t id) {
    static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?";
    Stmt s = db.prepare(sql);
    s.binds(id);
    if (!s.step()) return std::nullopt;
    return readAccount(s);
}

// A request without a data text is an invitation: the game's requests popup reads every other
// request as a gift or an ask by its data, so invitations are kept (the sandbox friends act on
// them) but never listed, and they do not count against the asks of a day.
std::string requestKind(const std::string& data) {
    if (data.empty()) return "invite";
    return data.find("send") != std::string::npos ? "gift" : "ask";
}

// The first day a new request of this sender, recipient and kind may be listed: today, or the
// latest day already given to one (listed or deleted) while it holds fewer than perDay, else
// the day after, so at most perDay a day.
int64_t dueDay(Db& db, int64_t sender, int64_t recipient, const std::string& kind, int64_t now, int64_t perDay) {
    int64_t today = now / kSecondsPerDay;
    Stmt s = db.prepare(
        "SELECT due_day, COUNT(*) FROM app_requests WHERE sender_id = ? AND recipient_id = ? AND kind = ?"
        " GROUP BY due_day ORDER BY due_day DESC LIMIT 1");
    s.binds(sender, recipient, kind);
    if (!s.step()) return today;
    const int64_t latest = s.int64(0);
    if (latest < today) return today;
    return s.int64(1) < perDay ? latest : latest + 1;
}

int64_t insertRequest(Db& db, int64_t sender, int64_t recipient, const AppRequestInput& r, int64_t now,
                      int64_t perDay) {
    std::string kind = requestKind(r.data);
    int64_t day = dueDay(db, sender, recipient, kind, now, perDay);
    Stmt s = db.prepare(
        "INSERT INTO app_requests (sender_id, recipient_id, kind, data, message, title, created_at, due_day)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    s.binds(sender, recipient, kind, r.data, r.message, r.title, now, day);
    if (!s.step()) db.fail("insert request");
    return s.int64(0);
}

void scheduleAct(Db& db, int64_t due, const char* kind, int64_t actor, int64_t target, std::optional<int64_t> ref) {
    Stmt s = db.prepare("INSERT INTO acts (due_at, kind, actor_id, target_id, ref_id, done) VALUES (?, ?, ?, ?, ?, 0)");
    s.binds(due, kind, actor, target);
    if (ref)
        s.bind(5, *ref);
    else
        s.bindNull(5);
    s.run();
}

void addResult(Db& db, int64_t player, const std::string& playee, int64_t correct, int64_t incorrect) {
    Stmt s = db.prepare(
        "INSERT INTO results (player_id, playee, num_correct, num_incorrect) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (player_id, playee) DO UPDATE SET num_correct = results.num_correct + excluded.num_correct,"
        " num_incorrect = results.num_incorrect + excluded.num_incorrect");
    s.binds(player, playee, correct, incorrect);
    s.run();
}

void writeFacts(Db& db, int64_t id, const std::string& templateId, const std::vector<FactInput>& facts, int64_t now) {
    db.prepare("DELETE FROM facts WHERE account_id = ? AND template_id = ?").binds(id, templateId).run();
    int64_t position = 0;
    for (const auto& f : facts) {
        db.prepare("INSERT INTO facts (account_id, template_id, position, fact, truth) VALUES (?, ?, ?, ?, ?)")
            .binds(id, templateId, position++, f.fact, f.truth ? 1 : 0)
            .run();
    }
    db.prepare("UPDATE accounts SET facts_at = ? WHERE id = ?").binds(now, id).run();
}

// A board, best first. The players' names come from namesOf: every result's player is an
// account (a foreign key), so the rows of the board are all listed.
std::vector<BoardEntry> boardEntries(AccountNames& cache, Db& db, int64_t version, const std::string& playee,
                                     size_t limit) {
    std::vector<BoardEntry> rows;
    std::vector<int64_t> ids;
    {
        Stmt s = db.prepare(
            "SELECT player_id, num_correct, num_incorrect FROM results WHERE playee = ?"
            " ORDER BY num_correct DESC, num_incorrect, player_id LIMIT ?");
        s.binds(playee, static_cast<int64_t>(limit));
        while (s.step()) {
            rows.push_back({s.int64(0), {}, s.int64(1), s.int64(2)});
            ids.push_back(rows.back().playerId);
        }
    }
    auto names = namesOf(cache, db, version, ids);
    std::vector<BoardEntry> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!names[i]) continue;
        rows[i].playerName = std::move(*names[i]);
        out.push_back(std::move(rows[i]));
    }
    return out;
}

}  // namespace

SqliteStore::Lease::Lease(SqliteStore& store, std::unique_ptr<Db> db)
    : m_store(store), m_owned(std::move(db)), m_db(m_owned.get()) {}

SqliteStore::Lease::Lease(SqliteStore& store, Db& lent) : m_store(store), m_db(&lent) {}

SqliteStore::Lease::~Lease() {
    if (m_owned) m_store.toPool(std::move(m_owned));
}

// A read scope: the connection is taken from the pool at the first read, and BEGIN is run
// then (and again at the first read after a write ended the transaction).
class SqliteStore::Scope : public Store::ReadScope {
public:
    explicit Scope(SqliteStore& store) : m_store(store), m_outer(openScopes()) { openScopes() = this; }
    ~Scope() override {
        openScopes() = m_outer;
        if (!m_db) return;
        end();
        // A connection that could not leave its transaction is closed, not pooled.
        if (!m_db->inTransaction()) m_store.toPool(std::move(m_db));
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    Db& db() {
        if (!m_db) m_db = m_store.fromPool();
        if (!m_db->inTransaction()) m_db->prepare("BEGIN").run();
        return *m_db;
    }
    void end() {
        if (!m_db || !m_db->inTransaction()) return;
        for (const char* sql : {"COMMIT", "ROLLBACK"}) {
            try {
                m_db->prepare(sql).run();
                return;
            } catch (const DbError&) {
            }
        }
    }
    const SqliteStore& store() const { return m_store; }
    Scope* outer() const { return m_outer; }

private:
    SqliteStore& m_store;
    Scope* m_outer;
    std::unique_ptr<Db> m_db;
};

SqliteStore::Scope*& SqliteStore::openScopes() {
    static thread_local Scope* innermost = nullptr;
    return innermost;
}

SqliteStore::Scope* SqliteStore::currentScope() {
    for (Scope* s = openScopes(); s; s = s->outer()) {
        if (&s->store() == this) return s;
    }
    return nullptr;
}

void SqliteStore::endScopeTransaction() {
    if (Scope* s = currentScope()) s->end();
}

std::unique_ptr<Store::ReadScope> SqliteStore::readScope() {
    // Inside one already: the reads share it.
    if (currentScope()) return std::make_unique<ReadScope>();
    return std::make_unique<Scope>(*this);
}

namespace {
constexpr int kCheckpointPages = 1000;
}

SqliteStore::SqliteStore(const std::string& path) : m_path(path) {
    // The checkpoint thread is started first, before the database is opened: a thread made
    // while another thread of the process loads a library waits for the end of that load (the
    // loader's lock), and the game loads its HTTP library beside the embedded world's start.
    // Made here, it waits for nothing, and the opening below runs beside that load.
    m_checkpointThread = std::thread([this] { checkpointer(); });
    try {
        auto db = open();
        migrate(*db);
        m_pool.push_back(std::move(db));
    } catch (...) {
        stopCheckpointer();
        throw;
    }
}

SqliteStore::~SqliteStore() { stopCheckpointer(); }

void SqliteStore::stopCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(m_checkpointMutex);
        m_stopping = true;
    }
    m_checkpointWake.notify_all();
    if (m_checkpointThread.joinable()) m_checkpointThread.join();
}

std::unique_ptr<Db> SqliteStore::open() {
    auto db = std::make_unique<Db>(m_path);
    db->takeCheckpoints([this](int pages) {
        if (pages < kCheckpointPages) return;
        {
            std::lock_guard<std::mutex> lock(m_checkpointMutex);
            m_checkpointDue = true;
        }
        m_checkpointWake.notify_one();
    });
    return db;
}

void SqliteStore::checkpointer() {
    // Its connection is opened at the first checkpoint. A checkpoint that fails (the file busy
    // or gone) is left for the next one: it only moves pages the log already holds safely.
    std::unique_ptr<Db> db;
    auto checkpoint = [&] {
        try {
            if (!db) db = std::make_unique<Db>(m_path);
            db->checkpoint();
        } catch (const std::exception&) {
            db.reset();
        }
    };
    std::unique_lock<std::mutex> lock(m_checkpointMutex);
    while (true) {
        m_checkpointWake.wait(lock, [this] { return m_checkpointDue || m_stopping; });
        if (m_stopping) break;
        m_checkpointDue = false;
        lock.unlock();
        checkpoint();
        lock.lock();
    }
    lock.unlock();
    if (db) checkpoint();
}

struct SqliteStore::PendingWrite {
    const std::function<void(Db&)>* body;
    std::exception_ptr error;
    bool done = false;
};

void SqliteStore::commitInGroup(const std::function<void(Db&)>& body) {
    PendingWrite write{&body, nullptr};
    std::unique_lock<std::mutex> lock(m_groupMutex);
    m_pending.push_back(&write);
    // Whoever finds no group being committed commits the waiting ones, its own among them.
    while (!write.done) {
        if (m_committing) {
            m_groupDone.wait(lock);
            continue;
        }
        m_committing = true;
        std::vector<PendingWrite*> group;
        group.swap(m_pending);
        lock.unlock();
        commitGroup(group);
        lock.lock();
        for (PendingWrite* w : group) w->done = true;
        m_committing = false;
        m_groupDone.notify_all();
    }
    if (write.error) std::rethrow_exception(write.error);
}

void SqliteStore::commitGroup(const std::vector<PendingWrite*>& group) {
    try {
        if (!m_writer) m_writer = open();
        Db& db = *m_writer;
        WriteTransaction tx(db);
        for (PendingWrite* w : group) {
            db.prepare("SAVEPOINT one_write").run();
            try {
                (*w->body)(db);
                db.prepare("RELEASE SAVEPOINT one_write").run();
            } catch (...) {
                w->error = std::current_exception();
                db.prepare("ROLLBACK TO SAVEPOINT one_write").run();
                db.prepare("RELEASE SAVEPOINT one_write").run();
            }
        }
        tx.commit();
    } catch (...) {
        // Nothing of the group was committed: each of its writes failed.
        for (PendingWrite* w : group) {
            if (!w->error) w->error = std::current_exception();
        }
    }
}

std::unique_ptr<Db> SqliteStore::fromPool() {
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        if (!m_pool.empty()) {
            auto db = std::move(m_pool.back());
            m_pool.pop_back();
            return db;
        }
    }
    return open();
}

void SqliteStore::toPool(std::unique_ptr<Db> db) {
    std::lock_guard<std::mutex> lock(m_poolMutex);
    m_pool.push_back(std::move(db));
}

SqliteStore::Lease SqliteStore::lease() {
    if (Scope* s = currentScope()) return Lease(*this, s->db());
    return Lease(*this, fromPool());
}

void SqliteStore::migrate(Db& db) {
    WriteTransaction tx(db);
    int64_t version = db.userVersion();
    if (version > kSchemaVersion) {
        throw DbError("the database has schema version " + std::to_string(version) + ", newer than this server's " +
                      std::to_string(kSchemaVersion));
    }
    if (version < 1) {
        for (const char* sql : kSchemaV1) db.exec(sql);
    }
    if (version < 2) {
        // Servers before version 2 stored an invitation (a request without data) as an ask,
        // so it held back the sender's real ask to that friend until the next day.
        db.exec("UPDATE app_requests SET kind = 'invite' WHERE data = '' AND kind <> 'invite'");
    }
    if (version < 3) {
        // Results are kept in the order of their key (player, playee), without a separate
        // row id: a player's results are read from the table itself, in a page or two, and a
        // report updates two b-trees instead of three.
        for (const char* sql : kResultsV3) db.exec(sql);
    }
    if (version < 4) {
        // Saved facts likewise, in the order of (account, template, position): a player's
        // facts are read in a page or two, in the order they are listed.
        for (const char* sql : kFactsV4) db.exec(sql);
    }
    if (version < 5) {
        for (const char* sql : kVersionsV5) db.exec(sql);
    }
    if (version < 6) {
        for (const char* sql : kPlayedV6) db.exec(sql);
    }
    db.setUserVersion(kSchemaVersion);
    tx.commit();
}

Account SqliteStore::login(const std::string& name, const std::string& tokenDigest, int64_t now) {
    return write([&](Db& db) {
        std::optional<int64_t> id;
        {
            Stmt s = db.prepare("SELECT id FROM accounts WHERE login_name = ?");
            s.binds(name);
            if (s.step()) id = s.int64(0);
        }
        if (!id) {
            std::string first = name, last;
            if (size_t space = name.find(' '); space != std::string::npos) {
                first = name.substr(0, space);
                last = name.substr(space + 1);
            }
            int64_t next = kFirstAccountId;
            {
                Stmt s = db.prepare("SELECT MAX(id) FROM accounts");
                if (s.step() && !s.isNull(0)) next = std::max(next, s.int64(0) + 1);
            }
            Stmt s = db.prepare(
                "INSERT INTO accounts (id, login_name, name, first_name, last_name, locale, gender, playing, sandbox,"
                " plays_new_quizzes, created_at) VALUES (?, ?, ?, ?, ?, 'en_US', '', 0, 0, 0, ?) RETURNING id");
            s.binds(next, name, name, first, last, now);
            if (!s.step()) db.fail("insert account");
            id = s.int64(0);
        }
        db.prepare("INSERT INTO tokens (digest, selector, account_id, created_at) VALUES (?, ?, ?, ?)")
            .binds(tokenDigest, tokenSelector(tokenDigest), *id, now)
            .run();
        auto account = findAccount(db, *id);
        return *account;
    });
}

std::optional<int64_t> SqliteStore::accountForToken(const std::string& tokenDigest) {
    const std::string selector = tokenSelector(tokenDigest);
    if (auto known = m_tokens.find(selector, tokenDigest)) return known;
    auto db = lease();
    Stmt s = db->prepare("SELECT digest, account_id FROM tokens WHERE selector = ?");
    s.binds(selector);
    std::optional<int64_t> found;
    while (s.step()) {
        if (sameDigest(s.text(0), tokenDigest)) found = s.int64(1);
    }
    if (found) m_tokens.remember(selector, tokenDigest, *found);
    return found;
}

std::optional<Account> SqliteStore::account(int64_t id) {
    auto db = lease();
    return findAccount(*db, id);
}

std::vector<Account> SqliteStore::accounts(const std::vector<int64_t>& ids) {
    auto db = lease();
    ReadTransaction tx(*db);
    std::vector<Account> out;
    for (int64_t id : ids) {
        if (auto a = findAccount(*db, id)) out.push_back(*a);
    }
    return out;
}

std::vector<Account> SqliteStore::friendsOf(int64_t id, size_t limitEach) {
    auto db = lease();
    ReadTransaction tx(*db);
    std::vector<Account> out;
    for (int64_t playing : {1, 0}) {
        static const std::string sql = std::string("SELECT ") + kAccountColumns +
                                       " FROM accounts WHERE playing = ? AND id <> ? ORDER BY id LIMIT ?";
        Stmt s = db->prepare(sql);
        s.binds(playing, id, static_cast<int64_t>(limitEach));
        while (s.step()) out.push_back(readAccount(s));
    }
    return out;
}

int64_t SqliteStore::newUser(int64_t id, const std::optional<std::string>& fullName,
                             const std::optional<std::string>& locale, const std::optional<std::string>& gender,
                             int64_t /*now*/) {
    return write([&](Db& db) {
        if (fullName) {
            bool renamed = false;
            {
                Stmt s = db.prepare("SELECT name FROM accounts WHERE id = ?");
                s.binds(id);
                renamed = s.step() && s.view(0) != *fullName;
            }
            if (renamed)
                db.prepare("UPDATE store_versions SET version = version + 1 WHERE what = 'account_names'").run();
        }
        db.prepare(
              "UPDATE accounts SET name = COALESCE(?, name), locale = COALESCE(?, locale), gender = COALESCE(?, "
              "gender),"
              " playing = 1 WHERE id = ?")
            .binds(fullName, locale, gender, id)
            .run();
        int64_t count = 0;
        {
            Stmt s = db.prepare("SELECT COUNT(*) FROM accounts WHERE playing = 1 AND id <> ?");
            s.binds(id);
            if (s.step()) count = s.int64(0);
        }
        return count;
    });
}

void SqliteStore::saveFacts(int64_t id, const std::string& templateId, const std::vector<FactInput>& facts, int64_t now,
                            const SandboxTiming& timing) {
    write([&](Db& db) {
        writeFacts(db, id, templateId, facts, now);
        // Whoever saves quizzes plays the game.
        db.prepare("UPDATE accounts SET playing = 1 WHERE id = ?").binds(id).run();
        std::vector<int64_t> players;
        {
            Stmt s = db.prepare("SELECT id FROM accounts WHERE plays_new_quizzes = 1 AND playing = 1 AND id <> ?");
            s.binds(id);
            while (s.step()) players.push_back(s.int64(0));
        }
        for (int64_t p : players) scheduleAct(db, now + timing.playDelay, "play", p, id, std::nullopt);
    });
}

FriendsFacts SqliteStore::friendsFacts(int64_t id, const ListLimits& limits) {
    auto db = lease();
    ReadTransaction tx(*db);
    FriendsFacts out;
    std::vector<int64_t> ids;
    {
        Stmt s = db->prepare(
            "SELECT id FROM accounts WHERE playing = 1 AND facts_at IS NOT NULL AND id <> ?"
            " ORDER BY facts_at DESC, id DESC LIMIT ?");
        s.binds(id, static_cast<int64_t>(limits.quizFriends));
        while (s.step()) ids.push_back(s.int64(0));
    }
    auto names = namesOf(m_names, *db, namesVersion(*db), ids);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (names[i]) out.friends.push_back({ids[i], std::move(*names[i])});
    }
    for (const auto& f : out.friends) {
        Stmt s = db->prepare("SELECT fact, truth FROM facts WHERE account_id = ? ORDER BY template_id, position");
        s.binds(f.id);
        while (s.step()) out.facts.push_back({f.id, s.text(0), s.int64(1) != 0});
    }
    return out;
}

void SqliteStore::reportResult(int64_t player, const std::string& playee, bool correct) {
    write([&](Db& db) { addResult(db, player, playee, correct ? 1 : 0, correct ? 0 : 1); });
}

std::vector<Board> SqliteStore::leaderboards(int64_t id, const ListLimits& limits) {
    auto db = lease();
    ReadTransaction tx(*db);
    std::vector<Board> out;
    const int64_t version = namesVersion(*db);
    auto me = namesOf(m_names, *db, version, {id});
    if (!me[0]) return out;
    out.push_back(
        {std::to_string(id), *me[0], boardEntries(m_names, *db, version, std::to_string(id), limits.boardEntries)});

    // Friends' boards: first those whose quizzes the player has played most, then the
    // friends who saved facts most recently.
    std::vector<int64_t> chosen;
    std::unordered_set<int64_t> seen;
    {
        std::vector<int64_t> played;
        {
            // In the order of results_played: no sort.
            Stmt s = db->prepare(
                "SELECT playee FROM results WHERE player_id = ? AND playee <> 'CELEBS'"
                " ORDER BY num_correct + num_incorrect DESC, playee LIMIT ?");
            s.binds(id, static_cast<int64_t>(limits.friendBoards * 2));
            while (s.step()) {
                int64_t playee = std::strtoll(s.text(0).c_str(), nullptr, 10);
                if (playee > 0 && playee != id) played.push_back(playee);
            }
        }
        for (int64_t playee : played) {
            if (chosen.size() >= limits.friendBoards) break;
            Stmt s = db->prepare("SELECT id FROM accounts WHERE id = ? AND facts_at IS NOT NULL");
            s.binds(playee);
            if (s.step() && seen.insert(playee).second) chosen.push_back(playee);
        }
    }
    if (chosen.size() < limits.friendBoards) {
        Stmt s = db->prepare(
            "SELECT id FROM accounts WHERE playing = 1 AND facts_at IS NOT NULL AND id <> ?"
            " ORDER BY facts_at DESC, id DESC LIMIT ?");
        s.binds(id, static_cast<int64_t>(limits.friendBoards * 2));
        while (s.step() && chosen.size() < limits.friendBoards) {
            if (seen.insert(s.int64(0)).second) chosen.push_back(s.int64(0));
        }
    }
    auto friendNames = namesOf(m_names, *db, version, chosen);
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (!friendNames[i]) continue;
        const std::string playee = std::to_string(chosen[i]);
        out.push_back({playee, *friendNames[i], boardEntries(m_names, *db, version, playee, limits.boardEntries)});
    }
    out.push_back({"CELEBS", "Celebrities", boardEntries(m_names, *db, version, "CELEBS", limits.boardEntries)});
    return out;
}

void SqliteStore::storeLtv(const std::string& device, std::optional<int64_t> account, const LtvValues& v, int64_t now) {
    {
        // Check-ins carry the same values again and again; an unchanged record is not written.
        auto db = lease();
        Stmt s = db->prepare(
            "SELECT 1 FROM ltv WHERE device = ? AND num_sessions = ? AND num_purchases = ? AND purchase_amount = ?"
            " AND num_ads_viewed = ? AND num_ads_clicked = ? AND games_played = ?"
            " AND (? = 0 OR account_id = ?)");
        s.binds(device, v.numSessions, v.numPurchases, v.purchaseAmount, v.numAdsViewed, v.numAdsClicked, v.gamesPlayed,
                static_cast<int64_t>(account.has_value()), account.value_or(0));
        if (s.step()) return;
    }
    write([&](Db& db) {
        Stmt s = db.prepare(
            "INSERT INTO ltv (device, account_id, num_sessions, num_purchases, purchase_amount, num_ads_viewed,"
            " num_ads_clicked, games_played, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (device) DO UPDATE SET account_id = COALESCE(excluded.account_id, ltv.account_id),"
            " num_sessions = excluded.num_sessions, num_purchases = excluded.num_purchases,"
            " purchase_amount = excluded.purchase_amount, num_ads_viewed = excluded.num_ads_viewed,"
            " num_ads_clicked = excluded.num_ads_clicked, games_played = excluded.games_played,"
            " updated_at = excluded.updated_at");
        s.bind(1, device);
        if (account)
            s.bind(2, *account);
        else
            s.bindNull(2);
        s.bind(3, v.numSessions).bind(4, v.numPurchases).bind(5, v.purchaseAmount).bind(6, v.numAdsViewed);
        s.bind(7, v.numAdsClicked).bind(8, v.gamesPlayed).bind(9, now);
        s.run();
    });
}

std::vector<int64_t> SqliteStore::createAppRequests(int64_t sender, const std::vector<int64_t>& recipients,
                                                    const AppRequestInput& request, int64_t now,
                                                    const SandboxTiming& timing) {
    return write([&](Db& db) {
        std::vector<int64_t> ids;
        for (int64_t recipient : recipients) {
            auto to = findAccount(db, recipient);
            if (!to) throw DbError("unknown recipient");
            int64_t requestId = insertRequest(db, sender, recipient, request, now, m_appRequestsPerDay);
            ids.push_back(requestId);
            if (!to->sandbox) continue;
            // A sandbox friend who does not play yet takes any request as an invitation; one who
            // plays answers an ask for a life with a gift. Gifts to them are simply kept.
            if (!to->playing) {
                scheduleAct(db, now + timing.inviteDelay, "start", recipient, sender, requestId);
            } else if (requestKind(request.data) == "ask" && request.data.find("life") != std::string::npos) {
                scheduleAct(db, now + timing.lifeGiftDelay, "gift", recipient, sender, requestId);
            }
        }
        return ids;
    });
}

std::vector<AppRequestRow> SqliteStore::appRequests(int64_t recipient, int64_t now, const ListLimits& limits) {
    auto db = lease();
    ReadTransaction tx(*db);
    std::vector<AppRequestRow> rows;
    std::vector<int64_t> senders;
    {
        Stmt s = db->prepare(
            "SELECT id, data, message, created_at, sender_id FROM app_requests"
            " WHERE recipient_id = ? AND due_day <= ? AND deleted_at IS NULL AND data <> ''"
            " ORDER BY id LIMIT ?");
        s.binds(recipient, now / kSecondsPerDay, static_cast<int64_t>(limits.appRequests));
        while (s.step()) {
            AppRequestRow row;
            row.id = s.int64(0);
            row.data = s.text(1);
            row.message = s.text(2);
            row.createdAt = s.int64(3);
            row.from.id = s.int64(4);
            senders.push_back(row.from.id);
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty()) return rows;
    // Every sender is an account (a foreign key).
    auto names = namesOf(m_names, *db, namesVersion(*db), senders);
    std::vector<AppRequestRow> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!names[i]) continue;
        rows[i].from.name = std::move(*names[i]);
        out.push_back(std::move(rows[i]));
    }
    return out;
}

DeleteOutcome SqliteStore::deleteAppRequest(int64_t requestId, int64_t by, int64_t now) {
    return write([&](Db& db) {
        int64_t recipient = 0;
        {
            Stmt s = db.prepare("SELECT recipient_id FROM app_requests WHERE id = ? AND deleted_at IS NULL");
            s.binds(requestId);
            if (!s.step()) return DeleteOutcome::notFound;
            recipient = s.int64(0);
        }
        if (recipient != by) return DeleteOutcome::notRecipient;
        db.prepare("UPDATE app_requests SET deleted_at = ? WHERE id = ?").binds(now, requestId).run();
        return DeleteOutcome::deleted;
    });
}

int64_t SqliteStore::createPost(int64_t account, const PostInput& p, int64_t now) {
    return write([&](Db& db) {
        Stmt s = db.prepare(
            "INSERT INTO posts (account_id, kind, message, link, picture, name, caption, description, photo, "
            "created_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        s.binds(account, p.kind, p.message, p.link, p.picture, p.name, p.caption, p.description);
        if (p.photo.empty())
            s.bindNull(9);
        else
            s.bindBlob(9, p.photo);
        s.bind(10, now);
        if (!s.step()) db.fail("insert post");
        int64_t id = s.int64(0);
        s.run();
        return id;
    });
}

int SqliteStore::runDueActs(int64_t now) {
    return write([&](Db& db) {
        struct Act {
            int64_t id, actor, target;
            std::string kind;
            std::optional<int64_t> ref;
        };
        std::vector<Act> acts;
        {
            Stmt s = db.prepare(
                "SELECT id, kind, actor_id, target_id, ref_id FROM acts WHERE done = 0 AND due_at <= ?"
                " ORDER BY due_at, id LIMIT 200");
            s.binds(now);
            while (s.step()) {
                Act a{s.int64(0), s.int64(2), s.int64(3), s.text(1), std::nullopt};
                if (!s.isNull(4)) a.ref = s.int64(4);
                acts.push_back(std::move(a));
            }
        }
        for (const auto& a : acts) {
            if (a.kind == "gift") {
                insertRequest(db, a.actor, a.target, {"Here is a free life! Enjoy!", "Send a free life!", "send.life"},
                              now, m_appRequestsPerDay);
                if (a.ref)
                    db.prepare("UPDATE app_requests SET deleted_at = ? WHERE id = ? AND deleted_at IS NULL")
                        .binds(now, *a.ref)
                        .run();
            } else if (a.kind == "start") {
                db.prepare("UPDATE accounts SET playing = 1 WHERE id = ?").binds(a.actor).run();
                if (a.ref)
                    db.prepare("UPDATE app_requests SET deleted_at = ? WHERE id = ? AND deleted_at IS NULL")
                        .binds(now, *a.ref)
                        .run();
            } else if (a.kind == "play") {
                // Plays every statement of the player's quizzes once, two of three right.
                int64_t n = 0;
                {
                    Stmt s = db.prepare("SELECT COUNT(*) FROM facts WHERE account_id = ? AND truth = 0");
                    s.binds(a.target);
                    if (s.step()) n = s.int64(0);
                }
                if (n > 0) {
                    int64_t correct = (2 * n + 2) / 3;
                    addResult(db, a.actor, std::to_string(a.target), correct, n - correct);
                }
            }
            db.prepare("UPDATE acts SET done = 1 WHERE id = ?").binds(a.id).run();
        }
        return static_cast<int>(acts.size());
    });
}

std::optional<int64_t> SqliteStore::nextActDue() {
    auto db = lease();
    Stmt s = db->prepare("SELECT MIN(due_at) FROM acts WHERE done = 0");
    if (s.step() && !s.isNull(0)) return s.int64(0);
    return std::nullopt;
}

bool SqliteStore::seedSandboxFriends(const std::vector<SandboxFriend>& friends, int64_t now) {
    return write([&](Db& db) {
        {
            Stmt s = db.prepare("SELECT COUNT(*) FROM accounts WHERE sandbox = 1");
            if (s.step() && s.int64(0) > 0) return false;
        }
        int64_t next = kFirstAccountId;
        {
            Stmt s = db.prepare("SELECT MAX(id) FROM accounts");
            if (s.step() && !s.isNull(0)) next = std::max(next, s.int64(0) + 1);
        }
        for (const auto& f : friends) {
            int64_t id = next++;
            db.prepare(
                  "INSERT INTO accounts (id, login_name, name, first_name, last_name, locale, gender, playing, sandbox,"
                  " plays_new_quizzes, created_at) VALUES (?, NULL, ?, ?, ?, ?, ?, ?, 1, ?, ?)")
                .binds(id, f.account.name, f.account.firstName, f.account.lastName, f.account.locale, f.account.gender,
                       f.account.playing ? 1 : 0, f.playsNewQuizzes ? 1 : 0, now)
                .run();
            for (const auto& [templateId, facts] : f.factsByTemplate) writeFacts(db, id, templateId, facts, now);
            if (f.celebCorrect + f.celebIncorrect > 0) addResult(db, id, "CELEBS", f.celebCorrect, f.celebIncorrect);
        }
        return true;
    });
}

std::string SqliteStore::integrityCheck() {
    auto db = lease();
    Stmt s = db->prepare("PRAGMA integrity_check");
    return s.step() ? s.text(0) : "no answer";
}

}  // namespace backend
