#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Random.h"
#include "engine/services/SettingsStorage.h"

namespace test_support {

// A model of a disk for power cuts, safe to use from several threads (the settings store's flusher
// writes beside the game thread). A file's data is durable once synced; a name (a created or renamed
// file) once its folder is synced. A cut keeps what was durable plus any subset of the later writes of
// each file, each write torn at 512-byte sector boundaries (any subset of its sectors), applied in order,
// and a prefix of the later name changes (a file system's metadata journal keeps their order).
class PowerCutDisk {
public:
    static constexpr size_t kSector = 512;

    PowerCutDisk() = default;
    PowerCutDisk(const PowerCutDisk& other) {
        std::lock_guard lock(other.m_mutex);
        copyFrom(other);
    }
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    // A storage on this disk; the disk must outlive it.
    std::unique_ptr<engine::SettingsStorage> storage();

    // Called after every mutating call, with the disk's lock held (so the disk stands still): a test
    // takes its cuts there. It must not call back into this disk, except cutLocked().
    void setAfterOperation(std::function<void(const std::string& path, std::string_view written)> hook) {
        std::lock_guard lock(m_mutex);
        m_afterOperation = std::move(hook);
    }

    // The disk as a power cut now leaves it. Only from the hook above.
    PowerCutDisk cutLocked(engine::Rand48& random) const {
        PowerCutDisk cut;
        for (const auto& [id, inode] : m_inodes) {
            std::string data = inode.durable;
            for (const Change& change : inode.unsynced) {
                if (random.next() % 2 == 0) {
                    continue;  // this write did not land at all
                }
                if (change.truncate) {
                    data.clear();
                    continue;
                }
                const bool whole = random.next() % 2 == 0;
                for (size_t start = change.offset; start < change.offset + change.bytes.size();) {
                    const size_t sectorEnd = (start / kSector + 1) * kSector;
                    const size_t end = std::min(sectorEnd, change.offset + change.bytes.size());
                    if (whole || random.next() % 2 == 0) {
                        apply(data, start,
                              std::string_view(change.bytes).substr(start - change.offset, end - start));
                    }
                    start = end;
                }
            }
            cut.m_inodes[id].durable = data;
            cut.m_inodes[id].current = data;
        }
        cut.m_names = m_durableNames;
        const size_t landed =
            m_nameChanges.empty() ? 0 : static_cast<size_t>(random.next()) % (m_nameChanges.size() + 1);
        for (size_t i = 0; i < landed; ++i) {
            applyNameChange(cut.m_names, m_nameChanges[i]);
        }
        cut.m_durableNames = cut.m_names;
        cut.m_nextInode = m_nextInode;
        return cut;
    }

    // Data syncs so far, and how many of them ran on the thread that asks.
    int syncs() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_syncThreads.size());
    }
    int syncsOnThisThread() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(
            std::count(m_syncThreads.begin(), m_syncThreads.end(), std::this_thread::get_id()));
    }

    std::string contents(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        auto found = m_names.find(path);
        return found == m_names.end() ? std::string() : m_inodes.at(found->second).current;
    }

    bool hasFile(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        return m_names.count(path) != 0;
    }

private:
    class Storage;
    class File;
    struct Change {
        bool truncate = false;
        size_t offset = 0;
        std::string bytes;
    };
    struct Inode {
        std::string durable;
        std::string current;
        std::vector<Change> unsynced;
    };
    struct NameChange {
        std::string from;  // empty: `to` names a new file
        std::string to;
        int inode = 0;
    };

    static void apply(std::string& file, size_t offset, std::string_view bytes) {
        if (file.size() < offset + bytes.size()) {
            file.resize(offset + bytes.size(), '\0');
        }
        file.replace(offset, bytes.size(), bytes);
    }
    static void applyNameChange(std::map<std::string, int>& names, const NameChange& change) {
        if (!change.from.empty()) {
            names.erase(change.from);
        }
        names[change.to] = change.inode;
    }
    void copyFrom(const PowerCutDisk& other) {
        m_inodes = other.m_inodes;
        m_names = other.m_names;
        m_durableNames = other.m_durableNames;
        m_nameChanges = other.m_nameChanges;
        m_nextInode = other.m_nextInode;
    }
    void changed(const std::string& path, std::string_view written) {
        if (m_afterOperation) {
            m_afterOperation(path, written);
        }
    }
    std::string nameOf(int inode) const {
        for (const auto& [name, id] : m_names) {
            if (id == inode) {
                return name;
            }
        }
        return {};
    }

    mutable std::mutex m_mutex;
    std::map<int, Inode> m_inodes;
    std::map<std::string, int> m_names;
    std::map<std::string, int> m_durableNames;
    std::vector<NameChange> m_nameChanges;  // since the last folder sync
    int m_nextInode = 1;
    std::vector<std::thread::id> m_syncThreads;
    std::function<void(const std::string&, std::string_view)> m_afterOperation;
};

