#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class SettingsFile;
class SettingsStorage;

// Writes the settings store's files once they are open. A journal record reaches its file at once, on
// the calling (game) thread: a pwrite, so a killed process loses nothing acknowledged. Making it
// durable is the flusher thread's job: it syncs every record written since its last sync in one
// fdatasync, at most `syncDelay` after the first of them, at once when a barrier waits. A compaction
// asked for with a record runs on the flusher too (snapshot, rename, folder sync, then the new journal),
// while later records keep going into the old journal; the switch to the new journal carries them over.
//
// In inline mode there is no thread: every record is synced before append() returns and compactions
// run in compactNow() only.
//
// append(), compactNow(), journalUse() and the barriers: one thread (the game thread). The durable
// listener runs on the flusher thread.
class SettingsWriter {
public:
    enum class Mode { Background, Inline };

    struct Paths {
        std::string folder, snapshot, snapshotTemp, journal, journalTemp;
    };

    // `generation`: the highest one found on disk; the next snapshot gets a higher one. `lastRecord`:
    // the highest record number found in the journal; the next record gets the one after it.
    SettingsWriter(SettingsStorage& storage, Paths paths, Mode mode, uint64_t generation, uint64_t lastRecord,
                   std::chrono::milliseconds syncDelay, std::function<void(uint64_t)> durableListener);
    // Waits for the flusher's work in progress (a sync or a compaction step) and stops it.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Takes over a journal found intact on open: `used` is the end of its intact records, `capacity` the
    // file's size. False when it cannot be opened for writing.
    bool adoptJournal(size_t used, size_t capacity);

    // Writes both files anew at once and makes them durable (open, and after a failed write): the
    // snapshot `records` (its records, without the header) and an empty journal of `journalCapacity`
    // bytes. Waits for a compaction in flight first. Everything written before is durable when true.
    bool compactNow(const std::string& records, size_t journalCapacity);

    // A store's first files, on a folder that holds none: the snapshot `records` and an empty journal
    // of `journalCapacity` bytes are written (a kill loses nothing of them) and the journal takes
    // records at once; in background mode their syncs (both files and the folder) are the flusher's
    // first step, and no record counts as durable before that step is done. Inline: as compactNow().
    // There is nothing durable to protect yet: a power cut before that step leaves the files missing or
    // damaged, which open() treats as a first start again.
    bool writeFirstFiles(const std::string& records, size_t journalCapacity);

    // Writes one record after the journal's last one. When `snapshotRecords` is given, a compaction
    // into a snapshot of those records (the state with this record applied) and a new journal of
    // `journalCapacity` bytes starts on the flusher. Returns the record's sequence number (from 1), or 0
    // when the write failed: the journal's tail is then unknown and only compactNow() may write again.
    uint64_t append(const std::string& record, const std::string* snapshotRecords = nullptr,
                    size_t journalCapacity = 0);

    // The value of the next record's order key (SettingsFormat.h): its number and the number of the
    // last record known durable.
    std::string nextRecordOrder() const;

    struct Use {
        size_t used = 0;
        size_t capacity = 0;
        bool compacting = false;
    };
    Use journalUse() const;

    // The sequence of the last record written, and of the last one known durable.
    uint64_t written() const;
    uint64_t durable() const;
    // A background sync or compaction failed: what was written since may not be durable, and the next
    // write must be a compactNow().
    bool failed() const;

    // Waits until every record written so far is durable (asking the flusher to sync at once) or until
    // `bound` has passed. True when durable; false on the bound or a failed sync.
    bool waitDurable(std::chrono::milliseconds bound);

private:
    struct Compaction;

    void run();
    // Flusher: syncs the live journal; `lock` is held on entry and exit, released during the sync.
    void syncJournal(std::unique_lock<std::mutex>& lock);
    // Flusher: makes the first files and every record written so far durable; `lock` as above.
    void syncFirstFiles(std::unique_lock<std::mutex>& lock);
    // Flusher: the steps of the compaction in flight; `lock` as above.
    void compact(std::unique_lock<std::mutex>& lock);
    bool replaceSnapshot(const std::string& contents);
    void markDurable(uint64_t sequence, std::unique_lock<std::mutex>& lock);
    void failLocked(const char* what);

    SettingsStorage& m_storage;
    const Paths m_paths;
    const Mode m_mode;
    const std::chrono::milliseconds m_syncDelay;
    const std::function<void(uint64_t)> m_durableListener;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // the flusher: work, a barrier, or the stop
    std::condition_variable m_progress;  // waiters: durable moved on, a failure, a compaction ended
    std::shared_ptr<SettingsFile> m_journal;
    size_t m_used = 0;
    size_t m_capacity = 0;
    // The highest generation on disk: the next snapshot gets the one after it.
    uint64_t m_generation = 0;
    uint64_t m_journalGeneration = 0;
    // Record numbers are m_numberBase + the sequence of append().
    const uint64_t m_numberBase;
    uint64_t m_written = 0;
    uint64_t m_durable = 0;
    // When the oldest record not yet synced was written.
    std::chrono::steady_clock::time_point m_firstUnsynced;
    bool m_syncNow = false;
    bool m_failed = false;
    bool m_stop = false;
    bool m_busy = false;  // the flusher is in a sync or a compaction step
    std::unique_ptr<Compaction> m_compaction;
    // The first files' snapshot while their syncs wait for the flusher (writeFirstFiles).
    std::shared_ptr<SettingsFile> m_unsyncedSnapshot;
    std::thread m_thread;
};

}  // namespace engine
