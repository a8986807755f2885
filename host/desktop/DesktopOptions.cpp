/*
 * Turns the command line into a DesktopOptions, and supplies the help text, the configuration host
 * and the default data folder. parseDesktopOptions reads the arguments from left to right and
 * returns at the first bad one with a message in error, so the options are meaningful only when
 * error is empty. Rules that involve two options are checked after the loop, because the options
 * may come in any order.
 */
#include "DesktopOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Accepts the text only if all of it is one finite number: "1.5" passes, while "1.5x", "nan" and
// "inf" do not. out is written on success only, so a caller's default survives a failure.
bool parseDouble(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it otherwise, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool parseLong(const std::string& text, long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is ten and "0x10" is refused at the x. A number too large for
    // long sets errno and is refused as well.
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    out = v;
    return true;
}

}  // namespace

// Only returns the text; printing is up to the caller. The defaults it names, such as 960x640 and
// sdl, are set in DesktopOptions, so a change there has to be made here too.
std::string desktopUsage() {
    return "usage: bingo [options]\n"
           "With no options: opens a window and plays on the embedded configuration server.\n"
           "  --headless               no window: virtual clock, software rendering offscreen\n"
           "  --data-dir DIR           where the settings file and the diagnostic log bingo.log live\n"
           "                           (default $XDG_DATA_HOME/bingo or ~/.local/share/bingo)\n"
           "  --verbose                print the diagnostic log on the console too\n"
           "  --device-id ID           device identifier the save key is made from\n"
           "  --config-url URL         configuration server (host, or the full .../bingo/android.conf URL)\n"
           "                           instead of the embedded one\n"
           "  --assets DIR|ZIP         the generated asset pack: its folder (default: the build's assets\n"
           "                           folder), or a zip archive laid out as an app's assets (assets.zip)\n"
           "  --seed N                 fixed seed for every random choice\n"
           "  --speed X                headless: virtual seconds per real second (0 = as fast as possible;\n"
           "                           default 1, or 0 with --screenshot / --screenshot-tour)\n"
           "  --quit-after SECONDS     end the game after this many (virtual, when headless) seconds\n"
           "  --screenshot FILE        write the frame shown at --at SECONDS of game time as PNG (then\n"
           "  --at SECONDS             quit unless --quit-after asks for more)\n"
           "  --screenshot-tour DIR    visit every screen and overlay, one PNG each, then quit (non-zero\n"
           "                           exit when one is not reached)\n"
           "  --layout-check FILE      with --screenshot-tour: check the text of every stop (cut off, off\n"
           "                           its panel or the screen, overlapping, low contrast), one line per\n"
           "                           defect in FILE\n"
           "  --autoplay ROUNDS        a bot plays ROUNDS rounds from the lobby, one JSON line per round\n"
           "  --size WxH               window / offscreen size in pixels (default 960x640)\n"
           "  --renderer NAME          sdl (default) or gles2: the phone's OpenGL ES 2.0 renderer, in an\n"
           "                           ES 2.0 window context or, headless, an offscreen EGL context\n"
           "  --reference-dir DIR      with --renderer gles2: every screenshot is also drawn by the sdl\n"
           "                           renderer from the same frame and written here, to compare\n"
           "  --first-frame            print one line once the first frame is presented (its wall-clock\n"
           "                           time and the shared libraries loaded by then), then quit\n"
           "  --help                   this text\n"
           "Keys: Escape = back, F9 = go to the background and back, mouse = touch.\n";
}

