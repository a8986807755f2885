#pragma once

#include <string>

namespace engine {

// The key-value settings store (bools and strings) kept in the data folder.
// set* changes memory; flush() makes every change durable before it returns.
// Game thread only.
class Settings {
public:
    static Settings& shared();

    // Opens (or creates) the store in `folder`; replays what a crash may have left. Returns false
    // and keeps an empty in-memory store when the folder cannot be used.
    bool open(const std::string& folder);
    void close();

    bool getBool(const std::string& key, bool fallback = false) const;
    void setBool(const std::string& key, bool value);
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setString(const std::string& key, const std::string& value);
    bool contains(const std::string& key) const;

    // Durable when it returns true.
    bool flush();
};

}  // namespace engine
