#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class SettingsStorage;
class SettingsFile;

// The key-value settings store (bools and strings) kept in the data folder.
// set* changes memory; flush() makes every change durable before it returns.
// Game thread only.
//
// On disk: a snapshot of every key plus a journal of flushes (README.md, "Settings file format"). The
// journal is created at its full size, zero-filled; a flush writes one checksummed record into that free
// space after the last one and syncs once. When the journal is full, the flush rewrites the snapshot
// instead and starts a new journal. A crash at any point of either leaves the state before the flush or
// the state after it.
class Settings {
public:
    static Settings& shared();

    // A store on the real file system.
    Settings();
    // A store on the given storage (tests inject crashes through it).
    explicit Settings(std::unique_ptr<SettingsStorage> storage);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens (or creates) the store in `folder`; replays what a crash may have left. Returns false
    // and keeps an in-memory store when the folder cannot be used; when a settings file is there but
    // cannot be read, that store holds what could be read and nothing on disk is touched.
    bool open(const std::string& folder);
    void close();
    // The storage the next open() uses (a host whose files need more than the file system's sync, such
    // as the browser's). Ignored while the store is open.
    void setStorage(std::unique_ptr<SettingsStorage> storage);

    bool getBool(const std::string& key, bool fallback = false) const;
    void setBool(const std::string& key, bool value);
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setString(const std::string& key, const std::string& value);
    bool contains(const std::string& key) const;

    // Durable when it returns true. On false the changes stay pending for the next flush.
    bool flush();

    // Changes that must land together or not at all (a grant and the mark that it is booked): while a
    // batch is open, flush() writes nothing and returns true when the store is open; ending the
    // outermost batch flushes once, so that everything changed in it is one record, and returns
    // whether that flush is durable. Batches nest.
    void beginBatch() { ++m_batchDepth; }
    bool endBatch();

    // The journal's size: a flush whose record does not fit compacts into a new snapshot instead.
    // 0 (the default) means kDefaultJournalLimit or four times the snapshot, whichever is larger. A new
    // limit shapes the journals made from then on.
    void setJournalLimit(size_t bytes) { m_journalLimit = bytes; }
    static constexpr size_t kDefaultJournalLimit = 64 * 1024;

private:
    bool compact();
    size_t journalLimit(size_t snapshotSize) const;
    bool writeToJournal();
    void loadFiles();
    std::string path(const char* name) const;

    std::unique_ptr<SettingsStorage> m_storage;
    std::string m_folder;
    bool m_open = false;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_dirty;

    std::unique_ptr<SettingsFile> m_journal;
    // Where the journal's next record goes (the end of its intact records).
    size_t m_journalSize = 0;
    // The journal file's size: its records and the zeroed free space after them.
    size_t m_journalCapacity = 0;
    size_t m_snapshotSize = 0;
    size_t m_journalLimit = 0;
    // Generation of the current snapshot; the live journal carries the same number.
    uint64_t m_generation = 0;
    // Set after any failed write: the files on disk may not match what the journal handle assumes,
    // so the next flush rewrites both instead of appending.
    bool m_needsCompaction = false;
    // Set by loadFiles when a settings file exists but reading it failed.
    bool m_unreadable = false;
    int m_batchDepth = 0;
};

}  // namespace engine
