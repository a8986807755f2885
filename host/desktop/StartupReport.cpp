#include "StartupReport.h"

#include <chrono>
#include <fstream>
#include <set>

int64_t unixMicrosNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int loadedSharedLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> objects;
    std::string line;
    while (std::getline(maps, line)) {
        // The path is the sixth field; only mapped files whose name has ".so" count (not the program,
        // anonymous memory, [vdso] or fonts and pictures mapped as data).
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const auto base = path.rfind('/');
        if (path.find(".so", base) != std::string::npos)
            objects.insert(path);
    }
    return static_cast<int>(objects.size());
}

std::string startupReportLine() {
    const int64_t now = unixMicrosNow();
    return "first_present_unix_us=" + std::to_string(now) +
           " shared_libraries=" + std::to_string(loadedSharedLibraries());
}
