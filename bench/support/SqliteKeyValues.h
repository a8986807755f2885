#pragma once

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace bench {

// Key-value rows of one SQLite table in WAL mode with synchronous=FULL, the yardstick our durable
// stores are measured against: each update is one UPDATE in its own (durable) transaction.
class SqliteKeyValues {
public:
    using Rows = std::vector<std::pair<std::string, std::string>>;

    // Creates `file` in `folder` holding `rows`; usable() tells whether all of it worked, WAL included.
    SqliteKeyValues(const std::string& folder, const char* file, const Rows& rows);
    ~SqliteKeyValues();
    SqliteKeyValues(const SqliteKeyValues&) = delete;
    SqliteKeyValues& operator=(const SqliteKeyValues&) = delete;

    bool usable() const { return m_ok; }
    // One durable single-row update of an existing key; false when SQLite refused it.
    bool update(const std::string& key, const std::string& value);
    // Updates of existing keys in one durable transaction.
    bool updateInOneTransaction(const Rows& rows);
    // Pages the WAL may hold before SQLite checkpoints it on a commit (0: never; SQLite's default 1000).
    bool setAutoCheckpoint(int pages);
    // Copies the WAL into the database now; the next commit writes the WAL from its beginning again, over
    // space the file already has.
    bool checkpoint();

private:
    bool exec(const char* sql);
    bool journalModeIsWal();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_update = nullptr;
    bool m_ok = false;
};

}  // namespace bench
