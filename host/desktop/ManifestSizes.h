#pragma once

#include <string>

// Gives the texture cache the manifest's sizes, so a missing picture is drawn as a placeholder of the
// size the screen was laid out for. Returns false (and logs once) when the manifest cannot be read.
bool installManifestSizes(const std::string& manifestFile);
