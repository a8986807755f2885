// bingo: the game on a Linux desktop. With no arguments it opens a window and plays on the embedded
// configuration server; see --help for the rest.

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopOptions.h"
#include "GameSession.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DesktopOptionsResult parsed = parseDesktopOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "bingo: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", desktopUsage().c_str());
        return 0;
    }
    return runGameSession(parsed.options, argv[0]);
}