DesktopOptionsResult parseDesktopOptions(const std::vector<std::string>& args) {
    DesktopOptionsResult r;
    DesktopOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. Whatever follows is taken, even with a leading dash, which is what lets
        // "--seed -5" work. As the last argument an option has no value, and error is set.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Only sets the flag. Parsing goes on, so a bad argument later in the line still gives
            // an error.
            o.help = true;
        } else if (a == "--first-frame") {
            o.firstFrame = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir))
                return r;
        } else if (a == "--device-id") {
            if (!value(o.deviceId))
                return r;
        } else if (a == "--config-url") {
            if (!value(v))
                return r;
            // The host is worked out here only to test the URL. The full text is stored, and the
            // session derives the host from it again.
            if (configHostFromUrl(v).empty()) {
                r.error = "--config-url needs an http:// or https:// URL";
                return r;
            }
            o.configUrl = v;
        } else if (a == "--assets") {
            if (!value(o.assetDir))
                return r;
        } else if (a == "--seed") {
            long n = 0;
            if (!value(v))
                return r;
            if (!parseLong(v, n)) {
                r.error = "--seed needs a whole number";
                return r;
            }
            o.seed = n;
        } else if (a == "--speed") {
            double x = 0;
            if (!value(v))
                return r;
            // 0 is allowed and means as fast as possible.
            if (!parseDouble(v, x) || x < 0 || x > 1e6) {
                r.error = "--speed needs a number from 0 to 1000000";
                return r;
            }
            o.speed = x;
        } else if (a == "--quit-after" || a == "--at") {
            double s = 0;
            if (!value(v))
                return r;
            // Two options share this branch, so the message uses the name that was typed, and the
            // value goes to the matching field below.
            if (!parseDouble(v, s) || s < 0 || s > 1e7) {
                r.error = a + " needs a number of seconds";
                return r;
            }
            (a == "--at" ? o.screenshotAt : o.quitAfter) = s;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot))
                return r;
        } else if (a == "--screenshot-tour") {
            if (!value(o.tourDir))
                return r;
        } else if (a == "--layout-check") {
            if (!value(o.layoutCheck))
                return r;
        } else if (a == "--autoplay") {
            long n = 0;
            if (!value(v))
                return r;
            // The upper limit also guarantees that the value fits the int it is converted to.
            if (!parseLong(v, n) || n < 1 || n > 1000000) {
                r.error = "--autoplay needs a number of rounds (1 or more)";
                return r;
            }
            o.autoplayRounds = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v))
                return r;
            // Splits at the first x: "960x640" gives 960 and 640. In "960x640x2" the second part
            // is "640x2", which parseLong refuses.
            auto x = v.find('x');
            long w = 0, h = 0;
            // The missing x must be tested first, since the substrings depend on its position. The
            // limits are compared only after both numbers have been parsed.
            if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                r.error = "--size needs WIDTHxHEIGHT (64 to 8192 each)";
                return r;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--renderer") {
            if (!value(v))
                return r;
            if (v != "sdl" && v != "gles2") {
                r.error = "--renderer needs sdl or gles2";
                return r;
            }
            o.renderer = v;
        } else if (a == "--reference-dir") {
            if (!value(o.referenceDir))
                return r;
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    if (o.firstFrame && o.headless) {
        r.error = "--first-frame needs a window (headless frames are not presented)";
        return r;
    }
    // The renderer is sdl unless chosen otherwise, so gles2 has to be asked for explicitly.
    if (!o.referenceDir.empty() && o.renderer != "gles2") {
        r.error = "--reference-dir needs --renderer gles2";
        return r;
    }
    if (!o.layoutCheck.empty() && o.tourDir.empty()) {
        r.error = "--layout-check needs --screenshot-tour DIR";
        return r;
    }
    // This tests whether --at was given, not its value, so "--at 0" counts. The session reads
    // screenshotAt without a check whenever a screenshot file is set, and relies on this rule.
    if (!o.screenshot.empty() && !o.screenshotAt) {
        r.error = "--screenshot needs --at SECONDS";
    } else if (o.screenshot.empty() && o.screenshotAt) {
        r.error = "--at needs --screenshot FILE";
    }
    return r;
}

// Reduces a URL to scheme, host and port, and returns an empty string when the scheme is not http
// or https, or no host follows it. Only the configuration file's own path is cut off; any other
// path stays.
std::string configHostFromUrl(const std::string& url) {
    const auto schemeEnd = url.find("://");
    // rfind with position 0 can match only at the start, which makes it a prefix test. The
    // comparison is case-sensitive.
    if ((url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) || schemeEnd == std::string::npos)
        return {};
    std::string host = url;
    const std::string path = "/bingo/android.conf";
    // The size is compared first, so the subtraction cannot go below zero.
    if (host.size() > path.size() && host.compare(host.size() - path.size(), path.size(), path) == 0) {
        host.resize(host.size() - path.size());
    }
    // Trailing slashes go, but never into the scheme's own: "http://" has no host at all.
    while (host.size() > schemeEnd + 3 && host.back() == '/')
        host.pop_back();
    // For http, schemeEnd is 4, so the host would begin at index 7. Nothing there, or another
    // slash, means that the host is missing.
    if (host.size() <= schemeEnd + 3 || host[schemeEnd + 3] == '/')
        return {};
    return host;
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted; an unset, empty or relative value falls through to HOME.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/bingo";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/bingo";
    // With neither variable usable, the folder is relative to the directory the program is started
    // from.
    return "bingo-data";
}
