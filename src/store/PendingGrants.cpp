/*
 * Keeps reported grants in a list in memory and mirrors it in a file of fixed-size, checksummed
 * records, so that they outlive a kill. open() reads and repairs the file and merges in grants
 * added earlier, add() appends and syncs one record, take() hands grants out for booking, and
 * forget() drops the booked ones and rewrites the file. These four hold m_mutex, and the helpers
 * ending in Locked rely on that. Sequence numbers order the grants and, compared with the caller's
 * booked mark, tell which records from the file were already booked.
 */
#include "store/PendingGrants.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/services/LittleEndian.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsFormat.h"

namespace {

using engine::little_endian::getU32;
using engine::little_endian::getU64;
using engine::little_endian::putU32;
using engine::little_endian::putU64;

// Header: magic, version, the highest sequence given out when the file was written, CRC-32 of the
// first 16 bytes. Record: sequence, kind, value, CRC-32 of the first 16 bytes. Little-endian.
constexpr char kMagic[4] = {'B', 'G', 'P', 'G'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 20;
constexpr size_t kRecordSize = 20;

uint32_t checksum(std::string_view bytes) {
    return engine::settings_format::crc32(bytes);
}

// The checksum is computed over the string built so far, so it has to be appended last: 4 + 4 + 8
// = 16 bytes covered, 20 in all. encodeRecord works the same way with 8 + 4 + 4.
std::string encodeHeader(uint64_t lastSequence) {
    std::string header(kMagic, 4);
    putU32(header, kVersion);
    putU64(header, lastSequence);
    putU32(header, checksum(header));
    return header;
}

std::string encodeRecord(const PendingGrants::Grant& grant) {
    std::string record;
    putU64(record, grant.sequence);
    putU32(record, static_cast<uint32_t>(grant.kind));
    putU32(record, static_cast<uint32_t>(grant.value));
    putU32(record, checksum(record));
    return record;
}

// write() may take only part of the bytes, so the rest is offered again until none is left. An
// interrupted call is repeated; a result of zero counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A rename lives in the folder's own data, so the folder must be synced as well before a replaced
// file is sure to survive a power loss.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Missing and Failed are kept apart because open() may create a file that is not there, but must
// not overwrite one it could not read.
enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const std::string& path, std::string& contents) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    contents.clear();
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ReadResult::Ok;
}

}  // namespace

PendingGrants& PendingGrants::shared() {
    // Never destroyed: host threads may still add while the process ends.
    static PendingGrants* grants = new PendingGrants();
    return *grants;
}

PendingGrants::~PendingGrants() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PendingGrants::open(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    if (m_opened) {
        return m_fd >= 0;
    }
    // Set before any work is done, so a failed first call is not retried: later calls only report
    // whether a descriptor is open.
    m_opened = true;
    m_folder = folder;
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    const std::string path = m_folder + "/" + kFileName;

    std::string contents;
    const ReadResult read = readWhole(path, contents);
    if (read == ReadResult::Failed) {
        // Rewriting it now would lose what it holds; grants stay in memory until the next start.
        engine::log("pending grants: cannot read %s; purchases are kept in memory only", path.c_str());
        return false;
    }
    bool repair = read == ReadResult::Missing;
    std::vector<Entry> fromFile;
    uint64_t last = 0;
    if (read == ReadResult::Ok) {
        std::string_view bytes(contents);
        // Records are read from this offset even when the header is bad, since each one carries
        // its own checksum. The highest sequence is then recovered from the records alone.
        size_t at = kHeaderSize;
        if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
            getU32(bytes, 4) != kVersion || getU32(bytes, 16) != checksum(bytes.substr(0, 16))) {
            repair = true;
        } else {
            last = getU64(bytes, 8);
        }
        size_t damaged = 0;
        // The min() keeps the unsigned subtraction from wrapping when the file is shorter than a
        // header. A file of 47 bytes gives one record at 20; at 40 only 7 bytes remain, so the
        // loop ends and those 7 count as a torn tail.
        for (; bytes.size() - std::min(at, bytes.size()) >= kRecordSize; at += kRecordSize) {
            std::string_view record = bytes.substr(at, kRecordSize);
            const uint32_t kind = getU32(record, 8);
            if (getU32(record, 16) != checksum(record.substr(0, 16)) ||
                (kind != static_cast<uint32_t>(Kind::Purchase) &&
                 kind != static_cast<uint32_t>(Kind::FreeCredits))) {
                // The fixed record size lets the loop step over a bad record and still find the
                // next one at its proper place.
                ++damaged;
                continue;
            }
            Entry entry;
            entry.grant =
                Grant{getU64(record, 0), static_cast<Kind>(kind), static_cast<int32_t>(getU32(record, 12))};
            entry.fromFile = true;
            entry.durable = true;
            last = std::max(last, entry.grant.sequence);
            fromFile.push_back(entry);
        }
        // A torn last write leaves part of a record: it was never reported as durable.
        const bool tornTail = bytes.size() > kHeaderSize && (bytes.size() - kHeaderSize) % kRecordSize != 0;
        if (repair || damaged > 0 || tornTail) {
            engine::log("pending grants: %s was damaged (%zu bad records%s); its intact records are kept",
                        path.c_str(), damaged, tornTail ? ", a torn last record" : "");
            repair = true;
        }
    }
    std::sort(fromFile.begin(), fromFile.end(),
              [](const Entry& a, const Entry& b) { return a.grant.sequence < b.grant.sequence; });

    // Grants added before the folder was known come after the file's, in the order they were added.
    std::vector<Entry> held;
    // With 7 as the file's highest sequence, two waiting grants numbered 1 and 2 become 8 and 9.
    // Grants already taken are left out, as they have been handed over for booking.
    for (Entry& entry : m_entries) {
        if (!entry.taken) {
            entry.grant.sequence = ++last;
            held.push_back(entry);
        }
    }
    m_lastSequence = last;
    m_entries = std::move(fromFile);
    m_entries.insert(m_entries.end(), held.begin(), held.end());
    m_usable = true;
    if (repair || !held.empty()) {
        return rewriteLocked();
    }
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0) {
        engine::log("pending grants: cannot open %s for writing; purchases are kept in memory only",
                    path.c_str());
        return false;
    }
    return true;
}

