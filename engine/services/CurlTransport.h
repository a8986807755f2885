#pragma once

#include <memory>

#include "engine/services/HttpTypes.h"

namespace engine {

// HTTP and HTTPS through libcurl: no redirects followed, no signals (safe on worker threads).
std::shared_ptr<HttpTransport> makeCurlTransport();

}  // namespace engine
