#pragma once

#include <string>

// Gives the texture cache the manifest's sizes, so a missing picture is drawn as a placeholder of the
// size the screen was laid out for. The pack's own "manifest" is read through the asset source (a
// folder or an archive); `fallbackFile` when the pack has none. Returns false (and logs once) when
// neither can be read.
bool installManifestSizes(const std::string& fallbackFile);
