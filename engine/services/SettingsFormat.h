#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::settings_format {

// Both settings files are a header followed by checksummed records (layout in README.md,
// "Settings file format"). All integers are little-endian. The journal is written ahead as zeros and
// filled in place, so that a sync after a record has only data to flush, not a new file size: a run of
// zero bytes after its last record is free space, not damage.
enum class FileKind : uint8_t { Snapshot, Journal };

constexpr size_t kHeaderSize = 20;
constexpr size_t kRecordPrefixSize = 8;
constexpr uint32_t kFormatVersion = 1;
// After damage, the search for the next intact record may check this many payload bytes per byte of
// the file (plus the floor) before it gives up and drops the rest.
constexpr size_t kResyncBudgetPerByte = 64;
constexpr size_t kResyncBudgetFloor = 1 << 20;

using Entries = std::map<std::string, std::string>;

// A snapshot written while the journal of an older generation went on taking records holds this key
// (the store's own, never handed out: it starts with a zero byte) with that journal's generation in
// decimal. Until the new journal takes over, the old one is then replayed over the snapshot. A snapshot
// without it never has an older journal replayed over it: its changes may not be in that journal.
inline constexpr std::string_view kReplaysJournalKey{"\0replays_journal", 16};

// Every journal record the store writes holds this key too (never handed out either): "n d" in decimal,
// the record's number (growing by one per record) and the number of the last record known durable when
// it was written. Several records may wait for one sync, and a power cut may keep a later one of them
// without an earlier one. A record missing between intact ones is therefore only skipped (as damage
// that costs its own keys) when a record after it shows that it had been durable; otherwise the journal
// ends there, as after a torn last write. Journals without the key (older ones, each record synced
// before the next was written) skip every damaged record.
inline constexpr std::string_view kRecordOrderKey{"\0order", 6};

uint32_t crc32(std::string_view bytes);

std::string encodeHeader(FileKind kind, uint64_t generation);
// One record holding `entries` (a journal record is one flush; a snapshot has one record per key).
std::string encodeRecord(const std::vector<std::pair<std::string_view, std::string_view>>& entries);
size_t encodedRecordSize(const std::vector<std::pair<std::string_view, std::string_view>>& entries);

struct ParsedFile {
    bool headerValid = false;
    uint64_t generation = 0;
    // Every entry of the intact records, later records overriding earlier ones. A damaged record costs
    // only its own entries: reading goes on with the next intact record after it.
    Entries entries;
    // The end of the last intact record (or of the header): where the next record goes.
    size_t validSize = 0;
    // Bytes that belong to no intact record: damaged records skipped between intact ones, plus the bytes
    // after validSize when any of them is not zero (a torn tail or damage).
    size_t droppedBytes = 0;
    // Bytes after validSize when all of them are zero (a journal's free space).
    size_t freeBytes = 0;
    // The highest record number of the journal's records that count (0 when none is numbered).
    uint64_t lastRecordNumber = 0;
};

ParsedFile parseFile(FileKind kind, std::string_view contents);

}  // namespace engine::settings_format
