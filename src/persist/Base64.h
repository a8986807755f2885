#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Base64 with the standard alphabet and "=" fill, no line breaks.
class Base64 {
public:
    static std::string quelSaveData(const unsigned char* data, std::size_t len);
    // Decodes up to the first "=" or the first character outside the alphabet; a trailing group of
    // fewer than two characters carries no whole byte and is dropped.
    static std::vector<unsigned char> quelParseData(const std::string& text);
};
