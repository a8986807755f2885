#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// AES-128 on single 16-byte blocks (FIPS-197), in plain portable C++: the save cipher's blocks where
// no crypto library is at hand (the browser build). Not hardened against timing attacks; the save key
// is the device's own identifier, which the player holds anyway.
class Aes128 {
public:
    using Key = std::array<uint8_t, 16>;
    using Block = std::array<uint8_t, 16>;

    explicit Aes128(const Key& key);

    Block encrypt(const Block& plain) const;
    Block decrypt(const Block& cipher) const;

private:
    // 11 round keys of 16 bytes each.
    std::array<uint8_t, 176> m_roundKeys{};
};

// AES-128-ECB over `size` bytes (a multiple of 16; the rest is left alone), as OpenSSL's EVP with
// padding off does it.
void aes128EcbEncrypt(const Aes128::Key& key, const uint8_t* in, uint8_t* out, size_t size);
void aes128EcbDecrypt(const Aes128::Key& key, const uint8_t* in, uint8_t* out, size_t size);
