/*
 * Turns a password and a member's encryption header into a cipher that decrypts the member's data
 * in place, by the traditional three-key stream cipher or by AES in counter mode with an HMAC-SHA1
 * code. OpenCipher tests the password against the header and hands out a cipher only on a match.
 * The cipher keeps its place in the key stream between calls, so data must reach Decrypt in order
 * and without gaps. WinZip's code covers the encrypted bytes, so Authenticate has to see them
 * before Decrypt overwrites them.
 */
#include "zip/decrypt.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "zip/zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

// --- Traditional PKWARE encryption -------------------------------------------

// The one-byte step of CRC-32 that the keys are stirred with.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Works on the bare register, without the preset or final complement of a finished CRC-32.
inline uint32_t CrcStep(uint32_t reg, uint8_t b) {
    return kCrcTable[(reg ^ b) & 0xFF] ^ (reg >> 8);
}

// Each plain byte changes the three keys, so one wrong or skipped byte spoils everything after it.
class TraditionalCipher final : public MemberCipher {
  public:
    explicit TraditionalCipher(std::string_view password) {
        for (const char c : password)
            Stir(static_cast<uint8_t>(c));
    }
    ~TraditionalCipher() override { OPENSSL_cleanse(keys_, sizeof keys_); }

    void Decrypt(uint8_t* data, size_t count) override {
        // The keys are worked on in locals and written back after the loop, so the next call goes
        // on where this one ended.
        uint32_t k0 = keys_[0], k1 = keys_[1], k2 = keys_[2];
        for (size_t i = 0; i < count; ++i) {
            // The key byte depends on the low 16 bits of k2 alone: for k2 = 0x34567890, t is
            // 0x7892, t * (t ^ 1) ends in 0xABD6, and the key byte is 0xAB.
            const uint32_t t = (k2 | 2) & 0xFFFF;
            const auto plain = static_cast<uint8_t>(data[i] ^ ((t * (t ^ 1)) >> 8));
            data[i] = plain;
            // The same update as Stir, fed with the decrypted byte. The order matters: k1 takes
            // the new k0, and k2 the new k1.
            k0 = CrcStep(k0, plain);
            k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
            k2 = CrcStep(k2, static_cast<uint8_t>(k1 >> 24));
        }
        keys_[0] = k0;
        keys_[1] = k1;
        keys_[2] = k2;
    }

  private:
    void Stir(uint8_t plain) {
        keys_[0] = CrcStep(keys_[0], plain);
        keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
        keys_[2] = CrcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
    }
    // Start values fixed by the format; an empty password leaves them as they are.
    uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// --- WinZip AES --------------------------------------------------------------

constexpr int kPbkdf2Iterations = 1000;
// The format stores only the first 10 of the 20 bytes of an HMAC-SHA1.
constexpr size_t kCodeSize = 10;

// Strength must be 1 to 3, which FindAesField checks; the salt is half as long as the key.
size_t AesKeySize(uint8_t strength) {
    return 8u + 8u * strength;
}  // 16, 24, 32
size_t AesSaltSize(uint8_t strength) {
    return 4u + 4u * strength;
}  // 8, 12, 16

// Counter mode is built here from plain ECB because OpenSSL's own CTR mode counts big-endian,
// while this format counts little-endian. Start must have returned true before the other methods
// are called.
class AesCipher final : public MemberCipher {
  public:
    // Both free functions accept null, so an object whose Start failed halfway can still be
    // destroyed.
    ~AesCipher() override {
        EVP_CIPHER_CTX_free(aes_);
        EVP_MAC_CTX_free(mac_);
        OPENSSL_cleanse(stream_, sizeof stream_);
    }

    // Keys from the derived bytes (the AES key, then the HMAC key).
    bool Start(uint8_t strength, const uint8_t* derived) {
        const size_t keySize = AesKeySize(strength);
        const EVP_CIPHER* type = strength == 1   ? EVP_aes_128_ecb()
                                 : strength == 2 ? EVP_aes_192_ecb()
                                                 : EVP_aes_256_ecb();
        aes_ = EVP_CIPHER_CTX_new();
        if (aes_ == nullptr || EVP_EncryptInit_ex(aes_, type, nullptr, derived, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(aes_, 0) != 1) {
            return false;
        }
        EVP_MAC* const hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (hmac == nullptr) return false;
        mac_ = EVP_MAC_CTX_new(hmac);
        // The context holds its own reference to the algorithm, so the fetched one is released
        // here whether or not the context was made.
        EVP_MAC_free(hmac);
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
            OSSL_PARAM_construct_end()};
        return mac_ != nullptr && EVP_MAC_init(mac_, derived + keySize, keySize, params) == 1;
    }

    void Decrypt(uint8_t* data, size_t count) override {
        while (count > 0) {
            // used_ carries over between calls, so the split of the data does not matter: a first
            // call with 5000 bytes uses 4096 of one key stream and 904 of the next.
            if (used_ == sizeof stream_) NextStream();
            const size_t n = std::min(count, sizeof stream_ - used_);
            for (size_t i = 0; i < n; ++i)
                data[i] ^= stream_[used_ + i];
            used_ += n;
            data += n;
            count -= n;
        }
    }

    void Authenticate(const uint8_t* data, size_t count) override {
        if (count > 0) EVP_MAC_update(mac_, data, count);
    }

