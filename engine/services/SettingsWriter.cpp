#include "engine/services/SettingsWriter.h"

#include <algorithm>

#include "engine/services/Log.h"
#include "engine/services/SettingsFormat.h"
#include "engine/services/SettingsStorage.h"

namespace engine {

namespace format = settings_format;

struct SettingsWriter::Compaction {
    std::string snapshotRecords;
    size_t journalCapacity = 0;
    // The records written to the old journal since the snapshot's state was taken.
    std::string tail;
};

namespace {

// Writes `contents` as a new file at `temp`, makes it durable and moves it over `target`.
bool replaceFile(SettingsStorage& storage, const std::string& folder, const std::string& temp,
                 const std::string& target, const std::string& contents) {
    auto file = storage.openForWriting(temp, true);
    if (!file || !file->writeAt(0, contents) || !file->sync()) {
        return false;
    }
    file.reset();
    return storage.rename(temp, target) && storage.syncFolder(folder);
}

std::string emptyJournal(uint64_t generation, size_t capacity) {
    std::string journal = format::encodeHeader(format::FileKind::Journal, generation);
    journal.resize(std::max(journal.size(), capacity), '\0');
    return journal;
}

}  // namespace

SettingsWriter::SettingsWriter(SettingsStorage& storage, Paths paths, Mode mode, uint64_t generation,
                               uint64_t lastRecord, std::chrono::milliseconds syncDelay,
                               std::function<void(uint64_t)> durableListener)
    : m_storage(storage),
      m_paths(std::move(paths)),
      m_mode(mode),
      m_syncDelay(syncDelay),
      m_durableListener(std::move(durableListener)),
      m_generation(generation),
      m_numberBase(lastRecord) {
    if (m_mode == Mode::Background) {
        m_thread = std::thread([this] { run(); });
    }
}

SettingsWriter::~SettingsWriter() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
}

bool SettingsWriter::adoptJournal(size_t used, size_t capacity) {
    std::shared_ptr<SettingsFile> journal = m_storage.openForWriting(m_paths.journal, false);
    if (!journal) {
        log("settings: cannot open %s for writing", m_paths.journal.c_str());
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_journal = std::move(journal);
    m_journalGeneration = m_generation;
    m_used = used;
    m_capacity = capacity;
    return true;
}

bool SettingsWriter::compactNow(const std::string& records, size_t journalCapacity) {
    std::unique_lock lock(m_mutex);
    // The flusher finishes its step and gives up a compaction not yet started: this one supersedes it.
    m_progress.wait(lock, [&] { return !m_busy; });
    m_compaction.reset();
    // Until the new journal is in place nothing may be appended to (or synced in) the old one.
    m_journal.reset();
    m_unsyncedSnapshot.reset();  // both files are written and synced anew
    m_busy = true;
    const uint64_t generation = ++m_generation;
    const uint64_t covered = m_written;
    lock.unlock();

    bool ok = replaceSnapshot(format::encodeHeader(format::FileKind::Snapshot, generation) + records);
    const std::string journal = emptyJournal(generation, journalCapacity);
    if (ok && !replaceFile(m_storage, m_paths.folder, m_paths.journalTemp, m_paths.journal, journal)) {
        log("settings: writing %s failed", m_paths.journal.c_str());
        ok = false;
    }
    std::shared_ptr<SettingsFile> opened = ok ? m_storage.openForWriting(m_paths.journal, false) : nullptr;
    if (ok && !opened) {
        log("settings: cannot open %s for writing", m_paths.journal.c_str());
        ok = false;
    }

    lock.lock();
    m_busy = false;
    if (ok) {
        m_journal = std::move(opened);
        m_journalGeneration = generation;
        m_used = format::kHeaderSize;
        m_capacity = journal.size();
        m_failed = false;
    } else {
        m_failed = true;
    }
    if (ok) {
        markDurable(covered, lock);
    }
    m_progress.notify_all();
    return ok;
}

bool SettingsWriter::writeFirstFiles(const std::string& records, size_t journalCapacity) {
    if (m_mode == Mode::Inline) {
        return compactNow(records, journalCapacity);
    }
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [&] { return !m_busy; });
    const uint64_t generation = ++m_generation;
    lock.unlock();
    // Each file is written whole under its temporary name and renamed, as a compaction does, but
    // nothing is synced yet: the flusher's first step makes both durable.
    auto place = [&](const std::string& temp, const std::string& target, const std::string& contents) {
        auto file = m_storage.openForWriting(temp, true);
        return file && file->writeAt(0, contents) && m_storage.rename(temp, target);
    };
    const std::string journal = emptyJournal(generation, journalCapacity);
    bool ok = place(m_paths.snapshotTemp, m_paths.snapshot,
                    format::encodeHeader(format::FileKind::Snapshot, generation) + records) &&
              place(m_paths.journalTemp, m_paths.journal, journal);
    std::shared_ptr<SettingsFile> snapshot = ok ? m_storage.openForWriting(m_paths.snapshot, false) : nullptr;
    std::shared_ptr<SettingsFile> opened =
        snapshot ? m_storage.openForWriting(m_paths.journal, false) : nullptr;
    lock.lock();
    if (!opened) {
        log("settings: writing the first files in %s failed", m_paths.folder.c_str());
        m_failed = true;
        return false;
    }
    m_journal = std::move(opened);
    m_journalGeneration = generation;
    m_used = format::kHeaderSize;
    m_capacity = journal.size();
    m_failed = false;
    m_unsyncedSnapshot = std::move(snapshot);
    lock.unlock();
    m_wake.notify_one();
    return true;
}

