#pragma once

#include <memory>

#include "HttpListener.h"

namespace configserver {

// A listener on cpp-httplib, linked into the caller (the bingo-config-server tool, the tests). The
// desktop program opens the same code as a module instead (see HttpListener.h).
std::unique_ptr<HttpListener> makeHttplibListener();

}  // namespace configserver
