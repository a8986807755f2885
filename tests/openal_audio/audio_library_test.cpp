// The sound libraries' function tables, as a desktop program opens them at its first sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backend/openal/OpenAlLibrary.h"
#include "engine/backend/openal/VorbisFileLibrary.h"
#include "engine/services/Log.h"

namespace {

bool opensOpenAl(const char* fileName) {
    return engine::loadOpenAlLibrary(fileName).has_value();
}

bool opensVorbisFile(const char* fileName) {
    return engine::loadVorbisFileLibrary(fileName).has_value();
}

// The real library gives every function by the names looked up; a missing library, or another library
// in its place, gives no table and one line saying why.
TEST(AudioLibrary, TheRealLibraryGivesEveryFunctionAnythingElseNoneAndOneLine) {
    struct Case {
        std::function<bool(const char*)> load;
        const char* fileName;
        bool loads;
        const char* logged;  // the one line, when it does not load
    };
    const Case cases[] = {
        {opensOpenAl, "libopenal.so.1", true, ""},
        {opensOpenAl, "libno-openal-here.so.1", false, "audio: cannot open libno-openal-here.so.1"},
        {opensOpenAl, "libvorbisfile.so.3", false, "audio: libvorbisfile.so.3 has no alcOpenDevice"},
        {opensVorbisFile, "libvorbisfile.so.3", true, ""},
        {opensVorbisFile, "libno-vorbisfile-here.so.3", false,
         "audio: cannot open libno-vorbisfile-here.so.3"},
        {opensVorbisFile, "libopenal.so.1", false, "audio: libopenal.so.1 has no ov_open_callbacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        const bool loaded = c.load(c.fileName);
        engine::setLogSink(nullptr);
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
    }
}

}  // namespace
