#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// Decodes UTF-8 into code points. Malformed or truncated sequences become U+FFFD one byte at a time,
// so bad text still shows something and never reads past the end.
std::vector<uint32_t> decodeUtf8(std::string_view text);
// The same into `out` (cleared first), reusing its storage.
void decodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace engine
