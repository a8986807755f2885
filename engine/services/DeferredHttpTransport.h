#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/services/HttpTypes.h"

namespace engine {

// Holds every request back until told to let them through, then hands them to the transport it makes
// then (the desktop lets them through once its first frame is on the screen, so that opening libcurl and
// the libraries it loads does not delay the window). A request held back still ends early when it is
// cancelled. open() may be called on any thread; perform() runs on the client's workers.
class DeferredHttpTransport final : public HttpTransport {
public:
    using Opener = std::function<std::shared_ptr<HttpTransport>()>;

    explicit DeferredHttpTransport(Opener opener);

    // Makes the real transport and releases the requests waiting for it. Only the first call counts.
    void open();
    bool opened() const;

    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled) override;

private:
    Opener m_opener;
    mutable std::mutex m_mutex;
    std::condition_variable m_openedChanged;
    bool m_opened = false;
    std::shared_ptr<HttpTransport> m_transport;
};

}  // namespace engine
