// Where the ES 2.0 and EGL libraries are opened on demand, a machine without them (or with a library
// lacking a function) gets one log line and no table, never a crash at the first call.
#ifdef ENGINE_LIBRARIES_ON_DEMAND
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/gles2/Gles2Functions.h"
#include "engine/backend/gles2/offscreen/EglFunctions.h"
#include "engine/services/Log.h"

namespace {

bool loadGles2From(const char* fileName) {
    engine::Gles2Functions table;
    return engine::loadGles2Functions(fileName, table);
}

bool loadEglFrom(const char* fileName) {
    engine::EglFunctions table;
    return engine::loadEglFunctions(fileName, table);
}

TEST(LibraryLoading, AMissingLibraryOrFunctionIsOneLogLineAndNoTable) {
    const struct {
        bool (*load)(const char* fileName);
        const char* fileName;
        const char* logged;
    } cases[] = {
        {loadGles2From, "libGLESv2-not-installed.so.2", "gles2: cannot open libGLESv2-not-installed.so.2"},
        {loadEglFrom, "libEGL-not-installed.so.1", "egl: cannot open libEGL-not-installed.so.1"},
        // A library without them: the first function missing is named.
        {loadGles2From, "libm.so.6", "gles2: libm.so.6 has no glActiveTexture"},
        {loadEglFrom, "libm.so.6", "egl: libm.so.6 has no eglBindAPI"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        const bool loaded = c.load(c.fileName);
        engine::setLogSink(nullptr);
        EXPECT_FALSE(loaded) << c.fileName;
        ASSERT_EQ(lines.size(), 1u) << c.fileName;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
}

}  // namespace
#endif
