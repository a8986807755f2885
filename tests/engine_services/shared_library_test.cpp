/*
 * Opens shared libraries by name and checks that a function found in one works, while a failed
 * open or find gives a null pointer and one log line.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/SharedLibrary.h"
#include "support/LogCapture.h"

namespace {

bool anyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(SharedLibrary, FindsTheFunctionsOfALibraryItOpens) {
    const engine::SharedLibrary maths = engine::SharedLibrary::open("libm.so.6", "test");
    ASSERT_TRUE(maths.isOpen());
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.find("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsOneLogLineAndNoFunction) {
    test_support::LogCapture log;
    const engine::SharedLibrary missing = engine::SharedLibrary::open("libnot-installed-here.so.9", "audio");
    EXPECT_FALSE(missing.isOpen());
    // Starts non-null, so the null check below shows that a failed find clears the pointer instead
    // of leaving it alone.
    void (*function)() = reinterpret_cast<void (*)()>(&std::abort);
    EXPECT_FALSE(missing.find("anything", function));
    EXPECT_EQ(function, nullptr);
    // The failed open accounts for this line; the find on the unopened library adds none.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(anyLineHas(log.lines(), "audio: cannot open libnot-installed-here.so.9"));

    // Drops the first failure's line, so the next count covers only the missing function.
    log.clear();
    const engine::SharedLibrary maths = engine::SharedLibrary::open("libm.so.6", "test");
    EXPECT_FALSE(maths.find("no_such_function_in_libm", function));
    EXPECT_EQ(function, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(anyLineHas(log.lines(), "test: libm.so.6 has no no_such_function_in_libm"));
}

}  // namespace
