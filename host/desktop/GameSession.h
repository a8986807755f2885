#pragma once

#include "DesktopOptions.h"

// Runs the game as the command line asks: a window, or headless on a virtual clock (screenshots,
// tour). Returns the process exit code.
int runGameSession(const DesktopOptions& options, const char* argv0);