void SettingsWriter::syncFirstFiles(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<SettingsFile> snapshot = std::move(m_unsyncedSnapshot);
    std::shared_ptr<SettingsFile> journal = m_journal;
    // Records written from here on are covered by a later sync of the journal.
    const uint64_t target = m_written;
    m_syncNow = false;
    m_busy = true;
    lock.unlock();
    // The files' contents, then their names: only then can a record in the journal be durable.
    const bool synced = snapshot->sync() && journal->sync() && m_storage.syncFolder(m_paths.folder);
    lock.lock();
    m_busy = false;
    if (!synced) {
        failLocked("syncing the first files beside");
    } else {
        markDurable(target, lock);
    }
    m_progress.notify_all();
}

uint64_t SettingsWriter::append(const std::string& record, const std::string* snapshotRecords,
                                size_t journalCapacity) {
    std::unique_lock lock(m_mutex);
    if (!m_journal || m_failed) {
        return 0;
    }
    std::shared_ptr<SettingsFile> journal = m_journal;
    // A pwrite into page cache: the lock is held for microseconds, never across a sync.
    if (!journal->writeAt(m_used, record)) {
        failLocked("writing");
        return 0;
    }
    m_used += record.size();
    m_capacity = std::max(m_capacity, m_used);
    if (m_written == m_durable) {
        m_firstUnsynced = std::chrono::steady_clock::now();
    }
    const uint64_t sequence = ++m_written;
    if (m_compaction) {
        m_compaction->tail += record;
    } else if (snapshotRecords != nullptr && m_mode == Mode::Background) {
        m_compaction = std::make_unique<Compaction>();
        m_compaction->snapshotRecords = *snapshotRecords;
        m_compaction->journalCapacity = journalCapacity;
    }
    if (m_mode == Mode::Inline) {
        lock.unlock();
        const bool synced = journal->sync();
        lock.lock();
        if (!synced) {
            failLocked("syncing");
            return 0;
        }
        markDurable(sequence, lock);
        return sequence;
    }
    lock.unlock();
    m_wake.notify_one();
    return sequence;
}

std::string SettingsWriter::nextRecordOrder() const {
    std::lock_guard lock(m_mutex);
    return std::to_string(m_numberBase + m_written + 1) + " " + std::to_string(m_numberBase + m_durable);
}

SettingsWriter::Use SettingsWriter::journalUse() const {
    std::lock_guard lock(m_mutex);
    return Use{m_used, m_capacity, m_compaction != nullptr};
}

uint64_t SettingsWriter::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

uint64_t SettingsWriter::durable() const {
    std::lock_guard lock(m_mutex);
    return m_durable;
}

bool SettingsWriter::failed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

bool SettingsWriter::waitDurable(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    const uint64_t target = m_written;
    if (m_durable >= target) {
        return true;
    }
    if (m_failed || m_mode == Mode::Inline) {
        return false;
    }
    m_syncNow = true;
    m_wake.notify_one();
    m_progress.wait_for(lock, bound, [&] { return m_durable >= target || m_failed; });
    return m_durable >= target;
}

void SettingsWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        auto unsynced = [&] { return m_journal && !m_failed && m_written > m_durable; };
        m_wake.wait(lock, [&] {
            return m_stop || (m_unsyncedSnapshot && !m_failed) || unsynced() || (m_compaction && !m_failed);
        });
        if (m_unsyncedSnapshot && !m_failed) {
            // The first files are synced at once: the start-up did not wait for it.
            syncFirstFiles(lock);
            continue;
        }
        if (unsynced()) {
            // Records written within the delay share this sync; a barrier, the stop or a compaction
            // waiting to start (the journal is half full) cuts it short.
            m_wake.wait_until(lock, m_firstUnsynced + m_syncDelay,
                              [&] { return m_stop || m_syncNow || m_compaction != nullptr; });
            if (unsynced()) {
                syncJournal(lock);
            }
            continue;
        }
        if (m_compaction && !m_failed && !m_stop) {
            compact(lock);
            continue;
        }
        if (m_stop) {
            return;
        }
    }
}

