/*
 * Seals a record's text into its stored Base64 value and opens it again; both directions go
 * through exactly one fixed-size block, and a failure at any step gives none rather than a partial
 * result.
 */
#include "persist/SaveCipher.h"

#include <algorithm>
#include <cstring>

#include "persist/Base64.h"

SaveCipher::Key SaveCipher::keyFromIdentifier(const std::string& identifier) {
    Key key{};
    std::memcpy(key.data(), identifier.data(), std::min(identifier.size(), key.size()));
    return key;
}

std::optional<std::string> SaveCipher::seal(const Key& key, const std::string& text) {
    if (text.size() > kMaxTextSize) {
        return std::nullopt;
    }
    // The zero-initialised block supplies the fill after the text, which is where open() finds the
    // text's end.
    Block plain{};
    std::memcpy(plain.data(), text.data(), text.size());
    Block cipher{};
    if (!encryptBlock(key, plain, cipher)) {
        return std::nullopt;
    }
    return Base64::quelSaveData(cipher.data(), cipher.size());
}

std::optional<std::string> SaveCipher::open(const Key& key, const std::string& stored) {
    const std::vector<unsigned char> bytes = Base64::quelParseData(stored);
    // The copy below fills a fixed array, so any other length must be turned away first.
    if (bytes.size() != kBlockSize) {
        return std::nullopt;
    }
    Block cipher{};
    std::copy(bytes.begin(), bytes.end(), cipher.begin());
    Block plain{};
    if (!decryptBlock(key, cipher, plain)) {
        return std::nullopt;
    }
    const auto end = std::find(plain.begin(), plain.end(), 0);
    return std::string(plain.begin(), end);
}
