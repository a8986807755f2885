#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line of the bingo program.
struct DesktopOptions {
    bool help = false;
    bool headless = false;
    bool verbose = false;   // the diagnostic log on the console too, not only in bingo.log
    std::string dataDir;    // empty: $XDG_DATA_HOME/bingo or ~/.local/share/bingo
    std::string deviceId;   // the save key's source; empty gives the all-zero key
    std::string configUrl;  // empty: the embedded configuration server
    std::string assetDir;   // empty: the pack next to the build
    std::optional<long> seed;
    std::optional<double> speed;  // virtual seconds per real second (headless); 0 = as fast as possible
    std::optional<double> quitAfter;
    std::string screenshot;
    std::optional<double> screenshotAt;
    std::string tourDir;
    std::string layoutCheck;  // with the tour: the layout check's findings, one line per defect, here
    std::optional<int> autoplayRounds;
    int width = 960;
    int height = 640;
    std::string renderer = "sdl";  // "sdl" (SDL's renderer) or "gles2" (the phone's OpenGL ES 2.0 one)
    std::string referenceDir;      // gles2: each picture taken is also drawn by the SDL renderer, here
    bool firstFrame = false;       // print when the first frame was presented, then quit (start-up bench)
};

struct DesktopOptionsResult {
    DesktopOptions options;
    std::string error;  // non-empty: bad command line
};

DesktopOptionsResult parseDesktopOptions(const std::vector<std::string>& args);
std::string desktopUsage();

// The configuration host for a --config-url value: "http://h:p" from "http://h:p" or
// "http://h:p/bingo/android.conf"; empty for anything that is not an http(s) URL.
std::string configHostFromUrl(const std::string& url);

// $XDG_DATA_HOME/bingo, else $HOME/.local/share/bingo, else ./bingo-data.
std::string defaultDataDir();