    // Finalizes the HMAC, so it belongs after the last Authenticate and is called once.
    bool CodeMatches(std::span<const uint8_t> code) override {
        uint8_t full[EVP_MAX_MD_SIZE];
        size_t length = 0;
        if (EVP_MAC_final(mac_, full, &length, sizeof full) != 1 || length < kCodeSize ||
            code.size() != kCodeSize) {
            return false;
        }
        return CRYPTO_memcmp(full, code.data(), kCodeSize) == 0;
    }

  private:
    // The key stream of the next blocks: the AES of counter values 1, 2, ...
    // each a 128-bit little-endian number.
    void NextStream() {
        uint8_t counters[sizeof stream_];
        for (size_t at = 0; at < sizeof counters; at += 16) {
            // Incremented before use, so the first block gets counter 1; one refill makes 256
            // blocks, and a wrap of the low half carries into the high half.
            if (++low_ == 0) ++high_;
            for (int i = 0; i < 8; ++i) {
                counters[at + i] = static_cast<uint8_t>(low_ >> (8 * i));
                counters[at + 8 + i] = static_cast<uint8_t>(high_ >> (8 * i));
            }
        }
        int length = 0;
        EVP_EncryptUpdate(aes_, stream_, &length, counters, static_cast<int>(sizeof counters));
        used_ = 0;
    }

    EVP_CIPHER_CTX* aes_ = nullptr;
    EVP_MAC_CTX* mac_ = nullptr;
    uint8_t stream_[4096];
    // Starts as used up, so the first Decrypt makes a key stream before reading any.
    size_t used_ = sizeof stream_;
    uint64_t low_ = 0;  // the counter of the last block made
    uint64_t high_ = 0;
};

}  // namespace

Password::~Password() {
    Wipe(text_);
}

void Password::Wipe(std::string& text) {
    // Overwrites before clear(), which only resets the length and would leave the characters in
    // memory.
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

std::optional<AesField> FindAesField(const uint8_t* extra, size_t length) {
    size_t fieldLength = 0;
    const uint8_t* field = fmt::FindExtraField(extra, length, kExtraAes, fieldLength);
    // The seven bytes are the version (2), the letters AE (2), the strength (1) and the
    // compression method of the data under the encryption (2).
    if (field == nullptr || fieldLength < 7) return std::nullopt;
    AesField aes;
    aes.VendorVersion = fmt::Load16(field);
    aes.Strength = field[4];
    aes.Method = fmt::Load16(field + 5);
    if ((aes.VendorVersion != 1 && aes.VendorVersion != 2) || field[2] != 'A' || field[3] != 'E' ||
        aes.Strength < 1 || aes.Strength > 3) {
        return std::nullopt;
    }
    return aes;
}

uint32_t Encryption::HeaderSize() const {
    switch (Kind) {
        case Scheme::Traditional:
            return 12;
        case Scheme::Aes:
            // The salt and a two-byte password check: 18 bytes for strength 3.
            return static_cast<uint32_t>(AesSaltSize(Aes.Strength) + 2);
        case Scheme::None:
            break;
    }
    return 0;
}

ZipStatus OpenCipher(const Encryption& encryption, std::string_view password,
                     std::span<const uint8_t> header, std::unique_ptr<MemberCipher>& cipher) {
    // Emptied first, so on failure the caller holds no cipher, not even an earlier one.
    cipher.reset();
    // The fixed-size reads from the header below rely on this exact match.
    if (header.size() != encryption.HeaderSize()) return ZipDataError;
    if (encryption.Kind == Encryption::Scheme::Traditional) {
        auto traditional = std::make_unique<TraditionalCipher>(password);
        uint8_t plain[12];
        std::memcpy(plain, header.data(), sizeof plain);
        // Besides revealing the check byte, this moves the keys past the 12 header bytes, so the
        // cipher stands at the first byte of data.
        traditional->Decrypt(plain, sizeof plain);
        // A single byte is compared, so about one wrong password in 256 gets through here.
        const bool matches = plain[11] == encryption.CheckByte;
        OPENSSL_cleanse(plain, sizeof plain);
        if (!matches) return ZipBadPassword;
        cipher = std::move(traditional);
        return ZipOk;
    }
    if (encryption.Kind != Encryption::Scheme::Aes) return ZipDataError;
    const uint8_t strength = encryption.Aes.Strength;
    const size_t keySize = AesKeySize(strength);
    const size_t saltSize = AesSaltSize(strength);
    // Holds the AES key, the HMAC key of the same size and the two check bytes: 66 bytes at most,
    // 34 for strength 1.
    uint8_t derived[2 * 32 + 2];
    const size_t derivedSize = 2 * keySize + 2;
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), header.data(),
                               static_cast<int>(saltSize), kPbkdf2Iterations,
                               static_cast<int>(derivedSize), derived) != 1) {
        return ZipDataError;
    }
    ZipStatus status = ZipOk;
    // The last two derived bytes must equal the two after the salt; a wrong password still matches
    // about once in 65536.
    if (CRYPTO_memcmp(derived + 2 * keySize, header.data() + saltSize, 2) != 0) {
        status = ZipBadPassword;
    } else {
        auto aes = std::make_unique<AesCipher>();
        if (aes->Start(strength, derived))
            cipher = std::move(aes);
        else
            status = ZipDataError;
    }
    OPENSSL_cleanse(derived, sizeof derived);
    return status;
}

}  // namespace zip
