// Encrypted members through the whole extraction, with the password fixed
// ("dravix"): the fuzz input is one member's compressed data, which the
// target encrypts itself (crypto_writer.h) so that the fuzzer steers what
// the decoders see behind the decryption, or (bit 3) passes as they stand,
// to reach the checks of the encryption header and the authentication code.
//   byte 0     bits 0-2: the scheme: 0 traditional, 1 traditional with a
//              data descriptor, 2-4 AE-1 128/192/256, 5-7 AE-2 128/192/256;
//              bit 3: the data as they stand; bit 4: one bit of the check
//              byte or the authentication code flipped; bits 5-7: the method
//              (stored, shrunk, imploded, deflated, Deflate64, bzip2, LZMA,
//              zstd)
//   byte 1     general purpose bits 1 and 2 (implode's window and trees,
//              LZMA's end marker)
//   bytes 2-5  the declared CRC-32; bytes 6-9 the uncompressed size,
//              modulo 1 MiB
//   the rest   the member's data
// Then an honest encrypted member follows. Must never crash, hang, leak or
// write outside the scratch folder; a member the target encrypted never
// fails for its password or code, a damaged one always fails, and the
// honest member never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "tests/zip/crypto_writer.h"
#include "zip/crc32.h"
#include "zip/unzip.h"

