#include "persist/CryptoLibrary.h"

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"

namespace {

#ifdef BINGO_LIBRARIES_ON_DEMAND
std::unique_ptr<const CryptoLibrary> linkedOrOpened() {
    // OpenSSL 3's ABI, whose headers these are (EVP_CIPHER_fetch is new in 3.0).
    return openCryptoLibrary("libcrypto.so.3");
}
#else
std::unique_ptr<const CryptoLibrary> linkedOrOpened() {
    return std::make_unique<const CryptoLibrary>(
        CryptoLibrary{EVP_CIPHER_fetch, EVP_aes_128_ecb, EVP_CIPHER_CTX_new, EVP_CIPHER_CTX_free,
                      EVP_CIPHER_CTX_set_padding, EVP_CipherInit_ex, EVP_CipherUpdate, EVP_CipherFinal_ex});
}
#endif

}  // namespace

std::unique_ptr<const CryptoLibrary> openCryptoLibrary(const char* fileName) {
    const engine::SharedLibrary library = engine::SharedLibrary::open(fileName, "save cipher");
    CryptoLibrary crypto{};
    const bool found = library.find("EVP_CIPHER_fetch", crypto.cipherFetch) &&
                       library.find("EVP_aes_128_ecb", crypto.aes128Ecb) &&
                       library.find("EVP_CIPHER_CTX_new", crypto.contextNew) &&
                       library.find("EVP_CIPHER_CTX_free", crypto.contextFree) &&
                       library.find("EVP_CIPHER_CTX_set_padding", crypto.contextSetPadding) &&
                       library.find("EVP_CipherInit_ex", crypto.cipherInit) &&
                       library.find("EVP_CipherUpdate", crypto.cipherUpdate) &&
                       library.find("EVP_CipherFinal_ex", crypto.cipherFinal);
    if (!found) {
        engine::log(
            "save cipher: without %s no record can be sealed or opened; the stored ones are kept as they are",
            fileName);
        return nullptr;
    }
    return std::make_unique<const CryptoLibrary>(crypto);
}

const CryptoLibrary* cryptoLibrary() {
    // Set up by the first caller (the desktop's start-up thread, or the game thread's first record)
    // while any other waits; never destroyed, as blocks may be sealed until the program's very end.
    static const CryptoLibrary* const crypto = linkedOrOpened().release();
    return crypto;
}
