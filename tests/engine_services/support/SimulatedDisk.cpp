/*
 * Plays file operations against in-memory inodes, so that a test can stop them at a chosen call
 * and see what a reboot would find. Opening for writing, writing, syncing and renaming first pass
 * beginOperation, which counts them and trips the crash. Writes change the current bytes and join
 * a list of unsynced writes; a file sync makes the bytes durable, a folder sync the names.
 * afterCrash builds a second disk from the durable state plus whatever the caller lets survive.
 */
#include "SimulatedDisk.h"

namespace test_support {

class SimulatedFile final : public engine::SettingsFile {
public:
    SimulatedFile(SimulatedDisk& disk, int inode) : m_disk(disk), m_inode(inode) {}

    bool writeAt(uint64_t offset, std::string_view bytes) override {
        auto& inode = m_disk.m_inodes[m_inode];
        // Read before beginOperation, which may set the flag. Only the call that trips the crash
        // leaves half its bytes (2 of 5); later calls leave none.
        bool wasCrashed = m_disk.m_crashed;
        if (!m_disk.beginOperation()) {
            if (!wasCrashed) {
                // The crash hit this write: half of it reached the file.
                write(inode, static_cast<size_t>(offset), bytes.substr(0, bytes.size() / 2));
            }
            return false;
        }
        write(inode, static_cast<size_t>(offset), bytes);
        return true;
    }

    bool sync() override {
        if (!m_disk.beginOperation()) {
            return false;
        }
        auto& inode = m_disk.m_inodes[m_inode];
        inode.durable = inode.current;
        inode.truncated = false;
        inode.unsynced.clear();
        return true;
    }

private:
    static void write(SimulatedDisk::Inode& inode, size_t offset, std::string_view bytes) {
        SimulatedDisk::apply(inode.current, offset, bytes);
        // Recorded as well as applied, because afterCrash replays these writes over the durable
        // bytes.
        inode.unsynced.push_back({offset, std::string(bytes)});
    }

    SimulatedDisk& m_disk;
    int m_inode;
};

class SimulatedStorage final : public engine::SettingsStorage {
public:
    explicit SimulatedStorage(SimulatedDisk& disk) : m_disk(disk) {}

    bool createFolder(const std::string& path) override {
        m_disk.m_folders.insert(path);
        return true;
    }

    ReadResult readFile(const std::string& path, std::string& contents) override {
        auto found = m_disk.m_currentNames.find(path);
        if (found == m_disk.m_currentNames.end()) {
            return ReadResult::Missing;
        }
        // Checked after the lookup, so a marked path that has no file still gives Missing.
        if (m_disk.m_unreadable.count(path) != 0) {
            return ReadResult::Failed;
        }
        contents = m_disk.m_inodes[found->second].current;
        return ReadResult::Ok;
    }

    std::unique_ptr<engine::SettingsFile> openForWriting(const std::string& path, bool truncate) override {
        if (!m_disk.beginOperation()) {
            return nullptr;
        }
        auto found = m_disk.m_currentNames.find(path);
        int inode = 0;
        if (found == m_disk.m_currentNames.end()) {
            inode = m_disk.m_nextInode++;
            m_disk.m_inodes[inode] = {};
            // The name is only current until syncFolder: a crash before that can lose the file
            // even if its bytes were synced.
            m_disk.m_currentNames[path] = inode;
        } else {
            inode = found->second;
            if (truncate) {
                auto& emptied = m_disk.m_inodes[inode];
                emptied.current.clear();
                emptied.truncated = true;
                // Earlier unsynced writes went into content that is now emptied, so they must not
                // be replayed. The durable bytes stay until the next sync.
                emptied.unsynced.clear();
            }
        }
        return std::make_unique<SimulatedFile>(m_disk, inode);
    }

    bool rename(const std::string& from, const std::string& to) override {
        if (!m_disk.beginOperation()) {
            return false;
        }
        auto found = m_disk.m_currentNames.find(from);
        if (found == m_disk.m_currentNames.end()) {
            return false;
        }
        // Only the name moves. An inode that the target name had before stays in the map, since
        // the durable names may still lead to it after a crash.
        m_disk.m_currentNames[to] = found->second;
        m_disk.m_currentNames.erase(from);
        return true;
    }

    bool syncFolder(const std::string& path) override {
        if (!m_disk.beginOperation()) {
            return false;
        }
        // One folder holds every file of a store, so a folder sync makes every name durable.
        m_disk.m_durableNames = m_disk.m_currentNames;
        return true;
    }

private:
    SimulatedDisk& m_disk;
};

std::unique_ptr<engine::SettingsStorage> SimulatedDisk::storage() {
    return std::make_unique<SimulatedStorage>(*this);
}

bool SimulatedDisk::beginOperation() {
    if (m_crashed) {
        return false;
    }
    int index = m_operations++;
    // The default crash index of -1 never matches the counter. With index 2, two calls succeed,
    // the third trips the crash, and the count stays at 3.
    if (index == m_crashAt) {
        m_crashed = true;
        return false;
    }
    return true;
}

SimulatedDisk SimulatedDisk::afterCrash(Survival survival) const {
    SimulatedDisk rebooted;
    rebooted.m_folders = m_folders;
    rebooted.m_nextInode = m_nextInode;
    const auto& names = survival.unsyncedNames ? m_currentNames : m_durableNames;
    for (const auto& [path, id] : names) {
        const Inode& inode = m_inodes.at(id);
        // An emptying not yet synced either never happened or took the old bytes with it.
        std::string kept = inode.truncated && survival.unsyncedDataShare > 0 ? std::string() : inode.durable;
        for (const Write& write : inode.unsynced) {
            size_t landed =
                static_cast<size_t>(static_cast<double>(write.bytes.size()) * survival.unsyncedDataShare);
            // For a 10-byte write and a share of 0.5, 5 bytes land: the first five at the write's
            // offset, or with lastBytesLanded the last five at offset + 5. A share of 0 leaves an
            // empty piece, which apply ignores.
            size_t skipped = survival.lastBytesLanded ? write.bytes.size() - landed : 0;
            apply(kept, write.offset + skipped, std::string_view(write.bytes).substr(skipped, landed));
        }
        // What was kept becomes both durable and current, with nothing pending. The new disk also
        // starts with no crash set, a count of 0 and no unreadable paths.
        rebooted.m_inodes[id] = {kept, kept, false, {}};
        rebooted.m_currentNames[path] = id;
        rebooted.m_durableNames[path] = id;
    }
    return rebooted;
}

void SimulatedDisk::setUnreadable(const std::string& path, bool unreadable) {
    if (unreadable) {
        m_unreadable.insert(path);
    } else {
        m_unreadable.erase(path);
    }
}

void SimulatedDisk::apply(std::string& file, size_t offset, std::string_view bytes) {
    // An empty write must not lengthen the file, even at an offset past its end.
    if (bytes.empty()) {
        return;
    }
    // A gap before the offset is filled with NUL bytes: 3 bytes written at offset 4 of a 2-byte
    // file give 7 bytes, with NULs at 2 and 3.
    if (file.size() < offset + bytes.size()) {
        file.resize(offset + bytes.size(), '\0');
    }
    file.replace(offset, bytes.size(), bytes);
}

std::string SimulatedDisk::contents(const std::string& path) const {
    auto found = m_currentNames.find(path);
    return found == m_currentNames.end() ? std::string() : m_inodes.at(found->second).current;
}

}  // namespace test_support