namespace {

namespace fs = std::filesystem;
using zip::testing::CryptoBytes;

constexpr char kPassword[] = "dravix";
constexpr uint16_t kMethods[] = {0, 1, 6, 8, 9, 12, 14, 93};

class Writer {
  public:
    void Put16(uint32_t v) { Put(v, 2); }
    void Put32(uint32_t v) { Put(v, 4); }
    void Put(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    void Put(const CryptoBytes& b) { Put(b.data(), b.size()); }
    std::vector<uint8_t> bytes;

  private:
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

struct Member {
    std::string name;
    uint16_t flags, method;
    uint32_t dosTime, crc, size;
    CryptoBytes extra, data;
};

// Encrypts data as member m in the scheme; damage flips one bit of the
// check byte or the code.
void Encrypt(Member& m, int scheme, bool asTheyStand, bool damage) {
    m.flags |= 1;
    if (scheme <= 1) {
        if (scheme == 1) m.flags |= 8;
        uint8_t check =
            scheme == 1 ? static_cast<uint8_t>(m.dosTime >> 8) : static_cast<uint8_t>(m.crc >> 24);
        if (damage) check ^= 1;
        if (!asTheyStand) m.data = zip::testing::TraditionalEncrypt(m.data, kPassword, check);
        return;
    }
    const int strength = (scheme - 2) % 3 + 1;
    const uint16_t version = scheme < 5 ? 1 : 2;
    m.extra = zip::testing::AesExtraField(version, static_cast<uint8_t>(strength), m.method);
    m.method = 99;
    if (version == 2) m.crc = 0;
    if (!asTheyStand) m.data = zip::testing::AesEncrypt(m.data, kPassword, strength);
    if (damage && !m.data.empty()) m.data.back() ^= 1;
}

std::vector<uint8_t> Archive(const std::vector<Member>& members) {
    Writer w;
    std::vector<uint32_t> offsets;
    for (const Member& m : members) {
        offsets.push_back(static_cast<uint32_t>(w.bytes.size()));
        const bool descriptor = (m.flags & 8) != 0;
        w.Put32(0x04034B50);
        w.Put16(20);
        w.Put16(m.flags);
        w.Put16(m.method);
        w.Put32(m.dosTime);
        w.Put32(descriptor ? 0 : m.crc);
        w.Put32(descriptor ? 0 : static_cast<uint32_t>(m.data.size()));
        w.Put32(descriptor ? 0 : m.size);
        w.Put16(static_cast<uint32_t>(m.name.size()));
        w.Put16(static_cast<uint32_t>(m.extra.size()));
        w.Put(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size());
        w.Put(m.extra);
        w.Put(m.data);
        if (descriptor) {
            w.Put32(0x08074B50);
            w.Put32(m.crc);
            w.Put32(static_cast<uint32_t>(m.data.size()));
            w.Put32(m.size);
        }
    }
    const auto start = static_cast<uint32_t>(w.bytes.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        w.Put32(0x02014B50);
        w.Put16(20);
        w.Put16(20);
        w.Put16(m.flags);
        w.Put16(m.method);
        w.Put32(m.dosTime);
        w.Put32(m.crc);
        w.Put32(static_cast<uint32_t>(m.data.size()));
        w.Put32(m.size);
        w.Put16(static_cast<uint32_t>(m.name.size()));
        w.Put16(static_cast<uint32_t>(m.extra.size()));
        w.Put16(0);
        w.Put16(0);
        w.Put16(0);
        w.Put32(0);
        w.Put32(offsets[i]);
        w.Put(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size());
        w.Put(m.extra);
    }
    const auto size = static_cast<uint32_t>(w.bytes.size()) - start;
    w.Put32(0x06054B50);
    w.Put32(0);
    w.Put16(static_cast<uint32_t>(members.size()));
    w.Put16(static_cast<uint32_t>(members.size()));
    w.Put32(size);
    w.Put32(start);
    w.Put16(0);
    return w.bytes;
}

uint32_t Load32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    static const fuzz::Scratch scratch("decrypt-fuzz");
    const uint8_t setup = data[0];
    const int scheme = setup & 7;
    const bool asTheyStand = (setup & 8) != 0;
    const bool damage = (setup & 16) != 0;
    Member fuzzed{"fuzzed.bin",
                  static_cast<uint16_t>(data[1] & 6),
                  kMethods[setup >> 5],
                  0x5A2C6B3Du,
                  Load32(data + 2),
                  Load32(data + 6) % (1u << 20),
                  {},
                  CryptoBytes(data + 10, data + size)};
    Encrypt(fuzzed, scheme, asTheyStand, damage);
    static const uint8_t honestText[] = "an honest member after it";
    Member honest{"after.txt",
                  0,
                  0,
                  0x5A2C6B3Du,
                  zip::Crc32(honestText, sizeof honestText),
                  sizeof honestText,
                  {},
                  CryptoBytes(honestText, honestText + sizeof honestText)};
    Encrypt(honest, 7 - scheme, false, false);
    const std::vector<uint8_t> archive = Archive({fuzzed, honest});
    fuzz::WriteWhole(scratch.archive, archive.data(), archive.size());

    zip::Reader reader;
    reader.SetPassword(kPassword);
    zip::ZipStatus fuzzedStatus = zip::ZipOk;
    bool honestFailed = false;
    reader.SetHooks({{}, {}, [&](std::string_view name, zip::ZipStatus status) {
                         if (name == "fuzzed.bin") fuzzedStatus = status;
                         if (name == "after.txt") honestFailed = true;
                     }});
    reader.ExtractMatching(scratch.archive, scratch.dest, "");
    if (honestFailed) std::abort();
    const bool aes = scheme >= 2;
    if (!asTheyStand && !damage &&
        (fuzzedStatus == zip::ZipBadPassword || fuzzedStatus == zip::ZipAuthError)) {
        std::abort();
    }
    // A damaged check byte or code fails the member: as such, when the
    // checks before it passed.
    if (!asTheyStand && damage && fuzzedStatus == zip::ZipOk) std::abort();
    if (!asTheyStand && damage && fuzzedStatus == (aes ? zip::ZipBadPassword : zip::ZipAuthError))
        std::abort();

    std::error_code ignored;
    fs::remove_all(scratch.dest, ignored);
    for (const auto& item : fs::directory_iterator(scratch.root)) {
        if (item.path() != scratch.archive) std::abort();
    }
    return 0;
}
