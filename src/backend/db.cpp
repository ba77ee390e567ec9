/*
 * Wraps one SQLite connection, its prepared statements and its transactions, turning SQLite error
 * codes into DbError exceptions. Db::prepare lends out a Stmt over a cached sqlite3_stmt; the
 * caller binds, steps and reads columns, and the Stmt's destructor makes the statement ready for
 * its next user. Live Stmts with the same SQL share one underlying statement, so finish with one
 * before preparing that text again. The transaction guards run their control statements through
 * the same cache and end the transaction on scope exit.
 */
#include "backend/db.h"

#include <sqlite3.h>

#include <mutex>

namespace backend {

Stmt::Stmt(Db& db, sqlite3_stmt* stmt) : m_db(&db), m_stmt(stmt) {}

// Clearing the source pointer leaves one owner, so the moved-from object's destructor does not
// reset a statement still in use.
Stmt::Stmt(Stmt&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

Stmt::~Stmt() {
    // Reset, not finalize: the handle belongs to Db's cache. Clearing the bindings keeps old
    // values from reaching the next user, as a reset alone leaves them in place.
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Stmt& Stmt::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) m_db->fail("bind");
    return *this;
}

Stmt& Stmt::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before
    // step().
    if (sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

Stmt& Stmt::bindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db->fail("bind");
    return *this;
}

Stmt& Stmt::bindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) m_db->fail("bind");
    return *this;
}

bool Stmt::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_db->fail("step");
}

void Stmt::run() {
    while (step()) {
    }
}

int64_t Stmt::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

// SQL NULL and a zero-length value both come back as an empty string; use isNull() to tell them
// apart.
std::string Stmt::text(int column) const {
    const void* p = sqlite3_column_blob(m_stmt, column);
    int n = sqlite3_column_bytes(m_stmt, column);
    if (!p || n <= 0) return {};
    return std::string(static_cast<const char*>(p), static_cast<size_t>(n));
}

// Points into SQLite's own memory: the view dies at the next step() or when the Stmt is destroyed.
// Use text() for a value that must outlive the row.
std::string_view Stmt::view(int column) const {
    const void* p = sqlite3_column_blob(m_stmt, column);
    int n = sqlite3_column_bytes(m_stmt, column);
    if (!p || n <= 0) return {};
    return std::string_view(static_cast<const char*>(p), static_cast<size_t>(n));
}

int Stmt::columns() const { return sqlite3_column_count(m_stmt); }

bool Stmt::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

Db::Db(const std::string& path, int busyTimeoutMs) {
    // SQLite counts its memory under one process-wide mutex on every allocation unless told
    // not to; with several connections at work that mutex is where they all queue. Only
    // possible before SQLite's first use in the process (else it is refused, and harmless).
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    int rc =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // here, since a throwing constructor never reaches ~Db.
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
}

Db::~Db() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

Stmt Db::prepare(std::string_view sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return Stmt(*this, it->second);
    std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        fail("prepare " + key);
    m_cache.emplace(std::move(key), stmt);
    return Stmt(*this, stmt);
}

void Db::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        throw DbError(msg + " (in " + sql.substr(0, 60) + ")");
    }
}

int64_t Db::userVersion() {
    Stmt s = prepare("PRAGMA user_version");
    return s.step() ? s.int64(0) : 0;
}

void Db::setUserVersion(int64_t version) { exec("PRAGMA user_version=" + std::to_string(version)); }

int64_t Db::changes() const { return sqlite3_changes64(m_db); }

bool Db::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

void Db::fail(const std::string& what) const { throw DbError(what + ": " + sqlite3_errmsg(m_db)); }

void Db::takeCheckpoints(std::function<void(int pages)> afterCommit) {
    m_afterCommit = std::move(afterCommit);
    exec("PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3*, const char*, int pages) {
            auto* db = static_cast<Db*>(self);
            if (db->m_afterCommit) db->m_afterCommit(pages);
            return SQLITE_OK;
        },
        this);
}

// PASSIVE copies what it can without waiting for readers or writers; frames left over stay in the
// WAL for a later call.
void Db::checkpoint() { sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }

// Transaction control goes through cached statements too, so it is not parsed every time.
WriteTransaction::WriteTransaction(Db& db) : m_db(db) { m_db.prepare("BEGIN IMMEDIATE").run(); }

WriteTransaction::~WriteTransaction() {
    if (!m_done) {
        try {
            m_db.prepare("ROLLBACK").run();
        } catch (const DbError&) {
        }
    }
}

void WriteTransaction::commit() {
    m_db.prepare("COMMIT").run();
    // Reached only if COMMIT succeeded; if it throws, the destructor still attempts a rollback.
    m_done = true;
}

ReadTransaction::ReadTransaction(Db& db) : m_db(db) {
    // Inside an open transaction this guard joins it, and leaves ending it to the outer owner.
    if (m_db.inTransaction()) return;
    m_db.prepare("BEGIN").run();
    m_began = true;
}

ReadTransaction::~ReadTransaction() {
    if (!m_began) return;
    try {
        m_db.prepare("COMMIT").run();
    } catch (const DbError&) {
    }
}

}  // namespace backend
