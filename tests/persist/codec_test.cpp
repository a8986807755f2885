/*
 * Checks the two layers that turn a save text into a stored string: Base64, and the cipher that
 * encrypts one 256-byte block under a key taken from a device identifier. The cipher tests go from
 * key derivation and the raw block calls to seal and open, which add the zero fill and the Base64
 * step. The size limits tested here follow from that single block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/Base64.h"
#include "persist/SaveCipher.h"

namespace {

std::vector<unsigned char> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The first test uses a pair in both directions; the second only decodes, since several damaged
// encodings give the same plain text.
struct Base64Case {
    std::string plain;
    std::string encoded;
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // The lengths cover each possible remainder after groups of three bytes, hence two, one or no
    // fill characters. The last case has high bytes: FF FE FD splits into the six-bit values 63,
    // 63, 59 and 61, which reaches the "/" of the alphabet.
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const Base64Case& c : cases) {
        const std::vector<unsigned char> plain = bytesOf(c.plain);
        EXPECT_EQ(Base64::quelSaveData(plain.data(), plain.size()), c.encoded) << c.plain;
        EXPECT_EQ(Base64::quelParseData(c.encoded), plain) << c.encoded;
    }
}

TEST(Base64, DecodingStopsAtTheFirstFillOrForeignCharacter) {
    // Each character carries six bits, so "Zm8" holds 18 bits: two whole bytes, with two bits
    // dropped.
    const Base64Case cases[] = {
        {"foo", "Zm9v=Zm9v"},                  // everything after "=" is ignored
        {"foo", "Zm9v\nZm9v"},                 // a line break is outside the alphabet
        {"foo", "Zm9v-_"},                     // the URL-safe characters are not ours
        {"", "=Zm9v"},         {"fo", "Zm8"},  // a short last group still yields its whole bytes
        {"foo", "Zm9vY"},                      // one leftover character carries no whole byte
    };
    for (const Base64Case& c : cases) {
        EXPECT_EQ(Base64::quelParseData(c.encoded), bytesOf(c.plain)) << c.encoded;
    }
}

// Fifteen digits are one short of the key size, so this key also exercises the fill byte.
SaveCipher::Key key15() {
    return SaveCipher::keyFromIdentifier("356938035643809");
}

TEST(SaveCipher, KeyIsTheIdentifiersFirstSixteenBytesZeroFilled) {
    const SaveCipher::Key fifteen = key15();
    EXPECT_EQ(std::string(fifteen.begin(), fifteen.begin() + 15), "356938035643809");
    EXPECT_EQ(fifteen[15], 0);

    const SaveCipher::Key longer = SaveCipher::keyFromIdentifier("0123456789abcdefXYZ");
    EXPECT_EQ(std::string(longer.begin(), longer.end()), "0123456789abcdef");

    const SaveCipher::Key empty = SaveCipher::keyFromIdentifier("");
    EXPECT_EQ(empty, SaveCipher::Key{});
}

TEST(SaveCipher, MatchesTheAesKnownAnswerInEveryBlock) {
    // FIPS-197 appendix C.1: AES-128 of 00112233...ff under 000102...0f.
    SaveCipher::Key key;
    for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<unsigned char>(i);
    }
    SaveCipher::Block plain;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The 16-byte pattern repeats through the whole block: byte 17 is 0x11, just like byte 1.
        plain[i] = static_cast<unsigned char>((i % 16) * 0x11);
    }
    const unsigned char expected[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                        0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    SaveCipher::Block cipher{};
    // An assertion rather than an expectation, because the comparisons below mean nothing if the
    // block was not encrypted.
    ASSERT_TRUE(SaveCipher::encryptBlock(key, plain, cipher));
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        ASSERT_EQ(cipher[i], expected[i % 16]) << "byte " << i;  // ECB: every block alike
    }
    SaveCipher::Block back{};
    ASSERT_TRUE(SaveCipher::decryptBlock(key, cipher, back));
    EXPECT_EQ(back, plain);
}

TEST(SaveCipher, SealedValuesAre344CharactersAndOpenToTheText) {
    // An empty text, an ordinary one, and the longest that still leaves room for a terminating
    // zero. All give the same size: 256 bytes are 85 groups of three plus one byte, so 85 * 4 + 4
    // = 344 characters, the last two being fill.
    const std::string texts[] = {"", "{\"xp\":0,\"coin\":800,\"credit\":20}", std::string(255, 'x')};
    for (const std::string& text : texts) {
        const std::optional<std::string> sealed = SaveCipher::seal(key15(), text);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->size(), SaveCipher::kEncodedSize);
        EXPECT_EQ(sealed->substr(342), "==");
        EXPECT_EQ(SaveCipher::open(key15(), *sealed), text);
    }
}

TEST(SaveCipher, RefusesATextThatDoesNotFitTheBlockWhole) {
    // All 256 bytes would be text, leaving no zero to mark its end.
    EXPECT_FALSE(SaveCipher::seal(key15(), std::string(256, 'x')));
}

TEST(SaveCipher, OpeningNeedsExactlyOneBlock) {
    const std::string sealed = *SaveCipher::seal(key15(), "{\"a\":1}");
    // 340 characters decode to 255 bytes, one short of a block.
    EXPECT_FALSE(SaveCipher::open(key15(), sealed.substr(0, 340)));
    EXPECT_FALSE(SaveCipher::open(key15(), sealed.substr(0, 340) + "AAAA"));  // 258 bytes
    // Decoding stops at the first space, so only "not" counts, which is two bytes.
    EXPECT_FALSE(SaveCipher::open(key15(), "not base64 at all"));
    EXPECT_FALSE(SaveCipher::open(key15(), ""));
    // The decode rule stops at the fill, so trailing bytes after it do not matter.
    EXPECT_EQ(SaveCipher::open(key15(), sealed + "garbage"), "{\"a\":1}");
}

TEST(SaveCipher, ABlockWithoutAZeroByteOpensToAllItsBytesAndCannotBeSealedBack) {
    // Found by fuzzing: such a block is only ever written by someone else, never by the game.
    SaveCipher::Block plain;
    // Encrypted through the block call directly, because seal refuses a text of this length.
    plain.fill('a');
    SaveCipher::Block cipher{};
    ASSERT_TRUE(SaveCipher::encryptBlock(key15(), plain, cipher));
    const std::string stored = Base64::quelSaveData(cipher.data(), cipher.size());
    const std::optional<std::string> text = SaveCipher::open(key15(), stored);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::string(256, 'a'));
    EXPECT_FALSE(SaveCipher::seal(key15(), *text));
}

TEST(SaveCipher, AnotherIdentifierCannotReadTheText) {
    const std::string sealed = *SaveCipher::seal(key15(), "{\"xp\":1}");
    // The identifiers differ only in their last digit. Opening still returns a value, so a caller
    // has to judge from the text itself whether it is usable.
    const std::optional<std::string> other =
        SaveCipher::open(SaveCipher::keyFromIdentifier("356938035643800"), sealed);
    ASSERT_TRUE(other);  // one block decodes, but to noise
    EXPECT_NE(*other, "{\"xp\":1}");
}

}  // namespace
