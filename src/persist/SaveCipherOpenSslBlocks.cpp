#include "persist/SaveCipher.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The cipher's implementation, looked up once: a lookup per save cost more than the encryption.
const EVP_CIPHER* aes128Ecb() {
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    return fetched ? fetched : EVP_aes_128_ecb();
}

// One pass of AES-128-ECB over the whole block; ECB keeps the 16 blocks independent.
bool runCipher(const SaveCipher::Key& key, const SaveCipher::Block& in, SaveCipher::Block& out,
               bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return false;
    }
    if (EVP_CipherInit_ex(context.get(), aes128Ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        return false;
    }
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1) {
        return false;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &tail) != 1) {
        return false;
    }
    return static_cast<std::size_t>(written + tail) == in.size();
}

}  // namespace

// The blocks through OpenSSL's libcrypto (every build that has it; SaveCipherPortableBlocks.cpp is the
// browser's).
void SaveCipher::prepareBlocks() {
    aes128Ecb();
}

bool SaveCipher::encryptBlock(const Key& key, const Block& plain, Block& cipher) {
    return runCipher(key, plain, cipher, true);
}

bool SaveCipher::decryptBlock(const Key& key, const Block& cipher, Block& plain) {
    return runCipher(key, cipher, plain, false);
}
