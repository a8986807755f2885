/*
 * Holds the portable AES-128 to fixed vectors through the Aes128 class, then to SaveCipher through
 * the raw-pointer ECB functions, first on random single blocks and then on whole stored values.
 * Two small helpers turn hex literals into the arrays the first test needs. The tests share no
 * state, so they can run in any order or alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "persist/Aes128.h"
#include "persist/Base64.h"
#include "persist/SaveCipher.h"

// The browser build's save cipher (the portable AES) against the standard's vectors and against the
// OpenSSL blocks this build links (SaveCipher::encryptBlock), so that a save moves between the two.
namespace {

// Takes two digits per byte, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, and a pair
// such as "zz" makes std::stoi throw.
std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

template <typename Array>
Array arrayOf(const std::string& hex) {
    // Zeroed first, so shorter hex leaves zeros at the end. The hex must not decode to more bytes
    // than Array holds, because the copy checks no bounds.
    Array out{};
    const std::vector<uint8_t> bytes = hexBytes(hex);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

TEST(PortableAes, MatchesTheFips197Vectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        // Appendix B (the cipher example) and appendix C.1 (AES-128).
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const Case& c : cases) {
        const Aes128 aes(arrayOf<Aes128::Key>(c.key));
        const auto plain = arrayOf<Aes128::Block>(c.plain);
        const auto cipher = arrayOf<Aes128::Block>(c.cipher);
        // Each direction is compared with the vector itself, so a decrypt that merely undoes a
        // wrong encrypt still fails.
        EXPECT_EQ(aes.encrypt(plain), cipher) << c.key;
        EXPECT_EQ(aes.decrypt(cipher), plain) << c.key;
    }
}

TEST(PortableAes, EncryptsSaveBlocksAsOpenSslDoes) {
    // The fixed seed repeats the same keys and blocks on every run, so a failing round number can
    // be reproduced.
    engine::Rand48 random(21);
    for (int round = 0; round < 200; ++round) {
        SaveCipher::Key key{};
        for (auto& b : key)
            b = static_cast<unsigned char>(random.next() & 0xff);
        SaveCipher::Block plain{};
        for (auto& b : plain)
            b = static_cast<unsigned char>(random.next() & 0xff);
        SaveCipher::Block viaOpenSsl{};
        ASSERT_TRUE(SaveCipher::encryptBlock(key, plain, viaOpenSsl));
        SaveCipher::Block viaPortable{};
        aes128EcbEncrypt(key, plain.data(), viaPortable.data(), plain.size());
        ASSERT_EQ(viaPortable, viaOpenSsl) << "round " << round;
        SaveCipher::Block back{};
        // Decrypts the block OpenSSL made, which is the direction a save takes when it moves to
        // the portable code.
        aes128EcbDecrypt(key, viaOpenSsl.data(), back.data(), back.size());
        ASSERT_EQ(back, plain) << "round " << round;
    }
}

TEST(PortableAes, OpensWhatTheDesktopSealed) {
    // Stored values as the desktop writes them (OpenSSL), for device identifiers short, exact and long.
    const std::string identifiers[] = {"", "7", "0123456789abcdef", "a-device-identifier-longer-than-16"};
    const std::string texts[] = {"", "1000", "{\"coins\":1200,\"level\":3}", std::string(255, 'x')};
    for (const std::string& id : identifiers) {
        // The key comes from SaveCipher here too, so this test covers the decryption and not a
        // second derivation of the key.
        const SaveCipher::Key key = SaveCipher::keyFromIdentifier(id);
        for (const std::string& text : texts) {
            const auto stored = SaveCipher::seal(key, text);
            ASSERT_TRUE(stored.has_value());
            const std::vector<unsigned char> bytes = Base64::quelParseData(*stored);
            // The stored size is the same for every text, the empty one included.
            ASSERT_EQ(bytes.size(), SaveCipher::kBlockSize);
            std::vector<uint8_t> plain(bytes.size());
            aes128EcbDecrypt(key, bytes.data(), plain.data(), plain.size());
            // The text ends at the first zero byte. With no zero in the block, std::find returns
            // the end and the whole block is taken.
            const std::string opened(reinterpret_cast<const char*>(plain.data()),
                                     std::find(plain.begin(), plain.end(), 0) - plain.begin());
            EXPECT_EQ(opened, text) << "identifier '" << id << "'";
        }
    }
}

}  // namespace
