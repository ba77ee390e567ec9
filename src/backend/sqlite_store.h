#pragma once
// The store in one SQLite file: WAL, synchronous=NORMAL, a busy timeout, BEGIN IMMEDIATE for
// every write, prepared statements only, each operation all or nothing, and the schema
// versioned with PRAGMA user_version. Connections come from a pool, one per thread at a time,
// so the front's threads read side by side while one writes.
//
// The statements keep to SQL that PostgreSQL also runs (INSERT ... RETURNING, ON CONFLICT
// ... DO UPDATE, COALESCE); only the schema's types and the pragmas are SQLite's own.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/account_names.h"
#include "backend/known_tokens.h"
#include "backend/store.h"

namespace backend {

class Db;

class SqliteStore : public Store {
public:
    // Opens or creates the database file and brings its schema up to date.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    std::unique_ptr<ReadScope> readScope() override;

    Account login(const std::string& name, const std::string& tokenDigest, int64_t now) override;
    std::optional<int64_t> accountForToken(const std::string& tokenDigest) override;
    std::optional<Account> account(int64_t id) override;
    std::vector<Account> accounts(const std::vector<int64_t>& ids) override;
    std::vector<Account> friendsOf(int64_t id, size_t limitEach) override;
    int64_t newUser(int64_t id, const std::optional<std::string>& fullName, const std::optional<std::string>& locale,
                    const std::optional<std::string>& gender, int64_t now) override;
    void saveFacts(int64_t id, const std::string& templateId, const std::vector<FactInput>& facts, int64_t now,
                   const SandboxTiming& timing) override;
    FriendsFacts friendsFacts(int64_t id, const ListLimits& limits) override;
    void reportResult(int64_t player, const std::string& playee, bool correct) override;
    std::vector<Board> leaderboards(int64_t id, const ListLimits& limits) override;
    void storeLtv(const std::string& device, std::optional<int64_t> account, const LtvValues& values,
                  int64_t now) override;
    std::vector<int64_t> createAppRequests(int64_t sender, const std::vector<int64_t>& recipients,
                                           const AppRequestInput& request, int64_t now,
                                           const SandboxTiming& timing) override;
    std::vector<AppRequestRow> appRequests(int64_t recipient, int64_t now, const ListLimits& limits) override;
    void setAppRequestsPerDay(int64_t perDay) override { m_appRequestsPerDay = perDay < 1 ? 1 : perDay; }
    DeleteOutcome deleteAppRequest(int64_t requestId, int64_t by, int64_t now) override;
    int64_t createPost(int64_t account, const PostInput& post, int64_t now) override;
    int runDueActs(int64_t now) override;
    std::optional<int64_t> nextActDue() override;
    bool seedSandboxFriends(const std::vector<SandboxFriend>& friends, int64_t now) override;
    std::string integrityCheck() override;

    static constexpr int64_t kSchemaVersion = 6;

    // For tests: how many account names are kept in memory.
    size_t cachedNames() const { return m_names.size(); }

private:
    // A pooled connection, returned to the pool when the lease ends; or, inside a read scope,
    // the scope's connection, lent (the scope returns it).
    class Lease {
    public:
        Lease(SqliteStore& store, std::unique_ptr<Db> db);
        Lease(SqliteStore& store, Db& lent);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Db& operator*() { return *m_db; }
        Db* operator->() { return m_db; }

    private:
        SqliteStore& m_store;
        std::unique_ptr<Db> m_owned;
        Db* m_db;
    };
    Lease lease();
    std::unique_ptr<Db> open();
    std::unique_ptr<Db> fromPool();
    void toPool(std::unique_ptr<Db> db);

    // The read scopes open on the calling thread (innermost first, at most one per store),
    // and the one of this store.
    class Scope;
    static Scope*& openScopes();
    Scope* currentScope();
    // A write of this thread ends the read transaction of its scope first.
    void endScopeTransaction();

    // Every write of this process goes through here: the writes that arrive while one group
    // commits are committed together as the next group, one transaction (BEGIN IMMEDIATE) with
    // each write in a savepoint of its own, so a write that fails leaves the others of its
    // group as they were and is reported as failed alone. A write returns once its group is
    // committed. Fewer commits mean fewer times every reader's page cache is thrown away
    // (SQLite empties a connection's cache whenever another one has committed) and no queue
    // of writers holding the threads that serve requests.
    template <typename F>
    auto write(F&& body) {
        endScopeTransaction();
        using Result = decltype(body(std::declval<Db&>()));
        if constexpr (std::is_void_v<Result>) {
            commitInGroup([&](Db& db) { body(db); });
        } else {
            std::optional<Result> result;
            commitInGroup([&](Db& db) { result.emplace(body(db)); });
            return std::move(*result);
        }
    }
    void commitInGroup(const std::function<void(Db&)>& body);
    struct PendingWrite;
    void commitGroup(const std::vector<PendingWrite*>& group);
    void migrate(Db& db);
    void checkpointer();
    void stopCheckpointer();

    int64_t m_appRequestsPerDay = 1;

    std::string m_path;
    std::mutex m_poolMutex;
    // The writes waiting for the next group, and whether a group is being committed. Writers
    // of this process queue here rather than in SQLite's busy handler, whose sleeps would
    // stretch the latency of every write under load; other processes sharing the file still
    // meet the busy timeout.
    std::mutex m_groupMutex;
    std::condition_variable m_groupDone;
    std::vector<PendingWrite*> m_pending;
    bool m_committing = false;
    // The connection groups are committed on (by whichever writer commits one), so its cache
    // is not emptied by its own commits.
    std::unique_ptr<Db> m_writer;
    // The log is checkpointed on a thread of its own once it has grown, so that no command
    // waits for a checkpoint's disk flushes.
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_checkpointDue = false;
    bool m_stopping = false;
    std::thread m_checkpointThread;
    std::vector<std::unique_ptr<Db>> m_pool;
    AccountNames m_names;
    KnownTokens m_tokens;
};

}  // namespace backend
