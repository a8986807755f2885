/*
 * Works out AES-128 from its arithmetic instead of stored tables: the substitution tables are
 * computed on first use, and the constructor expands the 16-byte key into the round keys that both
 * directions share. encrypt adds the first round key and runs ten rounds, and decrypt undoes those
 * steps from the last to the first. The ECB functions build one cipher object per call and run
 * every whole block through it independently, so equal input blocks give equal output blocks under
 * one key.
 */
#include "persist/Aes128.h"

#include <cstddef>

namespace {

constexpr int kRounds = 10;

// Multiplication by x in GF(2^8) modulo the AES polynomial x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t xtime(uint8_t v) {
    // The cast drops bit 8 after the shift and the XOR folds it back in: 0x57 becomes 0xae, while
    // 0x80 becomes 0x1b.
    return static_cast<uint8_t>((v << 1) ^ ((v & 0x80) ? 0x1b : 0));
}

// Adds a, doubled once per bit position, for each set bit of b, with XOR as the addition: 0x57
// times 3 is 0x57 ^ 0xae = 0xf9.
constexpr uint8_t multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

// The S-box from its definition (multiplicative inverse, then the affine map), so no table of
// magic numbers needs checking by eye; the FIPS-197 vectors in the tests check the result.
struct Tables {
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverse{};
    Tables() {
        for (int value = 0; value < 256; ++value) {
            // Zero has no inverse and keeps 0 here, so sbox[0] ends up as 0x63.
            uint8_t inv = 0;
            for (int candidate = 1; value != 0 && candidate < 256; ++candidate) {
                if (multiply(static_cast<uint8_t>(value), static_cast<uint8_t>(candidate)) == 1) {
                    inv = static_cast<uint8_t>(candidate);
                    break;
                }
            }
            uint8_t s = inv;
            uint8_t rotated = inv;
            // XORs the inverse with its left rotations by 1 to 4 bits. Value 1 is its own inverse:
            // the loop gives 0x1f, and the constant below makes that 0x7c.
            for (int i = 0; i < 4; ++i) {
                rotated = static_cast<uint8_t>((rotated << 1) | (rotated >> 7));
                s ^= rotated;
            }
            s ^= 0x63;
            sbox[static_cast<size_t>(value)] = s;
            inverse[s] = static_cast<uint8_t>(value);
        }
    }
};

const Tables& tables() {
    static const Tables built;
    return built;
}

using State = Aes128::Block;  // column-major, as the standard lays out the state

void addRoundKey(State& s, const uint8_t* roundKey) {
    for (size_t i = 0; i < 16; ++i)
        s[i] ^= roundKey[i];
}

void substitute(State& s, const std::array<uint8_t, 256>& box) {
    for (uint8_t& b : s)
        b = box[b];
}

// Row r moves left by r places (ShiftRows); `inverse` moves it right.
void shiftRows(State& s, bool inverse) {
    State out{};
    for (size_t column = 0; column < 4; ++column) {
        for (size_t row = 0; row < 4; ++row) {
            // Row 1 of column 0 is read from column 1 going forward and from column 3 going back;
            // the added 4 keeps the subtraction from dropping below zero.
            const size_t from = inverse ? (column + 4 - row) % 4 : (column + row) % 4;
            out[column * 4 + row] = s[from * 4 + row];
        }
    }
    s = out;
}

void mixColumns(State& s, bool inverse) {
    const uint8_t m[4] = {
        static_cast<uint8_t>(inverse ? 0x0e : 0x02), static_cast<uint8_t>(inverse ? 0x0b : 0x03),
        static_cast<uint8_t>(inverse ? 0x0d : 0x01), static_cast<uint8_t>(inverse ? 0x09 : 0x01)};
    for (size_t column = 0; column < 4; ++column) {
        uint8_t* c = &s[column * 4];
        const uint8_t a[4] = {c[0], c[1], c[2], c[3]};
        for (size_t row = 0; row < 4; ++row) {
            // The circulant matrix: row r is m rotated right by r.
            c[row] =
                static_cast<uint8_t>(multiply(a[0], m[(4 - row) % 4]) ^ multiply(a[1], m[(5 - row) % 4]) ^
                                     multiply(a[2], m[(6 - row) % 4]) ^ multiply(a[3], m[(7 - row) % 4]));
        }
    }
}

}  // namespace

Aes128::Aes128(const Key& key) {
    const auto& box = tables().sbox;
    for (size_t i = 0; i < 16; ++i)
        m_roundKeys[i] = key[i];
    uint8_t rcon = 1;
    for (size_t i = 16; i < m_roundKeys.size(); i += 4) {
        uint8_t word[4] = {m_roundKeys[i - 4], m_roundKeys[i - 3], m_roundKeys[i - 2], m_roundKeys[i - 1]};
        if (i % 16 == 0) {
            // RotWord, SubWord, then the round constant.
            const uint8_t first = word[0];
            word[0] = static_cast<uint8_t>(box[word[1]] ^ rcon);
            word[1] = box[word[2]];
            word[2] = box[word[3]];
            word[3] = box[first];
            // The ten uses take 1, 2, 4 and so on up to 0x80, then 0x1b and 0x36, where the
            // doubling wraps.
            rcon = xtime(rcon);
        }
        for (size_t j = 0; j < 4; ++j)
            m_roundKeys[i + j] = static_cast<uint8_t>(m_roundKeys[i + j - 16] ^ word[j]);
    }
}

Aes128::Block Aes128::encrypt(const Block& plain) const {
    State s = plain;
    addRoundKey(s, &m_roundKeys[0]);
    for (int round = 1; round <= kRounds; ++round) {
        substitute(s, tables().sbox);
        shiftRows(s, false);
        // The last round has no column mix, so decrypt has only nine to undo and skips the one at
        // round 0.
        if (round != kRounds)
            mixColumns(s, false);
        addRoundKey(s, &m_roundKeys[static_cast<size_t>(round) * 16]);
    }
    return s;
}

Aes128::Block Aes128::decrypt(const Block& cipher) const {
    State s = cipher;
    addRoundKey(s, &m_roundKeys[static_cast<size_t>(kRounds) * 16]);
    for (int round = kRounds - 1; round >= 0; --round) {
        shiftRows(s, true);
        substitute(s, tables().inverse);
        // The key comes off before the inverse mix because encrypt added it after the mix.
        addRoundKey(s, &m_roundKeys[static_cast<size_t>(round) * 16]);
        if (round != 0)
            mixColumns(s, true);
    }
    return s;
}

namespace {

// Copies a block out before writing it, so in and out may be the same buffer. A tail shorter than
// 16 bytes is skipped: with size 20, out[16] to out[19] keep their old contents.
template <typename Step>
void eachBlock(const uint8_t* in, uint8_t* out, size_t size, Step step) {
    for (size_t at = 0; at + 16 <= size; at += 16) {
        Aes128::Block block{};
        for (size_t i = 0; i < 16; ++i)
            block[i] = in[at + i];
        const Aes128::Block done = step(block);
        for (size_t i = 0; i < 16; ++i)
            out[at + i] = done[i];
    }
}

}  // namespace

void aes128EcbEncrypt(const Aes128::Key& key, const uint8_t* in, uint8_t* out, size_t size) {
    const Aes128 aes(key);
    eachBlock(in, out, size, [&aes](const Aes128::Block& b) { return aes.encrypt(b); });
}

void aes128EcbDecrypt(const Aes128::Key& key, const uint8_t* in, uint8_t* out, size_t size) {
    const Aes128 aes(key);
    eachBlock(in, out, size, [&aes](const Aes128::Block& b) { return aes.decrypt(b); });
}
