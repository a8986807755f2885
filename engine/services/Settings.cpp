#include "engine/services/Settings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/SettingsFormat.h"
#include "engine/services/SettingsStorage.h"

namespace engine {

namespace format = settings_format;

namespace {

constexpr const char* kSnapshotName = "settings.snapshot";
constexpr const char* kSnapshotTempName = "settings.snapshot.tmp";
constexpr const char* kJournalName = "settings.journal";
constexpr const char* kJournalTempName = "settings.journal.tmp";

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

}  // namespace

Settings& Settings::shared() {
    static Settings instance;
    return instance;
}

Settings::Settings() : Settings(makePosixSettingsStorage()) {}

Settings::Settings(std::unique_ptr<SettingsStorage> storage) : m_storage(std::move(storage)) {}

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
    if (m_needsCompaction) {
        return compact();
    }
    m_journal = m_storage->openForWriting(path(kJournalName), false);
    if (!m_journal) {
        log("settings: cannot open %s for writing", kJournalName);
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
    m_unreadable = false;
    bool snapshotIntact = true;

    std::string contents;
    switch (m_storage->readFile(path(kSnapshotName), contents)) {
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
            m_snapshotSize = contents.size();
            break;
        }
    }

    // Without a snapshot, a fresh store still needs its first journal, so the files are written at once.
    switch (m_storage->readFile(path(kJournalName), contents)) {
        case SettingsStorage::ReadResult::Missing:
            m_needsCompaction = true;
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
    if (snapshotIntact && journal.generation < m_generation) {
        // A compaction wrote its snapshot but crashed before starting the new journal: the old journal's
        // changes are all in the snapshot already.
        m_needsCompaction = true;
        return;
    }
    if (snapshotIntact && journal.generation != m_generation) {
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
}

void Settings::close() {
    // What an unfinished batch changed is flushed like any other pending change.
    m_batchDepth = 0;
    if (m_open && (!m_dirty.empty() || m_needsCompaction)) {
        flush();
    }
    m_journal.reset();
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
    if (m_dirty.empty() && !m_needsCompaction) {
        return true;
    }
    bool written = false;
    if (m_needsCompaction || !m_journal) {
        written = compact();
    } else {
        written = writeToJournal();
    }
    if (written) {
        m_dirty.clear();
    }
    return written;
}

bool Settings::endBatch() {
    if (m_batchDepth > 0 && --m_batchDepth > 0) {
        return true;
    }
    return flush();
}

bool Settings::writeToJournal() {
    std::vector<std::pair<std::string_view, std::string_view>> changes;
    changes.reserve(m_dirty.size());
    for (const auto& key : m_dirty) {
        changes.emplace_back(key, m_values[key]);
    }
    size_t recordSize = format::encodedRecordSize(changes);
    // A record that would reach past the journal's zeroed space would grow the file (a costlier sync):
    // the flush compacts instead, which also moves a journal written without free space to one with it.
    if (m_journalSize + recordSize > std::min(m_journalCapacity, journalLimit(m_snapshotSize))) {
        return compact();
    }
    std::string record = format::encodeRecord(changes);
    // Into the journal's zeroed free space: the file keeps its size, so the sync flushes data only.
    if (!m_journal->writeAt(m_journalSize, record) || !m_journal->sync()) {
        log("settings: writing %s failed; the next flush rewrites the files", kJournalName);
        m_journal.reset();
        m_needsCompaction = true;
        return false;
    }
    m_journalSize += record.size();
    return true;
}

bool Settings::compact() {
    // The journal handle is dropped first: from here until the new journal is in place, appending to the
    // old one would write changes that a reload ignores as stale.
    m_journal.reset();
    m_needsCompaction = true;
    uint64_t generation = ++m_generation;

    std::string snapshot = format::encodeHeader(format::FileKind::Snapshot, generation);
    for (const auto& [key, value] : m_values) {
        snapshot += format::encodeRecord({{key, value}});
    }
    if (!replaceFile(*m_storage, m_folder, path(kSnapshotTempName), path(kSnapshotName), snapshot)) {
        log("settings: writing %s failed", kSnapshotName);
        return false;
    }
    // The new journal is its header and zeros up to the limit, written and synced now, so that the
    // records later written over the zeros change no file size or block allocation.
    std::string journal = format::encodeHeader(format::FileKind::Journal, generation);
    const size_t headerSize = journal.size();
    journal.resize(std::max(headerSize, journalLimit(snapshot.size())), '\0');
    if (!replaceFile(*m_storage, m_folder, path(kJournalTempName), path(kJournalName), journal)) {
        log("settings: writing %s failed", kJournalName);
        return false;
    }
    m_journal = m_storage->openForWriting(path(kJournalName), false);
    if (!m_journal) {
        log("settings: cannot open %s for writing", kJournalName);
        return false;
    }
    m_snapshotSize = snapshot.size();
    m_journalSize = headerSize;
    m_journalCapacity = journal.size();
    m_needsCompaction = false;
    return true;
}

}  // namespace engine
