/*
 * Gives each test an open settings store in a folder of its own and collects log lines under a
 * mutex. Tests can reopen the store to see what reached the disk, or go past the save classes to
 * read and write raw settings values.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/Settings.h"

// A fresh settings store in its own temporary folder for each test, and a capture of the log.
class TempSaveStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bingo-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_TRUE(engine::Settings::shared().open(m_folder));
        // Installed after open(), so lines logged by that first opening are not captured, while
        // those of a relaunch are.
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        });
    }

    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        engine::setLogSink(nullptr);
        // The store is closed before its folder is deleted.
        engine::Settings::shared().close();
        std::filesystem::remove_all(m_folder);
    }

    // Closes and reopens the store from disk, as a new launch would.
    void relaunch() {
        engine::Settings::shared().close();
        ASSERT_TRUE(engine::Settings::shared().open(m_folder));
    }

    static std::string stored(const std::string& key) {
        return engine::Settings::shared().getString(key, "");
    }
    static void store(const std::string& key, const std::string& value) {
        engine::Settings::shared().setString(key, value);
        engine::Settings::shared().flush();
    }

    std::vector<std::string> logLines() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_log;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.clear();
    }
    int logLinesContaining(const std::string& part) {
        int n = 0;
        // Works on the copy from logLines(), so the mutex is not held during the search.
        for (const std::string& line : logLines()) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::string m_folder;

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
