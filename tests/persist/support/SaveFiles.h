#pragma once

#include <string>

namespace test_support {

// A new empty folder for save files, on a memory file system when the machine has one (tests that open
// a store thousands of times spend their time in syncs otherwise); empty on failure.
std::string makeFastTempFolder(const std::string& prefix);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

}  // namespace test_support
