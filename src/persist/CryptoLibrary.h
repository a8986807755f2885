#pragma once

#include <openssl/evp.h>

#include <memory>

// The libcrypto functions the save cipher's blocks call. Where libcrypto is opened on demand
// (BINGO_LIBRARIES_ON_DEMAND, set by the build: a desktop program, which seals its first record well
// after its window is up) the first use opens it; elsewhere (a statically linked phone library) they are
// the linked functions.
struct CryptoLibrary {
    decltype(&EVP_CIPHER_fetch) cipherFetch;
    decltype(&EVP_aes_128_ecb) aes128Ecb;
    decltype(&EVP_CIPHER_CTX_new) contextNew;
    decltype(&EVP_CIPHER_CTX_free) contextFree;
    decltype(&EVP_CIPHER_CTX_set_padding) contextSetPadding;
    decltype(&EVP_CipherInit_ex) cipherInit;
    decltype(&EVP_CipherUpdate) cipherUpdate;
    decltype(&EVP_CipherFinal_ex) cipherFinal;
};

// libcrypto, set up once by whichever thread asks first; nullptr when it cannot be opened or lacks a
// function (log lines say which): every block then fails, as when a cipher call fails.
const CryptoLibrary* cryptoLibrary();

// libcrypto opened from `fileName` as the dynamic linker finds it, its functions looked up; nullptr,
// with log lines, when it cannot be opened or lacks one.
std::unique_ptr<const CryptoLibrary> openCryptoLibrary(const char* fileName);
