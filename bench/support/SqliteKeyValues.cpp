/*
 * Builds a key-value table in a SQLite file and runs updates on it through one prepared statement.
 * The constructor records in m_ok whether every step worked, and the update methods need the
 * m_update statement it prepares last.
 */
#include "SqliteKeyValues.h"

namespace bench {

SqliteKeyValues::SqliteKeyValues(const std::string& folder, const char* file, const Rows& rows) {
    if (sqlite3_open((folder + "/" + file).c_str(), &m_db) != SQLITE_OK)
        return;
    m_ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
           exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)") && journalModeIsWal();
    sqlite3_stmt* insert = nullptr;
    m_ok = m_ok && sqlite3_prepare_v2(m_db, "INSERT INTO kv VALUES(?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (const auto& [key, value] : rows) {
        if (!m_ok)
            break;
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        m_ok = sqlite3_step(insert) == SQLITE_DONE;
        // A stepped statement must be reset before the next row can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    m_ok = m_ok && sqlite3_prepare_v2(m_db, "UPDATE kv SET value = ? WHERE key = ?", -1, &m_update,
                                      nullptr) == SQLITE_OK;
}

SqliteKeyValues::~SqliteKeyValues() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(m_update);
    sqlite3_close(m_db);
}

bool SqliteKeyValues::update(const std::string& key, const std::string& value) {
    // SQLITE_STATIC makes no copy, so both strings must stay alive until the step is done.
    sqlite3_bind_text(m_update, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_update, 2, key.c_str(), -1, SQLITE_STATIC);
    // An UPDATE that matches no row also ends in SQLITE_DONE; the change count exposes a missing
    // key.
    const bool done = sqlite3_step(m_update) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
    sqlite3_reset(m_update);
    return done;
}

bool SqliteKeyValues::updateInOneTransaction(const Rows& rows) {
    // IMMEDIATE takes the write lock at once instead of at the first update.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    for (const auto& [key, value] : rows) {
        if (!update(key, value)) {
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

bool SqliteKeyValues::setAutoCheckpoint(int pages) {
    return sqlite3_wal_autocheckpoint(m_db, pages) == SQLITE_OK;
}

bool SqliteKeyValues::checkpoint() {
    return sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteKeyValues::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteKeyValues::journalModeIsWal() {
    sqlite3_stmt* query = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        wal = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))) == "wal";
    }
    sqlite3_finalize(query);
    return wal;
}

}  // namespace bench
