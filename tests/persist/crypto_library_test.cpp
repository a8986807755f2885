/*
 * Asks for a crypto library under a name that cannot be opened and expects a null result and two
 * log lines: the cause, then its effect on the records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "persist/CryptoLibrary.h"

namespace {

TEST(CryptoLibrary, WithoutLibcryptoThereIsNoCipherAndTheLogSaysTheRecordsAreKept) {
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::unique_ptr<const CryptoLibrary> crypto = openCryptoLibrary("libcrypto-not-here.so.3");
    // Removed here because the sink refers to the local `lines`.
    engine::setLogSink(nullptr);

    EXPECT_EQ(crypto, nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("save cipher: cannot open libcrypto-not-here.so.3"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("no record can be sealed or opened; the stored ones are kept"), std::string::npos)
        << lines[1];
}

}  // namespace
