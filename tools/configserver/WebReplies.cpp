/*
 * Turns a request path into the bytes, content type and gzip flag of a reply. reply() resolves the
 * path through the WebFolder, tries gzippedCopy() when both the client and the type allow it, and
 * otherwise reads the plain file from disk. gzippedCopy() prefers a prebuilt ".gz" and falls back
 * on compressing the file itself, keeping the result with the size and time it was made from.
 * m_mutex guards only the map of kept results; each entry has its own mutex for its contents.
 */
#include "WebReplies.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

namespace configserver {

namespace {

std::optional<std::string> readWholeFile(const std::string& path) {
    // Opened at its end, so that tellg() gives the size; the read below has to seek back to the
    // start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // A file that became shorter after its size was taken fails here, so no half-filled buffer is
    // returned.
    if (!in.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, whatever the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

bool acceptsGzip(const std::string& acceptEncoding) {
    std::string_view rest(acceptEncoding);
    while (!rest.empty()) {
        // Takes one item per turn. With "br, GZIP;q=0.5", "br" is skipped, then "GZIP" matches and
        // its weight 0.5 is above 0, so the answer is true.
        const size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t semicolon = item.find(';');
        const std::string_view name = trimmed(item.substr(0, semicolon));
        if (!sameLetters(name, "gzip") && name != "*")
            continue;
        if (semicolon == std::string_view::npos)
            return true;
        // "gzip;q=0" (or 0.0, 0.000) refuses it; any other weight accepts.
        std::string_view parameter = trimmed(item.substr(semicolon + 1));
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
            return true;
        parameter.remove_prefix(2);
        // The copy into a std::string supplies the terminating NUL that strtod() needs and a
        // string_view does not promise.
        return std::strtod(std::string(parameter).c_str(), nullptr) > 0;
    }
    return false;
}

std::optional<WebReply> WebReplies::reply(const std::string& requestPath, bool gzipAccepted) {
    const std::optional<std::string> file = m_folder.resolve(requestPath);
    if (!file)
        return std::nullopt;
    WebReply reply;
    reply.contentType = WebFolder::contentTypeOf(*file);
    if (gzipAccepted && WebFolder::worthCompressing(reply.contentType)) {
        // No gzipped copy is not an error: the plain file is read and sent below.
        if (auto gzipped = gzippedCopy(*file)) {
            reply.bytes = std::move(gzipped);
            reply.gzipped = true;
            return reply;
        }
    }
    std::optional<std::string> plain = readWholeFile(*file);
    if (!plain)
        return std::nullopt;
    reply.bytes = std::make_shared<const std::string>(std::move(*plain));
    return reply;
}

std::shared_ptr<const std::string> WebReplies::gzippedCopy(const std::string& file) {
    std::error_code ec;
    // Size and time are taken before the contents are read. If the file changes in between, the
    // entry carries the old stamp and the next request compresses again.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return nullptr;
    const fs::file_time_type modified = fs::last_write_time(file, ec);
    if (ec)
        return nullptr;

    // The build's own copy, when it is not older than the file. Looked up as a request for it, so it
    // is only ever a file of the folder.
    const std::string inFolder = file.substr(m_folder.root().size());
    if (const auto prebuilt = m_folder.resolve(inFolder + ".gz")) {
        std::error_code timeError;
        // The error is tested after the call that sets it, so the order of the two conditions
        // matters.
        if (fs::last_write_time(*prebuilt, timeError) >= modified && !timeError) {
            // A prebuilt copy that cannot be read or is no smaller than the file is passed over,
            // and the kept copy is used instead.
            if (auto bytes = readWholeFile(*prebuilt); bytes && bytes->size() < size)
                return std::make_shared<const std::string>(std::move(*bytes));
        }
    }

    std::shared_ptr<Gzipped> kept;
    {
        // Held only to find or create the entry, so compressing one file does not block requests
        // for others.
        std::lock_guard lock(m_mutex);
        auto& slot = m_gzipped[file];
        if (!slot)
            slot = std::make_shared<Gzipped>();
        kept = slot;
    }
    std::lock_guard lock(kept->mutex);
    // The checked flag tells an entry never filled from one whose bytes are none because gzip did
    // not help; without it the latter would be compressed on each request.
    if (kept->checked && kept->size == size && kept->modified == modified)
        return kept->bytes;
    std::optional<std::string> plain = readWholeFile(file);
    // Leaves the entry as it was, so a later request tries again.
    if (!plain)
        return nullptr;
    std::optional<std::string> packed = gzipCompress(*plain);
    // Kept as none when compressing does not make it smaller: the plain file is sent.
    kept->bytes = packed && packed->size() < plain->size()
                      ? std::make_shared<const std::string>(std::move(*packed))
                      : nullptr;
    kept->size = size;
    kept->modified = modified;
    kept->checked = true;
    return kept->bytes;
}

}  // namespace configserver
