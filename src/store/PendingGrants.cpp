/*
 * Holds grants in memory and in an append-only file of fixed-size, checksummed records, from their
 * report until their booking is durable. A grant enters through add(), goes out once through
 * take(), and leaves memory and then the file through forget() or forgetBooked(). m_entries is
 * kept in sequence order under m_mutex, next to the tickets that tell waiting adds which writes
 * are synced. When the file is new, damaged, lost or holds booked grants, rewrite() builds it
 * again from m_entries. Nothing reaches the disk before open(); grants added earlier are
 * renumbered behind those in the file.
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

std::string encodeHeader(uint64_t lastSequence) {
    std::string header(kMagic, 4);
    putU32(header, kVersion);
    putU64(header, lastSequence);
    // The argument is evaluated before the append, so the checksum covers the 16 bytes written so
    // far and not itself; encodeRecord() relies on the same order.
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

// write() may take only part of the bytes or be interrupted by a signal, so this goes on with the
// rest. On false, an unknown part of the bytes may already be in the file.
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

// A rename is an entry in its folder, so it survives a power cut only once the folder itself is
// synced.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Missing lets open() create a new file; Failed must not, because grants may be in the file that
// could not be read.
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

// Owns the descriptor and is shared, so a caller that is syncing without the lock keeps it open
// even when m_file is reset or replaced meanwhile.
struct PendingGrants::File {
    explicit File(int descriptor) : fd(descriptor) {}
    ~File() { ::close(fd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    const int fd;
};

PendingGrants& PendingGrants::shared() {
    // Never destroyed: host threads may still add while the process ends.
    static PendingGrants* grants = new PendingGrants();
    return *grants;
}

// The rewriting thread uses this object, and destroying a std::thread that was not joined would
// end the process.
PendingGrants::~PendingGrants() {
    waitForRewrite();
}

bool PendingGrants::open(const std::string& folder) {
    std::unique_lock lock(m_mutex);
    if (m_opened) {
        return m_file != nullptr;
    }
    // Set before anything can fail: the file is read once per object, and add() stops treating the
    // folder as not yet known.
    m_opened = true;
    m_folder = folder;
    // "/data//" becomes "/data"; the size check keeps a plain "/" from becoming empty.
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
        size_t at = kHeaderSize;
        if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
            getU32(bytes, 4) != kVersion || getU32(bytes, 16) != checksum(bytes.substr(0, 16))) {
            // A bad header does not condemn the records, since each has its own checksum. They are
            // still read from offset 20, and the last sequence then comes from them alone.
            repair = true;
        } else {
            // The header's count matters once booked records have left the file: without it
            // numbering would start again below the booked mark, and new grants would pass for
            // booked at the next start.
            last = getU64(bytes, 8);
        }
        size_t damaged = 0;
        // The min() keeps the unsigned subtraction from wrapping when the file is shorter than its
        // header. A file of 65 bytes gives records at 20 and 40; the 5 bytes left at 60 end the
        // loop and count as a torn tail.
        for (; bytes.size() - std::min(at, bytes.size()) >= kRecordSize; at += kRecordSize) {
            std::string_view record = bytes.substr(at, kRecordSize);
            const uint32_t kind = getU32(record, 8);
            if (getU32(record, 16) != checksum(record.substr(0, 16)) ||
                (kind != static_cast<uint32_t>(Kind::Purchase) &&
                 kind != static_cast<uint32_t>(Kind::FreeCredits))) {
                // Records have a fixed size, so the loop steps over a damaged one and still finds
                // those behind it.
                ++damaged;
                continue;
            }
            Entry entry;
            entry.grant =
                Grant{getU64(record, 0), static_cast<Kind>(kind), static_cast<int32_t>(getU32(record, 12))};
            entry.fromFile = true;
            entry.inFile = true;
            // Records appended after the header was written have higher sequences than the header
            // knows of.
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
    // Grants already taken were handed out for booking and are dropped here. With 7 as the file's
    // last sequence and grants 1, 2 and 3 held, of which 1 is taken, the others become 8 and 9.
    for (Entry& entry : m_entries) {
        if (!entry.taken) {
            entry.grant.sequence = ++last;
            held.push_back(entry);
        }
    }
    m_lastSequence = last;
    m_entries = std::move(fromFile);
    m_entries.insert(m_entries.end(), held.begin(), held.end());
    // Set before the steps below can fail, so that a later add() may still try a rewrite of its
    // own.
    m_usable = true;
    if (repair || !held.empty()) {
        return rewrite(lock);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        engine::log("pending grants: cannot open %s for writing; purchases are kept in memory only",
                    path.c_str());
        return false;
    }
    m_file = std::make_shared<File>(fd);
    return true;
}

bool PendingGrants::add(Kind kind, int32_t value) {
    std::unique_lock lock(m_mutex);
    Entry entry;
    // The grant goes into memory first, so it can be booked in this process whatever happens to
    // the file.
    entry.grant = Grant{++m_lastSequence, kind, value};
    m_entries.push_back(entry);
    if (!m_opened) {
        if (!m_heldLogged) {
            engine::log("pending grants: no data folder yet; grants are kept in memory until it is given");
            m_heldLogged = true;
        }
        return false;
    }
    if (const uint64_t ticket = writeRecordLocked(entry.grant); ticket != 0) {
        // back() is still this grant, because the lock has been held since the push.
        // waitSyncedLocked() may release it, after which other adds can have followed.
        m_entries.back().inFile = true;
        if (waitSyncedLocked(lock, ticket)) {
            return true;
        }
    }
    // A write or sync that failed leaves the file's end unknown: the whole file is written anew.
    if (m_usable && rewrite(lock)) {
        return true;
    }
    engine::log("pending grants: the grant could not be made durable; it is kept in memory");
    return false;
}

uint64_t PendingGrants::writeRecordLocked(const Grant& grant) {
    if (!m_file) {
        return 0;
    }
    const std::string record = encodeRecord(grant);
    if (!writeAll(m_file->fd, record)) {
        // A failed write may have left half a record at the end. Dropping the handle keeps further
        // records from being appended behind it and leads the callers to a rewrite.
        m_file.reset();
        return 0;
    }
    if (m_rewriting) {
        m_rewriteTail += record;
    }
    // Tickets start at 1, which leaves 0 free to mean failure. They count writes, not grants: a
    // grant whose write failed has a sequence but no ticket.
    return ++m_writtenTicket;
}

bool PendingGrants::waitSyncedLocked(std::unique_lock<std::mutex>& lock, uint64_t ticket) {
    for (;;) {
        // Checked before the failures: a write lost with a failed sync still counts as durable
        // once a rewrite has covered its ticket.
        if (m_syncedTicket >= ticket) {
            return true;
        }
        if (m_failedTicket >= ticket) {
            return false;
        }
        if (!m_syncing && !m_folderSyncPending && m_file) {
            // This caller syncs for every record written so far; the others wait for its result.
            m_syncing = true;
            const std::shared_ptr<File> file = m_file;
            // Taken before the lock is released, since records written during the sync may not be
            // covered. If tickets 7, 8 and 9 are written when the caller of 7 gets here, its sync
            // answers for all three, while a ticket 10 written meanwhile waits for the next one.
            const uint64_t target = m_writtenTicket;
            const uint64_t version = m_fileVersion;
            lock.unlock();
            const bool synced = ::fdatasync(file->fd) == 0;
            lock.lock();
            m_syncing = false;
            ++m_syncs;
            if (!synced) {
                engine::log("pending grants: syncing %s failed", kFileName);
                m_failedTicket = std::max(m_failedTicket, target);
                // A rewrite may have put a new file in place during the sync; that one is not to
                // blame and stays open.
                if (m_file == file) {
                    m_file.reset();
                }
            } else if (version == m_fileVersion) {
                // A sync of a file that a rewrite replaced meanwhile covers nothing of the new one.
                m_syncedTicket = std::max(m_syncedTicket, target);
            }
            m_changed.notify_all();
            continue;
        }
        if (!m_file && !m_syncing && !m_folderSyncPending && !m_rewriting) {
            return false;  // the file was lost; the caller rewrites it
        }
        // Woken at the end of any sync or rewrite; the loop then checks every condition again, so
        // a wake-up meant for another caller does no harm.
        m_changed.wait(lock);
    }
}

// Grants that are taken but not yet forgotten are written too, because their booking may not be
// durable. At the next start the booked mark tells take() to skip them.
std::string PendingGrants::contentsLocked() const {
    std::string contents = encodeHeader(m_lastSequence);
    for (const Entry& entry : m_entries) {
        contents += encodeRecord(entry.grant);
    }
    return contents;
}

// The lock is held on entry and on return but released twice in between, so callers must not keep
// references or iterators into m_entries across the call.
bool PendingGrants::rewrite(std::unique_lock<std::mutex>& lock) {
    // One rewrite at a time, as they share the temporary file's name and m_rewriteTail.
    m_changed.wait(lock, [&] { return !m_rewriting; });
    m_rewriting = true;
    m_rewriteTail.clear();
    const std::string contents = contentsLocked();
    const uint64_t covered = m_writtenTicket;
    // Kept beside the ticket because the copy also holds grants whose own write failed, and those
    // can only be recognised by sequence.
    const uint64_t coveredSequence = m_lastSequence;
    const std::string path = m_folder + "/" + kFileName;
    const std::string temp = path + ".tmp";
    lock.unlock();

    // O_TRUNC discards what an interrupted rewrite left behind. The real file stays untouched
    // until the rename, so a failure up to then loses nothing it held.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && writeAll(fd, contents) && ::fsync(fd) == 0;

    lock.lock();
    // The switch: the records written to the old file meanwhile follow in the new one (synced by the
    // next add's sync, like any fresh record), then the rename. Nothing is synced with the lock held.
    written = written && writeAll(fd, m_rewriteTail) && ::rename(temp.c_str(), path.c_str()) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (written) {
        const int appendFd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // The old file is closed when its last holder lets go, which may be a caller still syncing
        // it.
        m_file = appendFd >= 0 ? std::make_shared<File>(appendFd) : nullptr;
        ++m_fileVersion;
        m_folderSyncPending = true;
    }
    m_rewriting = false;
    m_rewriteTail.clear();
    lock.unlock();
    const bool folderSynced = written && syncFolder(m_folder);
    lock.lock();
    m_folderSyncPending = false;
    const bool durable = written && folderSynced;
    if (durable) {
        // Adds waiting for these tickets succeed without a sync of their own; records written
        // after the copy was made have higher tickets and still need one.
        m_syncedTicket = std::max(m_syncedTicket, covered);
        for (Entry& entry : m_entries) {
            entry.inFile = entry.inFile || entry.grant.sequence <= coveredSequence;
        }
    } else {
        engine::log("pending grants: writing %s failed; grants not yet booked are kept in memory",
                    path.c_str());
    }
    m_changed.notify_all();
    return durable && m_file != nullptr;
}

std::vector<PendingGrants::Grant> PendingGrants::take(uint64_t bookedMark, size_t limit) {
    std::unique_lock lock(m_mutex);
    if (bookedMark > m_lastSequence) {
        // A previous run booked grants that the file does not show (their write failed): sequences move
        // on past its mark, so that this run's grants are never taken for booked ones at the next start.
        m_lastSequence = bookedMark;
        bool renumbered = false;
        for (Entry& entry : m_entries) {
            // Grants from the file keep their numbers, since for them a number up to the mark
            // means booked. With 5 as the last sequence and a mark of 8, a grant added in this
            // process as 6 becomes 9.
            if (!entry.fromFile && !entry.taken && entry.grant.sequence <= bookedMark) {
                entry.grant.sequence = ++m_lastSequence;
                renumbered = true;
            }
        }
        // Renumbering can break the ascending order that the limit below and the caller, which
        // takes the last grant's sequence as its new mark, depend on.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.grant.sequence < b.grant.sequence; });
        if (renumbered && m_usable) {
            rewrite(lock);
        }
    }
    std::vector<Grant> grants;
    for (Entry& entry : m_entries) {
        if (entry.taken) {
            continue;
        }
        const bool booked = entry.fromFile && entry.grant.sequence <= bookedMark;
        // Booked grants do not count towards the limit. With sequences 2 to 6 in the file, a mark
        // of 3 and a limit of 2, grants 2 and 3 are only marked as taken, 4 and 5 are returned,
        // and 6 waits for the next call.
        if (!booked && grants.size() >= limit) {
            break;
        }
        entry.taken = true;
        if (!booked) {
            grants.push_back(entry.grant);
        }
    }
    return grants;
}

bool PendingGrants::hasUntaken() {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.taken; });
}

bool PendingGrants::eraseBooked(uint64_t sequence) {
    bool inFile = false;
    auto booked = [&](const Entry& entry) {
        // A grant that was not taken stays even when its sequence is low enough, as nobody has
        // booked it.
        bool gone = entry.taken && entry.grant.sequence <= sequence;
        inFile |= gone && entry.inFile;
        return gone;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), booked), m_entries.end());
    m_lastSequence = std::max(m_lastSequence, sequence);
    return inFile;
}

void PendingGrants::forget(uint64_t sequence) {
    std::unique_lock lock(m_mutex);
    const bool inFile = eraseBooked(sequence);
    if (inFile && m_usable) {
        rewrite(lock);
    }
}

void PendingGrants::forgetOnceDurable(uint64_t sequence, uint64_t flush) {
    // Several bookings merge into one wait for the latest flush, so the file is rewritten once for
    // all of them. These two fields are used without the lock, which is why they belong to the
    // game thread.
    m_forgetSequence = std::max(m_forgetSequence, sequence);
    m_forgetAfterFlush = std::max(m_forgetAfterFlush, flush);
}

bool PendingGrants::forgetBooked(uint64_t durableFlushes) {
    // Sequences are given out from 1, so 0 can stand for nothing waiting.
    if (m_forgetSequence == 0) {
        return false;
    }
    if (durableFlushes < m_forgetAfterFlush) {
        return true;
    }
    const uint64_t sequence = m_forgetSequence;
    m_forgetSequence = 0;
    m_forgetAfterFlush = 0;
    std::unique_lock lock(m_mutex);
    const bool inFile = eraseBooked(sequence);
    if (!inFile || !m_usable || m_rewriterRunning) {
        // A rewrite already on its way takes the grants it finds, so these leave the file with the next.
        return false;
    }
    lock.unlock();
    // A finished thread stays joinable until it is joined, and assigning over a joinable
    // std::thread ends the process. m_rewriterRunning was false, so this wait is short.
    waitForRewrite();
    lock.lock();
    m_rewriterRunning = true;
    // The thread gets the lock only after this function has released it. rewrite() returns with
    // the lock held, so m_rewriterRunning is cleared under it as well.
    m_rewriter = std::thread([this] {
        std::unique_lock rewriting(m_mutex);
        rewrite(rewriting);
        m_rewriterRunning = false;
    });
    return false;
}

void PendingGrants::waitForRewrite() {
    if (m_rewriter.joinable()) {
        m_rewriter.join();
    }
}

uint64_t PendingGrants::syncs() {
    std::lock_guard lock(m_mutex);
    return m_syncs;
}
