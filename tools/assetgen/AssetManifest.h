#pragma once
// Reader of assets/manifest: the list of every resource the game names, with its size and look.
// Shared by the asset generator, the run-time placeholder sizes and the resource-path test.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct ManifestEntry {
    std::string kind;   // image, sheet, frame, font, particle, sound, music, callout
    std::string path;   // file path under the pack root (for frames: the sheet's .plist)
    std::string frame;  // frame name (frames only)
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> values;
    int line = 0;

    std::string value(const std::string& key, const std::string& fallback = "") const;
    int intValue(const std::string& key, int fallback) const;
    double doubleValue(const std::string& key, double fallback) const;
};

struct Palette {
    std::string name;
    std::string fill, fill2, edge;
};

class Manifest {
public:
    // Parses the text; malformed lines are reported in errors() and skipped.
    static Manifest parse(std::string_view text);
    static std::optional<Manifest> load(const std::string& file, std::string* error = nullptr);

    const std::vector<ManifestEntry>& entries() const { return m_entries; }
    const std::vector<std::string>& errors() const { return m_errors; }
    const Palette* palette(int stage) const;

    // Every file the pack holds (pictures, sheets with their atlas, fonts with their page, sounds).
    std::vector<std::string> files() const;
    bool hasFile(const std::string& path) const;
    bool hasFrame(const std::string& name) const;
    // Size of a picture or frame by path or frame name; nullopt when the manifest does not list it.
    std::optional<std::pair<int, int>> sizeOf(const std::string& pathOrFrame) const;

private:
    std::vector<ManifestEntry> m_entries;
    std::vector<std::string> m_errors;
    std::map<int, Palette> m_palettes;
    std::map<std::string, std::pair<int, int>> m_sizes;
};

// "{1..3}" / "{a,b}" expansion of one template: each result carries the values used, in order.
struct Expansion {
    std::string text;
    std::vector<std::string> values;
};
std::vector<Expansion> expandRanges(const std::string& pattern);

// Replaces $1, $2 ... with the expansion's values.
std::string substitute(const std::string& text, const std::vector<std::string>& values);

// The page picture of a bitmap font, the atlas of a sheet.
std::string fontPagePath(const std::string& fntPath);

}  // namespace assets
