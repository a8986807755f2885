#include "persist/Aes128.h"
#include "persist/SaveCipher.h"

// The blocks through the portable AES, for builds without libcrypto (the browser's). The persist tests
// check it against SaveCipherOpenSslBlocks.cpp, byte for byte.
bool SaveCipher::prepareBlocks() {
    return true;  // nothing to look up
}

bool SaveCipher::encryptBlock(const Key& key, const Block& plain, Block& cipher) {
    aes128EcbEncrypt(key, plain.data(), cipher.data(), plain.size());
    return true;
}

bool SaveCipher::decryptBlock(const Key& key, const Block& cipher, Block& plain) {
    aes128EcbDecrypt(key, cipher.data(), plain.data(), cipher.size());
    return true;
}
