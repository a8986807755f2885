#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// The stored form of one record: its text zero-filled to one 256-byte block, AES-128-ECB encrypted
// (no padding, no IV) and Base64-encoded to 344 characters.
class SaveCipher {
public:
    static constexpr std::size_t kBlockSize = 256;
    static constexpr std::size_t kMaxTextSize = kBlockSize - 1;  // the text is followed by at least one zero
    static constexpr std::size_t kEncodedSize = 344;

    using Key = std::array<unsigned char, 16>;
    using Block = std::array<unsigned char, kBlockSize>;

    // The AES key of a device: the identifier's first 16 bytes, zero-filled.
    static Key keyFromIdentifier(const std::string& identifier);

    // The stored value of `text`; none when the text is too long to fit the block whole or the block
    // cipher cannot run (no libcrypto, a failed call).
    static std::optional<std::string> seal(const Key& key, const std::string& text);
    // The text of a stored value: the bytes before the first zero of the decrypted block.
    // None when the value does not decode to exactly one block or the block cipher cannot run.
    static std::optional<std::string> open(const Key& key, const std::string& stored);

    // Looks the block cipher's implementation up now instead of at the first record sealed or opened
    // (OpenSSL's first lookup sets the library up, about a millisecond). Any thread, any number of times.
    // False when the block cipher cannot run at all (libcrypto missing), so no record can be read or
    // written: a program should not start a game on such a save.
    static bool prepareBlocks();
    static bool encryptBlock(const Key& key, const Block& plain, Block& cipher);
    static bool decryptBlock(const Key& key, const Block& cipher, Block& plain);
};
