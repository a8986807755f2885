#include "engine/services/Settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/SettingsFormat.h"
#include "engine/services/SettingsStorage.h"
#include "engine/services/SettingsWriter.h"

namespace engine {

namespace format = settings_format;

namespace {

std::optional<uint64_t> parseGeneration(const std::string& text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

constexpr const char* kSnapshotName = "settings.snapshot";
constexpr const char* kSnapshotTempName = "settings.snapshot.tmp";
constexpr const char* kJournalName = "settings.journal";
constexpr const char* kJournalTempName = "settings.journal.tmp";

}  // namespace

Settings& Settings::shared() {
    static Settings instance;
    return instance;
}

Settings::Settings() : Settings(makePosixSettingsStorage(), SyncMode::Background) {}

Settings::Settings(std::unique_ptr<SettingsStorage> storage, SyncMode mode)
    : m_storage(std::move(storage)), m_mode(mode) {}

void Settings::useStorage(std::unique_ptr<SettingsStorage> storage) {
    close();
    m_storage = storage ? std::move(storage) : makePosixSettingsStorage();
}

Settings::~Settings() {
    close();
}

void Settings::setStorage(std::unique_ptr<SettingsStorage> storage) {
    if (!m_open && storage)
        m_storage = std::move(storage);
}

std::string Settings::path(const char* name) const {
    return m_folder + "/" + name;
}

bool Settings::open(const std::string& folder) {
    close();
    m_folder = folder;
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
    if (m_folder.empty() || !m_storage->createFolder(m_folder)) {
        log("settings: cannot use the folder %s; keeping settings in memory only", folder.c_str());
        return false;
    }
    loadFiles();
    if (m_unreadable) {
        // A file that is there but cannot be read is left alone: rewriting the files now would replace
        // what it holds with the part that could be read.
        m_needsCompaction = false;
        return false;
    }
    m_open = true;
    m_writer = std::make_unique<SettingsWriter>(
        *m_storage,
        SettingsWriter::Paths{m_folder, path(kSnapshotName), path(kSnapshotTempName), path(kJournalName),
                              path(kJournalTempName)},
        m_mode == SyncMode::Background ? SettingsWriter::Mode::Background : SettingsWriter::Mode::Inline,
        m_generation, m_lastRecordNumber, m_syncDelay, m_durableListener);
    if (m_freshFolder) {
        // A first start: nothing on disk to protect, so the start-up does not wait for the first
        // files' syncs (the flusher's first step; no flush is durable before it).
        const std::string records = snapshotRecords();
        const size_t snapshotSize = format::kHeaderSize + records.size();
        m_needsCompaction = !m_writer->writeFirstFiles(records, journalLimit(snapshotSize));
        if (!m_needsCompaction)
            m_snapshotSize = snapshotSize;
        return !m_needsCompaction;
    }
    if (m_needsCompaction) {
        // Before anything else is written the files are made whole, at once (this is the start-up).
        return compact();
    }
    if (!m_writer->adoptJournal(m_journalSize, m_journalCapacity)) {
        m_needsCompaction = true;
        return false;
    }
    return true;
}

size_t Settings::journalLimit(size_t snapshotSize) const {
    return m_journalLimit > 0 ? m_journalLimit : std::max(kDefaultJournalLimit, 4 * snapshotSize);
}

void Settings::loadFiles() {
    m_generation = 0;
    m_snapshotSize = 0;
    m_journalSize = 0;
    m_journalCapacity = 0;
    m_lastRecordNumber = 0;
    m_unreadable = false;
    m_freshFolder = false;
    bool snapshotIntact = true;
    // The journal generation that the snapshot's compaction left taking records, if it says so.
    std::optional<uint64_t> replaysJournal;

    std::string contents;
    const SettingsStorage::ReadResult snapshotRead = m_storage->readFile(path(kSnapshotName), contents);
    const bool snapshotMissing = snapshotRead == SettingsStorage::ReadResult::Missing;
    switch (snapshotRead) {
        case SettingsStorage::ReadResult::Missing:
            break;
        case SettingsStorage::ReadResult::Failed:
            log("settings: cannot read %s; the files are left untouched and settings kept in memory only",
                kSnapshotName);
            m_unreadable = true;
            snapshotIntact = false;
            break;
        case SettingsStorage::ReadResult::Ok: {
            format::ParsedFile snapshot = format::parseFile(format::FileKind::Snapshot, contents);
            if (!snapshot.headerValid) {
                log("settings: %s is damaged (%zu bytes ignored); using the journal alone", kSnapshotName,
                    contents.size());
                snapshotIntact = false;
            } else if (snapshot.droppedBytes > 0) {
                log("settings: %s has %zu damaged bytes; their keys are dropped, the %zu keys of its intact "
                    "records kept",
                    kSnapshotName, snapshot.droppedBytes, snapshot.entries.size());
                m_needsCompaction = true;
            }
            m_generation = snapshot.generation;
            m_values = std::move(snapshot.entries);
            if (auto marker = m_values.find(std::string(format::kReplaysJournalKey));
                marker != m_values.end()) {
                replaysJournal = parseGeneration(marker->second);
                m_values.erase(marker);
            }
            m_snapshotSize = contents.size();
            break;
        }
    }

    // Without a snapshot, a fresh store still needs its first journal, so the files are written at once.
    switch (m_storage->readFile(path(kJournalName), contents)) {
        case SettingsStorage::ReadResult::Missing:
            m_needsCompaction = true;
            m_freshFolder = snapshotMissing;
            return;
        case SettingsStorage::ReadResult::Failed:
            if (!m_unreadable) {
                log("settings: cannot read %s; the files are left untouched and settings kept in memory only",
                    kJournalName);
            }
            m_unreadable = true;
            return;
        case SettingsStorage::ReadResult::Ok:
            break;
    }
    format::ParsedFile journal = format::parseFile(format::FileKind::Journal, contents);
    if (!journal.headerValid) {
        log("settings: %s is damaged (%zu bytes ignored)", kJournalName, contents.size());
        m_needsCompaction = true;
        return;
    }
    if (snapshotIntact && journal.generation < m_generation && replaysJournal != journal.generation) {
        // A compaction wrote its snapshot but crashed before starting the new journal: the old journal's
        // changes are all in the snapshot already.
        m_needsCompaction = true;
        return;
    }
    if (snapshotIntact && journal.generation < m_generation) {
        // A compaction made in the background replaced the snapshot but not yet the journal. The old
        // journal holds every change the snapshot holds plus those made while the compaction ran, each
        // with its full value, so replaying all of it over the new snapshot gives the latest state.
        log("settings: %s is older than %s (a compaction was cut short); replaying it", kJournalName,
            kSnapshotName);
    } else if (snapshotIntact && journal.generation != m_generation) {
        log("settings: %s belongs to a newer snapshot than %s; replaying it anyway", kJournalName,
            kSnapshotName);
    }
    for (auto& [key, value] : journal.entries) {
        m_values[key] = std::move(value);
    }
    if (journal.droppedBytes > 0) {
        log("settings: dropped %zu bytes of torn or damaged records in %s; its intact records are kept",
            journal.droppedBytes, kJournalName);
        m_needsCompaction = true;
    }
    if (!snapshotIntact || journal.generation != m_generation) {
        m_needsCompaction = true;
    }
    m_generation = std::max(m_generation, journal.generation);
    m_journalSize = journal.validSize;
    m_journalCapacity = contents.size();
    m_lastRecordNumber = journal.lastRecordNumber;
}

void Settings::close() {
    // What an unfinished batch changed is flushed like any other pending change.
    m_batchDepth = 0;
    if (m_open && (!m_dirty.empty() || m_needsCompaction)) {
        flush();
    }
    if (m_open && m_writer) {
        waitDurable();
    }
    m_writer.reset();
    m_open = false;
    m_values.clear();
    m_dirty.clear();
    m_needsCompaction = false;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    auto found = m_values.find(key);
    if (found == m_values.end()) {
        return fallback;
    }
    if (found->second == "true") {
        return true;
    }
    if (found->second == "false") {
        return false;
    }
    return fallback;
}

void Settings::setBool(const std::string& key, bool value) {
    setString(key, value ? "true" : "false");
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto found = m_values.find(key);
    return found == m_values.end() ? fallback : found->second;
}

void Settings::setString(const std::string& key, const std::string& value) {
    auto [position, inserted] = m_values.try_emplace(key, value);
    if (!inserted) {
        if (position->second == value) {
            return;
        }
        position->second = value;
    }
    m_dirty.insert(key);
}

bool Settings::contains(const std::string& key) const {
    return m_values.count(key) != 0;
}

bool Settings::flush() {
    if (!m_open) {
        return false;
    }
    if (m_batchDepth > 0) {
        return true;
    }
    if (m_writer->failed()) {
        m_needsCompaction = true;
    }
    if (m_dirty.empty() && !m_needsCompaction) {
        return true;
    }
    const bool written = m_needsCompaction ? compact() : writeToJournal();
    if (written) {
        m_dirty.clear();
    }
    return written;
}

bool Settings::waitDurable(std::chrono::milliseconds bound) {
    if (!m_open) {
        return false;
    }
    if (!m_dirty.empty() || m_needsCompaction) {
        flush();
    }
    if (m_writer->waitDurable(bound)) {
        if (m_mode == SyncMode::Background && m_writer->written() > 0 && !m_lastRecordVouches) {
            // A record of nothing but its order: it vouches that every record before it is durable, so
            // later damage to one of the last flushes (they shared a sync, so none of them says so of
            // the others) costs only that flush's keys. The flusher syncs it with the next records.
            const std::string order = m_writer->nextRecordOrder();
            m_lastRecordVouches =
                m_writer->append(format::encodeRecord({{format::kRecordOrderKey, order}})) != 0;
        }
        return true;
    }
    log("settings: the last changes are not durable after %lld ms%s", static_cast<long long>(bound.count()),
        m_writer->failed() ? " (the disk refused a write)" : "; they are written and follow");
    return false;
}

uint64_t Settings::writtenFlushes() const {
    return m_writer ? m_writer->written() : 0;
}

uint64_t Settings::durableFlushes() const {
    return m_writer ? m_writer->durable() : 0;
}

bool Settings::endBatch() {
    if (m_batchDepth > 0 && --m_batchDepth > 0) {
        return true;
    }
    return flush();
}

bool Settings::writeToJournal() {
    std::vector<std::pair<std::string_view, std::string_view>> changes;
    changes.reserve(m_dirty.size() + m_carried.size());
    for (const auto& key : m_dirty) {
        changes.emplace_back(key, m_values[key]);
    }
    for (const auto& key : m_carried) {
        auto found = m_values.find(key);
        if (found != m_values.end() && m_dirty.count(key) == 0) {
            changes.emplace_back(key, found->second);
        }
    }
    const std::string order = m_writer->nextRecordOrder();
    changes.emplace_back(format::kRecordOrderKey, order);
    const size_t recordSize = format::encodedRecordSize(changes);
    const SettingsWriter::Use use = m_writer->journalUse();
    const size_t limit = std::min(use.capacity, journalLimit(m_snapshotSize));
    std::string record = format::encodeRecord(changes);
    uint64_t sequence = 0;
    if (m_mode == SyncMode::Inline) {
        // A record that would reach past the journal's zeroed space would grow the file (a costlier
        // sync): the flush compacts instead, which also moves a journal written without free space to
        // one with it.
        if (use.used + recordSize > limit) {
            return compact();
        }
        sequence = m_writer->append(record);
    } else if (!use.compacting && use.used + recordSize > limit / 2) {
        // Half full: the flusher compacts into a snapshot of the state with this record, while the
        // records after it go on into the rest of this journal (past its end, growing it, when a
        // compaction takes longer than the free space lasts).
        const std::string records = snapshotRecords();
        const size_t snapshotSize = format::kHeaderSize + records.size();
        sequence = m_writer->append(record, &records, journalLimit(snapshotSize));
        if (sequence != 0) {
            m_snapshotSize = snapshotSize;
        }
    } else {
        sequence = m_writer->append(record);
    }
    m_lastRecordVouches = false;
    if (sequence == 0) {
        log("settings: writing %s failed; the next flush rewrites the files", kJournalName);
        m_needsCompaction = true;
        return false;
    }
    return true;
}

std::string Settings::snapshotRecords() const {
    std::string records;
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    for (const auto& [key, value] : m_values) {
        entries.assign(1, {key, value});
        for (const auto& carried : m_carried) {
            auto found = m_values.find(carried);
            if (found != m_values.end() && carried != key) {
                entries.emplace_back(carried, found->second);
            }
        }
        records += format::encodeRecord(entries);
    }
    return records;
}

bool Settings::compact() {
    const std::string records = snapshotRecords();
    const size_t snapshotSize = format::kHeaderSize + records.size();
    if (!m_writer->compactNow(records, journalLimit(snapshotSize))) {
        m_needsCompaction = true;
        return false;
    }
    m_snapshotSize = snapshotSize;
    m_needsCompaction = false;
    return true;
}

}  // namespace engine
