// Encrypts members the way the writers do, for tests and fuzzing: the
// traditional PKWARE scheme (APPNOTE 6.1) written out here, and WinZip AES
// (AE-1, AE-2) through OpenSSL's libcrypto. Independent of the reader's
// code: archives made here are also checked against 7zz where it is
// installed.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zip::testing {

using CryptoBytes = std::vector<uint8_t>;

// The encryption header and the data, encrypted with the traditional
// scheme; the header's last byte is checkByte, the others come from seed.
inline CryptoBytes TraditionalEncrypt(const CryptoBytes& data, std::string_view password,
                                      uint8_t checkByte, uint32_t seed = 1) {
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    const auto stir = [&](uint8_t plain) {
        keys[0] = table[(keys[0] ^ plain) & 0xFF] ^ (keys[0] >> 8);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xFF] ^ (keys[2] >> 8);
    };
    for (const char c : password)
        stir(static_cast<uint8_t>(c));
    CryptoBytes plain;
    for (int i = 0; i < 11; ++i) {
        seed = seed * 1103515245u + 12345u;
        plain.push_back(static_cast<uint8_t>(seed >> 16));
    }
    plain.push_back(checkByte);
    plain.insert(plain.end(), data.begin(), data.end());
    CryptoBytes out;
    out.reserve(plain.size());
    for (const uint8_t p : plain) {
        const uint32_t t = (keys[2] | 2) & 0xFFFF;
        out.push_back(static_cast<uint8_t>(p ^ ((t * (t ^ 1)) >> 8)));
        stir(p);
    }
    return out;
}

// salt, verifier, the data in AES-CTR (WinZip's little-endian counter from
// 1), and the first 10 bytes of the HMAC-SHA1 of the encrypted data.
inline CryptoBytes AesEncrypt(const CryptoBytes& data, std::string_view password, int strength,
                              uint8_t saltSeed = 7) {
    const size_t keySize = 8 + 8 * static_cast<size_t>(strength);
    const size_t saltSize = 4 + 4 * static_cast<size_t>(strength);
    CryptoBytes salt(saltSize);
    for (size_t i = 0; i < saltSize; ++i)
        salt[i] = static_cast<uint8_t>(saltSeed + 37 * i);
    uint8_t derived[66];
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(saltSize), 1000, static_cast<int>(2 * keySize + 2),
                           derived);
    // The salt, then the two bytes of the password verifier.
    CryptoBytes out(saltSize + 2);
    std::copy(salt.begin(), salt.end(), out.begin());
    out[saltSize] = derived[2 * keySize];
    out[saltSize + 1] = derived[2 * keySize + 1];
    const EVP_CIPHER* type = strength == 1   ? EVP_aes_128_ecb()
                             : strength == 2 ? EVP_aes_192_ecb()
                                             : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, type, nullptr, derived, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    CryptoBytes cipher(data.size());
    for (size_t block = 0; block * 16 < data.size(); ++block) {
        uint8_t counter[16] = {};
        const uint64_t n = block + 1;
        for (int i = 0; i < 8; ++i)
            counter[i] = static_cast<uint8_t>(n >> (8 * i));
        uint8_t stream[16];
        int length = 0;
        EVP_EncryptUpdate(ctx, stream, &length, counter, 16);
        for (size_t i = 0; i < 16 && block * 16 + i < data.size(); ++i)
            cipher[block * 16 + i] = data[block * 16 + i] ^ stream[i];
    }
    EVP_CIPHER_CTX_free(ctx);
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned macLength = 0;
    HMAC(EVP_sha1(), derived + keySize, static_cast<int>(keySize), cipher.data(), cipher.size(),
         mac, &macLength);
    out.insert(out.end(), cipher.begin(), cipher.end());
    out.insert(out.end(), mac, mac + 10);
    return out;
}

// The AES extra field record (0x9901, with its header).
inline CryptoBytes AesExtraField(uint16_t vendorVersion, uint8_t strength, uint16_t method) {
    return {0x01,
            0x99,
            7,
            0,
            static_cast<uint8_t>(vendorVersion),
            static_cast<uint8_t>(vendorVersion >> 8),
            'A',
            'E',
            strength,
            static_cast<uint8_t>(method),
            static_cast<uint8_t>(method >> 8)};
}

}  // namespace zip::testing
