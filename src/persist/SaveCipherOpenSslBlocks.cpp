#include "persist/SaveCipher.h"

#include <memory>

#include "persist/CryptoLibrary.h"

namespace {

// The cipher's implementation, looked up once: a lookup per save cost more than the encryption.
const EVP_CIPHER* aes128Ecb(const CryptoLibrary& crypto) {
    static EVP_CIPHER* const fetched = crypto.cipherFetch(nullptr, "AES-128-ECB", nullptr);
    return fetched ? fetched : crypto.aes128Ecb();
}

// One pass of AES-128-ECB over the whole block; ECB keeps the 16 blocks independent. False, and `out`
// not to be used, when libcrypto is missing or a call of its fails.
bool runCipher(const SaveCipher::Key& key, const SaveCipher::Block& in, SaveCipher::Block& out,
               bool encrypt) {
    const CryptoLibrary* crypto = cryptoLibrary();
    if (!crypto) {
        return false;
    }
    auto freeContext = [crypto](EVP_CIPHER_CTX* context) { crypto->contextFree(context); };
    std::unique_ptr<EVP_CIPHER_CTX, decltype(freeContext)> context(crypto->contextNew(), freeContext);
    if (!context) {
        return false;
    }
    if (crypto->cipherInit(context.get(), aes128Ecb(*crypto), nullptr, key.data(), nullptr,
                           encrypt ? 1 : 0) != 1) {
        return false;
    }
    crypto->contextSetPadding(context.get(), 0);
    int written = 0;
    if (crypto->cipherUpdate(context.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) !=
        1) {
        return false;
    }
    int tail = 0;
    if (crypto->cipherFinal(context.get(), out.data() + written, &tail) != 1) {
        return false;
    }
    return static_cast<std::size_t>(written + tail) == in.size();
}

}  // namespace

// The blocks through OpenSSL's libcrypto (every build that has it; SaveCipherPortableBlocks.cpp is the
// browser's).
bool SaveCipher::prepareBlocks() {
    const CryptoLibrary* crypto = cryptoLibrary();
    if (!crypto) {
        return false;
    }
    aes128Ecb(*crypto);
    return true;
}

bool SaveCipher::encryptBlock(const Key& key, const Block& plain, Block& cipher) {
    return runCipher(key, plain, cipher, true);
}

bool SaveCipher::decryptBlock(const Key& key, const Block& cipher, Block& plain) {
    return runCipher(key, cipher, plain, false);
}