void SettingsWriter::syncJournal(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<SettingsFile> journal = m_journal;
    const uint64_t target = m_written;
    m_syncNow = false;
    m_busy = true;
    lock.unlock();
    const bool synced = journal->sync();
    lock.lock();
    m_busy = false;
    if (!synced) {
        failLocked("syncing");
    } else {
        markDurable(target, lock);
    }
    m_progress.notify_all();
}

bool SettingsWriter::replaceSnapshot(const std::string& contents) {
    if (!replaceFile(m_storage, m_paths.folder, m_paths.snapshotTemp, m_paths.snapshot, contents)) {
        log("settings: writing %s failed", m_paths.snapshot.c_str());
        return false;
    }
    return true;
}

void SettingsWriter::compact(std::unique_lock<std::mutex>& lock) {
    // The game thread only appends to the tail while the compaction is in flight; the rest is fixed.
    // The old journal goes on taking records until the switch: the snapshot says it is to be replayed.
    // Its key sorts first, so it leads the snapshot's records.
    const std::string records =
        format::encodeRecord({{format::kReplaysJournalKey, std::to_string(m_journalGeneration)}}) +
        m_compaction->snapshotRecords;
    const size_t capacity = m_compaction->journalCapacity;
    const uint64_t generation = ++m_generation;
    m_busy = true;
    lock.unlock();

    // 1. The new snapshot replaces the old one, and the folder sync makes that rename durable before the
    // journal's. Until the journal is replaced too, the old journal (every record, also those written
    // since) is replayed over the new snapshot, which gives the same state.
    bool ok = replaceSnapshot(format::encodeHeader(format::FileKind::Snapshot, generation) + records);
    // 2. The new journal, empty, then the records written since the snapshot's state was taken, synced.
    const std::string journal = emptyJournal(generation, capacity);
    std::unique_ptr<SettingsFile> next = ok ? m_storage.openForWriting(m_paths.journalTemp, true) : nullptr;
    ok = ok && next && next->writeAt(0, journal);
    lock.lock();
    const std::string carried = ok ? m_compaction->tail : std::string();
    lock.unlock();
    // No sync of the old journal runs until the switch (this thread is busy here), so every record
    // durable so far is in `carried` and synced in the new journal before it takes the old one's place.
    ok = ok && (carried.empty() || next->writeAt(format::kHeaderSize, carried)) && next->sync();
    lock.lock();
    // 3. The switch, under the lock so that no record lands in the old journal after its tail was
    // copied: the records written meanwhile follow (not synced yet, like any fresh record), then the
    // rename. A write that failed on the game thread meanwhile leaves the old journal's tail unknown:
    // the compaction is given up, and the next flush rewrites both files.
    ok = ok && !m_failed;
    if (ok) {
        const std::string rest = m_compaction->tail.substr(carried.size());
        ok = (rest.empty() || next->writeAt(format::kHeaderSize + carried.size(), rest)) &&
             m_storage.rename(m_paths.journalTemp, m_paths.journal);
        if (ok) {
            m_used = format::kHeaderSize + m_compaction->tail.size();
            m_capacity = std::max(journal.size(), m_used);
            m_journal = std::shared_ptr<SettingsFile>(std::move(next));
            m_journalGeneration = generation;
        }
    }
    m_compaction.reset();
    if (!ok) {
        m_busy = false;
        failLocked("compacting");
        m_progress.notify_all();
        return;
    }
    lock.unlock();
    // 4. The rename made durable: until then a power cut may still find the old journal, which holds
    // every record synced so far.
    ok = m_storage.syncFolder(m_paths.folder);
    lock.lock();
    m_busy = false;
    if (!ok) {
        failLocked("syncing the folder of");
    }
    m_progress.notify_all();
}

void SettingsWriter::markDurable(uint64_t sequence, std::unique_lock<std::mutex>& lock) {
    if (sequence <= m_durable) {
        return;
    }
    m_durable = sequence;
    if (m_durableListener) {
        lock.unlock();
        m_durableListener(sequence);
        lock.lock();
    }
}

void SettingsWriter::failLocked(const char* what) {
    if (!m_failed) {
        log("settings: %s %s failed; the next flush rewrites the files", what, m_paths.journal.c_str());
    }
    // A compaction in flight is dropped by the flusher (or by compactNow), never under its feet.
    m_failed = true;
}

}  // namespace engine
