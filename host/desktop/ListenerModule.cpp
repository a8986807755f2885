#include "ListenerModule.h"

#include <utility>

#include "BuildPaths.h"
#include "engine/services/SharedLibrary.h"

configserver::ListenerFactory listenerModule(std::string path) {
    return [path = std::move(path)]() -> std::unique_ptr<configserver::HttpListener> {
        // Opened once by the loader however often this runs (the tour restarts the server), and kept.
        const engine::SharedLibrary module =
            engine::SharedLibrary::open(path.c_str(), "configuration server");
        configserver::ListenerModuleEntry newListener = nullptr;
        if (!module.find(configserver::kListenerModuleEntry, newListener))
            return nullptr;
        return std::unique_ptr<configserver::HttpListener>(newListener());
    };
}

const char* builtListenerModule() {
    return BINGO_HTTP_LISTENER_MODULE;
}
