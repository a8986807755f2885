#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "WebFolder.h"

namespace configserver {

// What the server sends for a file of the web folder.
struct WebReply {
    std::shared_ptr<const std::string> bytes;
    std::string contentType;  // the file's own type, also when the bytes are gzipped
    bool gzipped = false;
};

// Whether an Accept-Encoding header lets the reply be gzipped ("gzip" or "*", not with q=0).
bool acceptsGzip(const std::string& acceptEncoding);

// The web folder's replies, plain or gzipped. A page load asks for the same files many times over (each
// of the program's threads loads the script again) and the program and the pack are megabytes, so
// nothing is compressed while a browser waits if it can be helped: a fresh "NAME.gz" beside the file
// (the build makes them) is sent as it is, and any other file worth compressing is compressed once
// and kept until the file changes. Thread-safe.
class WebReplies {
public:
    explicit WebReplies(WebFolder folder) : m_folder(std::move(folder)) {}

    // None when the folder holds no such file (WebFolder::resolve).
    std::optional<WebReply> reply(const std::string& requestPath, bool gzipAccepted);
    const WebFolder& folder() const { return m_folder; }

private:
    struct Gzipped {
        std::mutex mutex;  // one compression of a file at a time; the others wait for it
        bool checked = false;
        uintmax_t size = 0;
        std::filesystem::file_time_type modified{};
        std::shared_ptr<const std::string> bytes;  // none: gzip makes it no smaller
    };
    // The gzipped bytes of a resolved file of the folder; none when they would be no smaller.
    std::shared_ptr<const std::string> gzippedCopy(const std::string& file);

    WebFolder m_folder;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Gzipped>> m_gzipped;
};

}  // namespace configserver
