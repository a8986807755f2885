#pragma once

#include <optional>
#include <string>

namespace configserver {

// A folder served read-only over HTTP (bingo-config-server --web): the game's page, its program and its
// asset pack. Only regular files under the folder are ever served: a path with a ".." or "." segment
// (percent-encoded or not), a NUL, or one whose real location (symbolic links followed) is outside the
// folder finds nothing.
class WebFolder {
public:
    explicit WebFolder(const std::string& root);

    // The real file for the (already percent-decoded) request path, if there is one to serve; "/" and
    // folders give their index.html.
    std::optional<std::string> resolve(const std::string& requestPath) const;
    bool valid() const { return !m_root.empty(); }
    const std::string& root() const { return m_root; }

    // The Content-Type of a served file, by its extension.
    static std::string contentTypeOf(const std::string& file);
    // Whether a reply of this type is worth compressing (text and the program; not the pictures).
    static bool worthCompressing(const std::string& contentType);

private:
    std::string m_root;  // canonical; empty when the folder does not exist
};

// The gzip stream of `bytes` (zlib); none when compression fails.
std::optional<std::string> gzipCompress(const std::string& bytes);

}  // namespace configserver
