#pragma once
// A thin RAII layer over SQLite's C API: a connection with its prepared statements cached by
// their SQL text, statements with typed binds and columns, and write / read transactions.
// Every statement is prepared; values only ever reach SQL as bound parameters.
//
// A Db belongs to one thread at a time (the store hands connections out from a pool).
// Failures throw DbError; the store turns them into a failed command.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db;

// One execution of a cached prepared statement: bind, step, read columns; reset when done.
class Stmt {
public:
    Stmt(Db& db, sqlite3_stmt* stmt);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& other) noexcept;

    Stmt& bind(int index, int64_t value);
    Stmt& bind(int index, std::string_view text);
    Stmt& bindBlob(int index, std::string_view bytes);
    Stmt& bindNull(int index);
    // Binds the values in order from index 1.
    template <typename... T>
    Stmt& binds(const T&... values) {
        int i = 1;
        (bindOne(i++, values), ...);
        return *this;
    }

    // True while a row is there.
    bool step();
    // Steps to the end (for statements without rows).
    void run();

    int64_t int64(int column) const;
    std::string text(int column) const;
    // The column's bytes in place, valid until the next step or the end of the statement.
    std::string_view view(int column) const;
    bool isNull(int column) const;
    int columns() const;

private:
    void bindOne(int i, int64_t v) { bind(i, v); }
    void bindOne(int i, int v) { bind(i, static_cast<int64_t>(v)); }
    void bindOne(int i, const std::string& v) { bind(i, std::string_view(v)); }
    void bindOne(int i, std::string_view v) { bind(i, v); }
    void bindOne(int i, const char* v) { bind(i, std::string_view(v)); }
    void bindOne(int i, const std::optional<std::string>& v) {
        if (v)
            bind(i, std::string_view(*v));
        else
            bindNull(i);
    }
    Db* m_db;
    sqlite3_stmt* m_stmt;
};

class Db {
public:
    // Opens (creating) the file with WAL, synchronous=NORMAL, foreign keys and a busy timeout.
    explicit Db(const std::string& path, int busyTimeoutMs = 5000);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // A statement from the cache (prepared on first use).
    Stmt prepare(std::string_view sql);
    // Runs SQL without parameters (schema, pragmas, transaction control).
    void exec(const std::string& sql);
    int64_t userVersion();
    void setUserVersion(int64_t version);
    int64_t changes() const;
    // Inside a transaction (BEGIN was run and not yet ended).
    bool inTransaction() const;

    // Checkpoints move to whoever calls checkpoint(): commits no longer run them (and their
    // disk flushes) on the writer's way; after each commit `pages` is the log's length.
    void takeCheckpoints(std::function<void(int pages)> afterCommit);
    // A checkpoint that waits for nobody: what readers still use stays in the log.
    void checkpoint();

    [[noreturn]] void fail(const std::string& what) const;
    sqlite3* handle() const { return m_db; }

private:
    // Looked up by the SQL text in place, so a cached statement costs no copy of its text.
    struct SqlHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>> m_cache;
    std::function<void(int)> m_afterCommit;
};

// BEGIN IMMEDIATE ... COMMIT: the write lock is taken at the start, so a writer waits (busy
// timeout) instead of failing half way. Rolled back unless commit() was called.
class WriteTransaction {
public:
    explicit WriteTransaction(Db& db);
    ~WriteTransaction();
    void commit();

private:
    Db& m_db;
    bool m_done = false;
};

// BEGIN ... COMMIT around several reads, so they see one snapshot; nothing when the
// connection is already inside a transaction (whose snapshot they then share).
class ReadTransaction {
public:
    explicit ReadTransaction(Db& db);
    ~ReadTransaction();

private:
    Db& m_db;
    bool m_began = false;
};

}  // namespace backend
