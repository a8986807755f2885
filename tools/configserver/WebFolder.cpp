/*
 * Maps request paths to files under one folder, names their content type and gzips bytes in
 * memory. The constructor fixes the canonical root once. For each request resolve() builds a
 * candidate path segment by segment, canonicalizes it and compares the result with that root. The
 * content type, chosen by extension, decides in turn whether a file counts as worth compressing.
 */
#include "WebFolder.h"

#include <zlib.h>

#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace configserver {

WebFolder::WebFolder(const std::string& root) {
    std::error_code ec;
    // The error_code overload does not throw for a missing folder; m_root then stays empty, which
    // valid() reports and resolve() answers with nothing.
    fs::path canonical = fs::canonical(root, ec);
    if (!ec && fs::is_directory(canonical, ec))
        m_root = canonical.string();
}

std::optional<std::string> WebFolder::resolve(const std::string& requestPath) const {
    if (m_root.empty() || requestPath.empty() || requestPath.front() != '/' ||
        requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos)
        return std::nullopt;
    fs::path relative;
    size_t at = 0;
    // For "/a//b.js" the segments are "", "a", "" and "b.js", giving the relative path "a/b.js".
    // No segment holds a '/', so the append below cannot replace the path with an absolute one.
    while (at < requestPath.size()) {
        size_t end = requestPath.find('/', at);
        if (end == std::string::npos)
            end = requestPath.size();
        const std::string_view segment(requestPath.data() + at, end - at);
        // "." and ".." never name anything here; empty segments ("//") are skipped, so the path stays
        // relative to the folder.
        if (segment == "." || segment == "..")
            return std::nullopt;
        if (!segment.empty())
            relative /= std::string(segment);
        at = end + 1;
    }
    std::error_code ec;
    fs::path candidate = fs::path(m_root) / relative;
    // A folder without an index.html finds nothing, since canonical() fails on the missing file.
    if (fs::is_directory(candidate, ec))
        candidate /= "index.html";
    const fs::path real = fs::canonical(candidate, ec);
    if (ec || !fs::is_regular_file(real, ec))
        return std::nullopt;
    // Symbolic links are followed only while they stay inside the folder.
    const std::string realText = real.string();
    // The character after the prefix must be '/': with root "/srv/web", the file "/srv/web2/a"
    // shares the prefix but has '2' there and is refused.
    if (realText.size() <= m_root.size() || realText.compare(0, m_root.size(), m_root) != 0 ||
        realText[m_root.size()] != '/')
        return std::nullopt;
    return realText;
}

std::string WebFolder::contentTypeOf(const std::string& file) {
    const std::string extension = fs::path(file).extension().string();
    struct Type {
        const char* extension;
        const char* type;
    };
    static const Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".ogg", "audio/ogg"},
        {".txt", "text/plain; charset=utf-8"},
        {".zip", "application/zip"},
        {".ico", "image/x-icon"},
    };
    for (const Type& t : kTypes) {
        // The comparison is exact, so ".PNG" is not found here and gets the general binary type.
        if (extension == t.extension)
            return t.type;
    }
    return "application/octet-stream";
}

bool WebFolder::worthCompressing(const std::string& contentType) {
    return contentType.rfind("text/", 0) == 0 || contentType == "application/wasm" ||
           contentType == "application/json" || contentType == "application/octet-stream";
}

std::optional<std::string> gzipCompress(const std::string& bytes) {
    z_stream stream{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound() gives the largest size the output can reach, so one deflate() call with
    // Z_FINISH has room to complete.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t written = stream.total_out;
    deflateEnd(&stream);
    // Anything but Z_STREAM_END means the stream was not finished, and a partial one could not be
    // unpacked.
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace configserver
