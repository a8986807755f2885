#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class SettingsStorage;
class SettingsWriter;

// The key-value settings store (bools and strings) kept in the data folder.
// set* changes memory; flush() writes every change to the journal file before it returns, so a killed
// process loses nothing flushed; it is durable (synced) within kSyncDelay after that, or at once when a
// barrier (waitDurable) asks. Game thread only, apart from the durable listener.
//
// On disk: a snapshot of every key plus a journal of flushes (README.md, "Settings file format"). The
// journal is created at its full size, zero-filled; a flush writes one checksummed record into that free
// space after the last one. A flusher thread syncs the records written since its last sync in one go,
// and rewrites the snapshot and starts a new journal once the journal is half full, while the game goes
// on writing into the old one. A crash (a kill or a power cut) at any point leaves the state of some
// flush, never a mix, and never one older than the last durable flush.
class Settings {
public:
    enum class SyncMode {
        // Flushes are synced by the store's flusher thread; compactions run there too.
        Background,
        // Every flush is synced (and every compaction done) before it returns, on the calling thread.
        Inline,
    };

    // How long a flushed record may wait for the sync that makes it durable (the flusher groups every
    // record written in that time into one sync). With the sync's own time that is at most 1 s.
    static constexpr std::chrono::milliseconds kSyncDelay{500};
    // How long going to the background or closing waits for the last flushes to become durable.
    static constexpr std::chrono::milliseconds kBarrierBound{3000};

    static Settings& shared();

    // A store on the real file system, synced in the background.
    Settings();
    // A store on the given storage. Inline by default, so a test's storage sees every call in order on
    // one thread; a storage that may be called from the flusher thread can ask for Background.
    explicit Settings(std::unique_ptr<SettingsStorage> storage, SyncMode mode = SyncMode::Inline);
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

    // Written to the journal file when it returns true (a killed process keeps it; durable within
    // kSyncDelay, or at the next barrier). On false the changes stay pending for the next flush.
    bool flush();

    // A barrier: flushes what is pending, then waits until every flush made so far is durable, at most
    // `bound`. False (one log line) when the bound is hit or the disk refused a write.
    bool waitDurable(std::chrono::milliseconds bound = kBarrierBound);

    // Takes effect at the next open().
    void setSyncMode(SyncMode mode) { m_mode = mode; }
    // The storage the next open() uses (a test's model of a disk); nullptr: the real file system.
    void useStorage(std::unique_ptr<SettingsStorage> storage);
    // How long the flusher lets records gather before it syncs them (kSyncDelay unless set; tests
    // shorten it to interleave syncs with writes). Takes effect at the next open().
    void setSyncDelay(std::chrono::milliseconds delay) { m_syncDelay = delay; }
    SyncMode syncMode() const { return m_mode; }

    // Numbers of the flushes written so far and of those known durable (each written flush counts one).
    uint64_t writtenFlushes() const;
    uint64_t durableFlushes() const;

    // Called, on the flusher thread (inline: on the flushing thread), after each sync that made more
    // flushes durable, with the number durable so far (a browser host copies the folder to lasting
    // storage there). Set before open(); kept across opens.
    void setDurableListener(std::function<void(uint64_t durableFlushes)> listener) {
        m_durableListener = std::move(listener);
    }

    // A key written again in every journal record and beside every key of the snapshot, so that any
    // intact record holding a later change also holds the key's latest value: damage to the record that
    // last changed it cannot take it back past a change made after it. For small values only.
    void carryInEveryRecord(const std::string& key) { m_carried.insert(key); }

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
    // The snapshot's records (without its header): one per key, each with the carried keys beside it.
    std::string snapshotRecords() const;
    void loadFiles();
    std::string path(const char* name) const;

    std::unique_ptr<SettingsStorage> m_storage;
    SyncMode m_mode;
    std::chrono::milliseconds m_syncDelay = kSyncDelay;
    std::function<void(uint64_t)> m_durableListener;
    std::set<std::string> m_carried;
    std::string m_folder;
    bool m_open = false;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_dirty;

    std::unique_ptr<SettingsWriter> m_writer;
    // What loadFiles found: the end of the journal's intact records and the file's size.
    size_t m_journalSize = 0;
    size_t m_journalCapacity = 0;
    uint64_t m_lastRecordNumber = 0;
    size_t m_snapshotSize = 0;
    size_t m_journalLimit = 0;
    // Generation of the snapshot found on open.
    uint64_t m_generation = 0;
    // Set after any failed write: the files on disk may not match what the journal handle assumes,
    // so the next flush rewrites both instead of appending.
    bool m_needsCompaction = false;
    // Set by loadFiles when neither file is there (a first start).
    bool m_freshFolder = false;
    // Set by loadFiles when a settings file exists but reading it failed.
    bool m_unreadable = false;
    int m_batchDepth = 0;
    // The journal's last record is a barrier's record of nothing but its order (see waitDurable).
    bool m_lastRecordVouches = false;
};

}  // namespace engine