class PowerCutDisk::File final : public engine::SettingsFile {
public:
    File(PowerCutDisk& disk, int inode) : m_disk(disk), m_inode(inode) {}
    bool writeAt(uint64_t offset, std::string_view bytes) override {
        std::lock_guard lock(m_disk.m_mutex);
        Inode& inode = m_disk.m_inodes[m_inode];
        apply(inode.current, static_cast<size_t>(offset), bytes);
        inode.unsynced.push_back(Change{false, static_cast<size_t>(offset), std::string(bytes)});
        m_disk.changed(m_disk.nameOf(m_inode), bytes);
        return true;
    }
    bool sync() override {
        std::lock_guard lock(m_disk.m_mutex);
        Inode& inode = m_disk.m_inodes[m_inode];
        inode.durable = inode.current;
        inode.unsynced.clear();
        m_disk.m_syncThreads.push_back(std::this_thread::get_id());
        m_disk.changed(m_disk.nameOf(m_inode), {});
        return true;
    }

private:
    PowerCutDisk& m_disk;
    const int m_inode;
};

class PowerCutDisk::Storage final : public engine::SettingsStorage {
public:
    explicit Storage(PowerCutDisk& disk) : m_disk(disk) {}
    bool createFolder(const std::string&) override { return true; }
    ReadResult readFile(const std::string& path, std::string& contents) override {
        std::lock_guard lock(m_disk.m_mutex);
        auto found = m_disk.m_names.find(path);
        if (found == m_disk.m_names.end()) {
            return ReadResult::Missing;
        }
        contents = m_disk.m_inodes[found->second].current;
        return ReadResult::Ok;
    }
    std::unique_ptr<engine::SettingsFile> openForWriting(const std::string& path, bool truncate) override {
        std::lock_guard lock(m_disk.m_mutex);
        auto found = m_disk.m_names.find(path);
        int id = 0;
        if (found == m_disk.m_names.end()) {
            id = m_disk.m_nextInode++;
            m_disk.m_inodes[id];
            m_disk.m_names[path] = id;
            m_disk.m_nameChanges.push_back(NameChange{{}, path, id});
        } else {
            id = found->second;
        }
        if (truncate) {
            Inode& inode = m_disk.m_inodes[id];
            inode.current.clear();
            inode.unsynced.push_back(Change{true, 0, {}});
        }
        m_disk.changed(path, {});
        return std::make_unique<File>(m_disk, id);
    }
    bool rename(const std::string& from, const std::string& to) override {
        std::lock_guard lock(m_disk.m_mutex);
        auto found = m_disk.m_names.find(from);
        if (found == m_disk.m_names.end()) {
            return false;
        }
        const NameChange change{from, to, found->second};
        applyNameChange(m_disk.m_names, change);
        m_disk.m_nameChanges.push_back(change);
        m_disk.changed(to, {});
        return true;
    }
    bool syncFolder(const std::string&) override {
        std::lock_guard lock(m_disk.m_mutex);
        m_disk.m_durableNames = m_disk.m_names;
        m_disk.m_nameChanges.clear();
        m_disk.changed({}, {});
        return true;
    }

private:
    PowerCutDisk& m_disk;
};

inline std::unique_ptr<engine::SettingsStorage> PowerCutDisk::storage() {
    return std::make_unique<Storage>(*this);
}

}  // namespace test_support
