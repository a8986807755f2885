#include "engine/services/SettingsFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "engine/services/LittleEndian.h"

namespace engine::settings_format {
namespace {

using little_endian::getU32;
using little_endian::getU64;
using little_endian::putU32;
using little_endian::putU64;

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

// Whether a payload describes itself exactly: its count, then that many key/value pairs whose lengths
// add up to its size. A payload that does not is treated as damaged, whatever its checksum.
bool payloadIsWellFormed(std::string_view payload) {
    if (payload.size() < 4) {
        return false;
    }
    uint32_t count = getU32(payload, 0);
    size_t at = 4;
    std::string_view key;
    std::string_view value;
    for (uint32_t i = 0; i < count; ++i) {
        if (!readString(payload, at, key) || !readString(payload, at, value)) {
            return false;
        }
    }
    return at == payload.size();
}

// Adds the pairs of a well-formed payload to `into`, later pairs overriding earlier ones.
void decodePayload(std::string_view payload, Entries& into) {
    uint32_t count = getU32(payload, 0);
    size_t at = 4;
    std::string_view key;
    std::string_view value;
    for (uint32_t i = 0; i < count && readString(payload, at, key) && readString(payload, at, value); ++i) {
        into[std::string(key)] = std::string(value);
    }
}

// The size of the intact record starting at `at` (prefix and payload), or 0 when the bytes there are no
// intact record: payload inside the file, checksum matching, counts and lengths adding up. Each
// candidate's payload is charged to `budget`; once it is spent nothing more counts as intact.
size_t intactRecordSize(std::string_view contents, size_t at, size_t& budget) {
    if (contents.size() - at < kRecordPrefixSize) {
        return 0;
    }
    uint32_t length = getU32(contents, at);
    if (length < 4 || contents.size() - at - kRecordPrefixSize < length) {
        return 0;
    }
    if (budget < length) {
        budget = 0;
        return 0;
    }
    budget -= length;
    std::string_view payload = contents.substr(at + kRecordPrefixSize, length);
    if (crc32(payload) != getU32(contents, at + 4) || !payloadIsWellFormed(payload)) {
        return 0;
    }
    return kRecordPrefixSize + length;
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

namespace {

// One intact record found in a file, and what its order key says (journal records only).
struct Span {
    size_t start = 0;
    size_t size = 0;
    bool numbered = false;
    uint64_t number = 0;
    uint64_t durable = 0;
};

void readOrder(std::string_view payload, Span& span) {
    Entries entries;
    decodePayload(payload, entries);
    auto found = entries.find(std::string(kRecordOrderKey));
    if (found == entries.end()) {
        return;
    }
    const std::string& text = found->second;
    const size_t space = text.find(' ');
    if (space == std::string::npos) {
        return;
    }
    auto parse = [](std::string_view digits, uint64_t& out) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    span.numbered = parse(std::string_view(text).substr(0, space), span.number) &&
                    parse(std::string_view(text).substr(space + 1), span.durable);
}

}  // namespace

ParsedFile parseFile(FileKind kind, std::string_view contents) {
    ParsedFile parsed;
    if (contents.size() < kHeaderSize || std::memcmp(contents.data(), magicOf(kind), 4) != 0 ||
        getU32(contents, 4) != kFormatVersion || getU32(contents, 16) != crc32(contents.substr(0, 16))) {
        parsed.droppedBytes = contents.size();
        return parsed;
    }
    parsed.headerValid = true;
    parsed.generation = getU64(contents, 8);
    // Looking for the next intact record after damage checks a checksum at each byte; the budget keeps
    // that linear in the file's size whatever the bytes are.
    size_t budget = kResyncBudgetPerByte * contents.size() + kResyncBudgetFloor;
    std::vector<Span> spans;
    size_t at = kHeaderSize;
    while (at < contents.size()) {
        if (size_t size = intactRecordSize(contents, at, budget); size > 0) {
            Span span{at, size};
            if (kind == FileKind::Journal) {
                readOrder(contents.substr(at + kRecordPrefixSize, size - kRecordPrefixSize), span);
            }
            spans.push_back(span);
            at += size;
            continue;
        }
        // Damage (or the journal's free space): one bad record costs only its own keys, so the records
        // after it still count. Zeros never form an intact record, so free space is crossed to its end.
        size_t next = at + 1;
        while (next < contents.size() && intactRecordSize(contents, next, budget) == 0) {
            ++next;
            // A record's length is not zero, so no record starts where four zero bytes do: a run of zeros
            // (the journal's free space) is crossed at once.
            if (next < contents.size() && contents[next] == '\0') {
                const size_t nonZero = contents.find_first_not_of('\0', next);
                next = nonZero == std::string_view::npos
                           ? contents.size()
                           : std::max(next, nonZero - std::min<size_t>(nonZero, 3));
            }
        }
        at = next;
    }

    // The highest durable number any record from each one on reports.
    std::vector<uint64_t> durableFrom(spans.size() + 1, 0);
    std::vector<bool> numberedFrom(spans.size() + 1, false);
    for (size_t i = spans.size(); i-- > 0;) {
        durableFrom[i] = std::max(durableFrom[i + 1], spans[i].numbered ? spans[i].durable : 0);
        numberedFrom[i] = numberedFrom[i + 1] || spans[i].numbered;
    }
    size_t intactEnd = kHeaderSize;
    const Span* previous = nullptr;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        const bool noneMissing =
            previous != nullptr && previous->numbered && span.numbered && span.number == previous->number + 1;
        if (span.start != intactEnd && !noneMissing) {
            // Something is missing before this record. When the records from here on are numbered and
            // none shows that the one just before this had been durable, it may simply never have
            // landed (a power cut) while this later one did: the journal ends before the gap.
            const bool wasDurable = span.number > 0 && durableFrom[i] + 1 >= span.number;
            if (numberedFrom[i] && span.numbered && !wasDurable) {
                break;
            }
        }
        parsed.droppedBytes += span.start - intactEnd;
        previous = &span;
        decodePayload(contents.substr(span.start + kRecordPrefixSize, span.size - kRecordPrefixSize),
                      parsed.entries);
        if (span.numbered) {
            parsed.lastRecordNumber = std::max(parsed.lastRecordNumber, span.number);
        }
        intactEnd = span.start + span.size;
    }
    parsed.entries.erase(std::string(kRecordOrderKey));
    parsed.validSize = intactEnd;
    std::string_view rest = contents.substr(intactEnd);
    // Zeros never form an intact record (an empty payload lacks its count), so a zero run is free space.
    bool allZero = kind == FileKind::Journal && rest.find_first_not_of('\0') == std::string_view::npos;
    (allZero ? parsed.freeBytes : parsed.droppedBytes) += rest.size();
    return parsed;
}

}  // namespace engine::settings_format
