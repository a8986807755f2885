#pragma once

#include <optional>
#include <string>

namespace engine {

// Reads a whole resource file (sheet, font, particle file) found through FileUtils' search paths.
// Refuses files beyond a size no real resource has, so a corrupt file cannot make the game swallow
// gigabytes.
std::optional<std::string> readResourceText(const std::string& path, std::string& error);

// The folder part of a resource path, with its trailing slash ("UI/font.fnt" -> "UI/"), or "".
std::string resourceFolder(const std::string& path);

}  // namespace engine
