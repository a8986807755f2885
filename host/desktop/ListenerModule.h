#pragma once

#include <string>

#include "HttpListener.h"

// The embedded configuration server's listeners, from the listener module at `path`, opened when the
// first one is asked for (on the start-up thread: cpp-httplib, libssl and the Brotli libraries load
// with it). When the module cannot be opened or lacks its entry, one log line names it and there is
// no listener.
configserver::ListenerFactory listenerModule(std::string path);

// Where this build put the module (an absolute path: tests run sessions from other folders).
const char* builtListenerModule();