// The entry joins the list before any write, so a rewrite includes it and take() can still hand it
// out if every write fails.
bool PendingGrants::add(Kind kind, int32_t value) {
    std::lock_guard lock(m_mutex);
    Entry entry;
    entry.grant = Grant{++m_lastSequence, kind, value};
    m_entries.push_back(entry);
    if (!m_opened) {
        if (!m_heldLogged) {
            engine::log("pending grants: no data folder yet; grants are kept in memory until it is given");
            m_heldLogged = true;
        }
        return false;
    }
    if (m_fd >= 0 && writeRecordLocked(entry.grant)) {
        m_entries.back().durable = true;
        return true;
    }
    // A write that failed part-way leaves the file's end unknown: the whole file is written anew.
    if (m_usable && rewriteLocked()) {
        return true;
    }
    engine::log("pending grants: the grant could not be made durable; it is kept in memory");
    return false;
}

// On failure the descriptor is closed and set to -1, so nothing is appended behind a possibly
// partial record; the next add() goes through rewriteLocked() instead.
bool PendingGrants::writeRecordLocked(const Grant& grant) {
    if (writeAll(m_fd, encodeRecord(grant)) && ::fdatasync(m_fd) == 0) {
        return true;
    }
    ::close(m_fd);
    m_fd = -1;
    return false;
}

// Writes every entry still in the list, including taken ones not yet forgotten, because their
// booking may not be durable. The new contents go to a temporary file that is synced and then
// renamed over the old one, so a kill part-way leaves either the old file or the new one whole.
bool PendingGrants::rewriteLocked() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    std::string contents = encodeHeader(m_lastSequence);
    for (const Entry& entry : m_entries) {
        contents += encodeRecord(entry.grant);
    }
    const std::string path = m_folder + "/" + kFileName;
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    written = written && ::rename(temp.c_str(), path.c_str()) == 0 && syncFolder(m_folder);
    if (!written) {
        engine::log("pending grants: writing %s failed; grants not yet booked are kept in memory",
                    path.c_str());
        return false;
    }
    for (Entry& entry : m_entries) {
        entry.durable = true;
    }
    // The old descriptor would still refer to the replaced file, so appending needs a newly opened
    // one.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return m_fd >= 0;
}

std::vector<PendingGrants::Grant> PendingGrants::take(uint64_t bookedMark) {
    std::lock_guard lock(m_mutex);
    if (bookedMark > m_lastSequence) {
        // A previous run booked grants that the file does not show (their write failed): sequences move
        // on past its mark, so that this run's grants are never taken for booked ones at the next start.
        m_lastSequence = bookedMark;
        // With a mark of 9 and a last sequence of 5, a grant added in this process as 5 becomes
        // 10, while a file record numbered 4 keeps its number and is skipped below as booked.
        bool renumbered = false;
        for (Entry& entry : m_entries) {
            if (!entry.fromFile && !entry.taken && entry.grant.sequence <= bookedMark) {
                entry.grant.sequence = ++m_lastSequence;
                renumbered = true;
            }
        }
        // Ascending order must hold again here, since bookPendingGrants takes the last returned
        // grant's sequence as its new mark.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.grant.sequence < b.grant.sequence; });
        if (renumbered && m_usable) {
            rewriteLocked();
        }
    }
    std::vector<Grant> grants;
    for (Entry& entry : m_entries) {
        if (entry.taken) {
            continue;
        }
        // Records at or below the mark are also flagged as taken though not returned; without the
        // flag forget() would never remove them.
        entry.taken = true;
        if (!(entry.fromFile && entry.grant.sequence <= bookedMark)) {
            grants.push_back(entry.grant);
        }
    }
    return grants;
}

void PendingGrants::forget(uint64_t sequence) {
    std::lock_guard lock(m_mutex);
    bool inFile = false;
    // An entry not yet taken stays whatever its number, since nobody has been given it to book.
    // The flag is captured by reference because remove_if may copy the predicate.
    auto booked = [&](const Entry& entry) {
        bool gone = entry.taken && entry.grant.sequence <= sequence;
        inFile |= gone && entry.durable;
        return gone;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), booked), m_entries.end());
    // Raised before the rewrite so that the new header carries it; even with no records left, the
    // next start continues above this number.
    m_lastSequence = std::max(m_lastSequence, sequence);
    if (inFile && m_usable) {
        rewriteLocked();
    }
}
