#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/SettingsStorage.h"

namespace test_support {

// An in-memory disk that keeps apart what was written and what was made durable, the way a power cut
// sees it: file data becomes durable on sync, created and renamed names on a sync of the folder.
// It can be told to fail (crash) at its n-th mutating call; every later call fails too. A crash in
// the middle of a write writes half the bytes.
class SimulatedDisk {
public:
    // What survives the crash, beyond what was made durable.
    struct Survival {
        bool unsyncedNames = false;    // renames and creations not yet synced in their folder
        double unsyncedDataShare = 0;  // share of each unsynced write's bytes that landed (a torn write)
        bool lastBytesLanded = false;  // the share is the write's last bytes, not its first
    };

    std::unique_ptr<engine::SettingsStorage> storage();

    // Mutating calls made so far (open for writing, write, sync, rename, folder sync).
    int operations() const { return m_operations; }
    // The call with this index (counted from 0) fails and everything after it: a crash.
    void crashAtOperation(int index) { m_crashAt = index; }
    bool crashed() const { return m_crashed; }

    // The disk as the next boot finds it.
    SimulatedDisk afterCrash(Survival survival) const;

    // Reads of `path` fail (an I/O error, a file made unreadable) while set.
    void setUnreadable(const std::string& path, bool unreadable);

    bool hasFile(const std::string& path) const { return m_currentNames.count(path) != 0; }
    std::string contents(const std::string& path) const;

private:
    friend class SimulatedStorage;
    friend class SimulatedFile;
    struct Write {
        size_t offset = 0;
        std::string bytes;
    };
    struct Inode {
        std::string durable;
        std::string current;
        // Since the last sync: emptied on opening, and the writes in order.
        bool truncated = false;
        std::vector<Write> unsynced;
    };
    static void apply(std::string& file, size_t offset, std::string_view bytes);

    // True when the call may go ahead; counts it and trips the crash.
    bool beginOperation();

    std::map<std::string, int> m_durableNames;
    std::map<std::string, int> m_currentNames;
    std::map<int, Inode> m_inodes;
    std::set<std::string> m_folders;
    std::set<std::string> m_unreadable;
    int m_nextInode = 1;
    int m_operations = 0;
    int m_crashAt = -1;
    bool m_crashed = false;
};

}  // namespace test_support
