#include "engine/services/DeferredHttpTransport.h"

#include <chrono>

namespace engine {

DeferredHttpTransport::DeferredHttpTransport(Opener opener) : m_opener(std::move(opener)) {}

void DeferredHttpTransport::open() {
    std::shared_ptr<HttpTransport> transport;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_opened)
            return;
    }
    // Made outside the lock: the waiting workers need not wait for the opener too.
    transport = m_opener ? m_opener() : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_opened)
            return;
        m_transport = std::move(transport);
        m_opened = true;
    }
    m_openedChanged.notify_all();
}

bool DeferredHttpTransport::opened() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opened;
}

HttpResponse DeferredHttpTransport::perform(const HttpRequest& request, const std::atomic<bool>& cancelled) {
    std::shared_ptr<HttpTransport> transport;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Cancelling sets a flag without notifying: it is looked at every few milliseconds.
        while (!m_opened && !cancelled.load())
            m_openedChanged.wait_for(lock, std::chrono::milliseconds(10));
        transport = m_transport;
    }
    if (!transport || cancelled.load()) {
        HttpResponse response;
        response.tag = request.tag;
        response.error = cancelled.load() ? "cancelled" : "no HTTP transport";
        return response;
    }
    return transport->perform(request, cancelled);
}

}  // namespace engine
