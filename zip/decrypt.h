// Encrypted members: the layer between the archive and the decoders.
//
//   archive --FileSource--> DecryptingSource --> frame --> decoder
//
// A member is encrypted when its general purpose flag bit 0 is set. Two
// schemes are read (PKWARE's APPNOTE 6.1, and WinZip's AES):
//
// Traditional PKWARE encryption. Three 32-bit keys, preset to 0x12345678,
// 0x23456789 and 0x34567890, are stirred with every byte of the password and
// then with every plain byte; each cipher byte is XORed with a byte taken
// from the third key. The data start with a 12-byte encryption header,
// decrypted like the rest, whose last byte is a check on the password: the
// high byte of the member's CRC-32, or, when the CRC follows the data in a
// descriptor, the high byte of the header's DOS time. A wrong password
// passes that check once in 256 times; then the data fail to decode or fail
// their CRC-32.
//
// WinZip AES (AE-1 and AE-2). The header's method is 99; the extra field
// 0x9901 holds the vendor version (1: AE-1, 2: AE-2), "AE", the strength
// (1, 2, 3: AES-128, -192, -256) and the member's real method. The data are
//     salt (8, 12 or 16 bytes)  verifier (2)  encrypted data  code (10)
// PBKDF2-HMAC-SHA1 over the password and the salt, 1000 iterations, gives
// the AES key, the HMAC key and the 2-byte password verifier, in that
// order. The data are AES in counter mode, the counter a 128-bit
// little-endian number starting at 1; the code is the first 10 bytes of the
// HMAC-SHA1 of the encrypted data. The reader checks the code over all the
// data before it decodes any of them, so a member whose code does not match
// writes nothing. AE-2 members carry no CRC-32 (their field is 0): the code
// is their check. A wrong password fails the verifier, save once in 65536
// times, when it fails the code.
//
// The cryptography (PBKDF2, HMAC-SHA1, AES) is OpenSSL's libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zip/frame.h"
#include "zip/ziptypes.h"

namespace zip {

// A password, wiped from memory when it goes.
class Password {
  public:
    explicit Password(std::string_view text) : text_(text) {}
    ~Password();
    // Overwrites a text that held a password.
    static void Wipe(std::string& text);
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    std::string_view Text() const { return text_; }

  private:
    std::string text_;
};

// The AES extra field (0x9901).
constexpr uint16_t kExtraAes = 0x9901;
constexpr uint16_t kMethodAes = 99;

struct AesField {
    uint16_t VendorVersion = 0;  // 1: AE-1 (with a CRC-32), 2: AE-2 (without)
    uint8_t Strength = 0;        // 1, 2, 3: 128, 192, 256-bit keys
    uint16_t Method = 0;         // the method of the data inside
};

// The AES field among an extra field's records; nothing when it is missing
// or says something the reader does not know (a vendor version other than
// 1 and 2, a vendor other than "AE", a strength other than 1 to 3).
std::optional<AesField> FindAesField(const uint8_t* extra, size_t length);

// How a member is encrypted, and what that adds around its data.
struct Encryption {
    enum class Scheme : uint8_t { None, Traditional, Aes };
    Scheme Kind = Scheme::None;
    AesField Aes;           // for Aes
    uint8_t CheckByte = 0;  // for Traditional: what the header's last byte must be
    // Bytes before the data (the 12-byte header; the salt and verifier),
    // and after them (the authentication code).
    uint32_t HeaderSize() const;
    uint32_t TrailerSize() const { return Kind == Scheme::Aes ? 10 : 0; }
    // Whether the CRC-32 is checked: not for AE-2.
    bool HasCrc() const { return !(Kind == Scheme::Aes && Aes.VendorVersion == 2); }
};

// The keys of one member, made from the password and checked against its
// encryption header; decrypts the data that follow it, in order.
class MemberCipher {
  public:
    virtual ~MemberCipher() = default;
    virtual void Decrypt(uint8_t* data, size_t count) = 0;
    // AES: feeds encrypted data to the authentication code (HMAC-SHA1);
    // CodeMatches then compares its first 10 bytes with the member's.
    virtual void Authenticate(const uint8_t* /*data*/, size_t /*count*/) {}
    virtual bool CodeMatches(std::span<const uint8_t> /*code*/) { return true; }
};

// Makes the cipher of a member from the password and its encryption header
// (encryption.HeaderSize() bytes). ZipOk; ZipBadPassword when the header's
// check says the password is not the member's; ZipDataError when the
// cryptography cannot be set up.
ZipStatus OpenCipher(const Encryption& encryption, std::string_view password,
                     std::span<const uint8_t> header, std::unique_ptr<MemberCipher>& cipher);

// The member's data as the decoders see them: what the inner source gives,
// decrypted.
class DecryptingSource final : public ByteSource {
  public:
    DecryptingSource(ByteSource& inner, MemberCipher& cipher) : inner_(inner), cipher_(cipher) {}
    int64_t Read(uint8_t* buffer, size_t count) override {
        const int64_t n = inner_.Read(buffer, count);
        if (n > 0) cipher_.Decrypt(buffer, static_cast<size_t>(n));
        return n;
    }

  private:
    ByteSource& inner_;
    MemberCipher& cipher_;
};

}  // namespace zip
