#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian integers in byte strings, for the engine's and the game's own file formats.
namespace engine::little_endian {

inline void putU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
    }
}

inline void putU64(std::string& out, uint64_t value) {
    putU32(out, static_cast<uint32_t>(value));
    putU32(out, static_cast<uint32_t>(value >> 32));
}

// The value at `at`; the caller has checked that the bytes are there.
inline uint32_t getU32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

inline uint64_t getU64(std::string_view bytes, size_t at) {
    return uint64_t{getU32(bytes, at)} | (uint64_t{getU32(bytes, at + 4)} << 32);
}

}  // namespace engine::little_endian
