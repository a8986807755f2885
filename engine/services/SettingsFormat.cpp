#include "engine/services/SettingsFormat.h"

#include <array>
#include <cstring>

namespace engine::settings_format {
namespace {

constexpr char kSnapshotMagic[4] = {'E', 'S', 'T', 'S'};
constexpr char kJournalMagic[4] = {'E', 'S', 'T', 'J'};

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> built{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            }
            built[i] = value;
        }
        return built;
    }();
    return table;
}

void putU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
    }
}

void putU64(std::string& out, uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
    }
}

uint32_t getU32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

uint64_t getU64(std::string_view bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

const char* magicOf(FileKind kind) {
    return kind == FileKind::Snapshot ? kSnapshotMagic : kJournalMagic;
}

// Reads one length-prefixed string of a record's payload; false when it overruns the payload.
bool readString(std::string_view payload, size_t& at, std::string_view& out) {
    if (payload.size() - at < 4) {
        return false;
    }
    uint32_t length = getU32(payload, at);
    at += 4;
    if (payload.size() - at < length) {
        return false;
    }
    out = payload.substr(at, length);
    at += length;
    return true;
}

// Decodes a payload whose checksum already matched; a payload that does not describe itself exactly
// (counts and lengths adding up to its size) is treated as damaged.
bool decodePayload(std::string_view payload, Entries& into) {
    if (payload.size() < 4) {
        return false;
    }
    uint32_t count = getU32(payload, 0);
    size_t at = 4;
    std::vector<std::pair<std::string_view, std::string_view>> decoded;
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view key;
        std::string_view value;
        if (!readString(payload, at, key) || !readString(payload, at, value)) {
            return false;
        }
        decoded.emplace_back(key, value);
    }
    if (at != payload.size()) {
        return false;
    }
    for (auto& [key, value] : decoded) {
        into[std::string(key)] = std::string(value);
    }
    return true;
}

}  // namespace

uint32_t crc32(std::string_view bytes) {
    const auto& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc = table[(crc ^ static_cast<uint8_t>(c)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string encodeHeader(FileKind kind, uint64_t generation) {
    std::string header(magicOf(kind), 4);
    putU32(header, kFormatVersion);
    putU64(header, generation);
    putU32(header, crc32(header));
    return header;
}

size_t encodedRecordSize(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    size_t size = kRecordPrefixSize + 4;
    for (auto& [key, value] : entries) {
        size += 8 + key.size() + value.size();
    }
    return size;
}

std::string encodeRecord(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    std::string payload;
    payload.reserve(encodedRecordSize(entries) - kRecordPrefixSize);
    putU32(payload, static_cast<uint32_t>(entries.size()));
    for (auto& [key, value] : entries) {
        putU32(payload, static_cast<uint32_t>(key.size()));
        payload.append(key);
        putU32(payload, static_cast<uint32_t>(value.size()));
        payload.append(value);
    }
    std::string record;
    record.reserve(kRecordPrefixSize + payload.size());
    putU32(record, static_cast<uint32_t>(payload.size()));
    putU32(record, crc32(payload));
    record.append(payload);
    return record;
}

ParsedFile parseFile(FileKind kind, std::string_view contents) {
    ParsedFile parsed;
    if (contents.size() < kHeaderSize || std::memcmp(contents.data(), magicOf(kind), 4) != 0 ||
        getU32(contents, 4) != kFormatVersion || getU32(contents, 16) != crc32(contents.substr(0, 16))) {
        parsed.droppedBytes = contents.size();
        return parsed;
    }
    parsed.headerValid = true;
    parsed.generation = getU64(contents, 8);
    size_t at = kHeaderSize;
    while (contents.size() - at >= kRecordPrefixSize) {
        uint32_t length = getU32(contents, at);
        uint32_t checksum = getU32(contents, at + 4);
        if (contents.size() - at - kRecordPrefixSize < length) {
            break;
        }
        std::string_view payload = contents.substr(at + kRecordPrefixSize, length);
        if (crc32(payload) != checksum) {
            break;
        }
        Entries recordEntries;
        if (!decodePayload(payload, recordEntries)) {
            break;
        }
        for (auto& [key, value] : recordEntries) {
            parsed.entries[key] = std::move(value);
        }
        at += kRecordPrefixSize + length;
    }
    parsed.validSize = at;
    std::string_view rest = contents.substr(at);
    // Zeros never form an intact record (an empty payload lacks its count), so a zero run is free space.
    bool allZero = kind == FileKind::Journal && rest.find_first_not_of('\0') == std::string_view::npos;
    (allZero ? parsed.freeBytes : parsed.droppedBytes) = rest.size();
    return parsed;
}

}  // namespace engine::settings_format
