// Stored members with data descriptors and lying sizes, through the whole
// extraction: the fuzz input describes one member, which is written as an
// archive (local header, data, optional descriptor, central directory, end
// record) and extracted into a scratch folder, then a second, honest member.
//   byte 0     bit 0: flag bit 3 (sizes in a descriptor); bit 1: the
//              descriptor has its signature; bit 2: the method is 8 (deflate)
//              instead of 0; bit 3: the CRC is the data's, else bytes 13-16
//   bytes 1-4  the local header's compressed size
//   bytes 5-8  the local header's uncompressed size
//   bytes 9-12 the directory's compressed size; bytes 13-16 its uncompressed
//              size, and the CRC unless bit 3
//   the rest   the member's data
// Sizes are taken modulo twice the data's length + 64, so that they may lie
// in either direction but stay near the data. Must never crash, hang, leak
// or write outside the scratch folder; any status is fine.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "zip/crc32.h"
#include "zip/unzip.h"

namespace {

namespace fs = std::filesystem;

class Writer {
  public:
    void Put16(uint32_t v) { Put(v, 2); }
    void Put32(uint32_t v) { Put(v, 4); }
    void Put(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<uint8_t> bytes;

  private:
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

uint32_t Load32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

struct Member {
    std::string name;
    uint16_t flags, method;
    uint32_t crc, localCompressed, localSize, directoryCompressed, directorySize;
    const uint8_t* data;
    size_t size;
    bool descriptorSignature;
};

std::vector<uint8_t> Archive(const Member (&members)[2]) {
    Writer w;
    uint32_t offsets[2];
    for (int i = 0; i < 2; ++i) {
        const Member& m = members[i];
        offsets[i] = static_cast<uint32_t>(w.bytes.size());
        w.Put32(0x04034B50);
        w.Put16(20);
        w.Put16(m.flags);
        w.Put16(m.method);
        w.Put32(0);
        w.Put32(m.crc);
        w.Put32(m.localCompressed);
        w.Put32(m.localSize);
        w.Put16(static_cast<uint32_t>(m.name.size()));
        w.Put16(0);
        w.Put(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size());
        w.Put(m.data, m.size);
        if (m.flags & 8) {
            if (m.descriptorSignature) w.Put32(0x08074B50);
            w.Put32(m.crc);
            w.Put32(m.directoryCompressed);
            w.Put32(m.directorySize);
        }
    }
    const auto start = static_cast<uint32_t>(w.bytes.size());
    for (int i = 0; i < 2; ++i) {
        const Member& m = members[i];
        w.Put32(0x02014B50);
        w.Put16(20);
        w.Put16(20);
        w.Put16(m.flags);
        w.Put16(m.method);
        w.Put32(0);
        w.Put32(m.crc);
        w.Put32(m.directoryCompressed);
        w.Put32(m.directorySize);
        w.Put16(static_cast<uint32_t>(m.name.size()));
        w.Put16(0);
        w.Put16(0);
        w.Put16(0);
        w.Put16(0);
        w.Put32(0);
        w.Put32(offsets[i]);
        w.Put(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size());
    }
    const auto size = static_cast<uint32_t>(w.bytes.size()) - start;
    w.Put32(0x06054B50);
    w.Put32(0);
    w.Put16(2);
    w.Put16(2);
    w.Put32(size);
    w.Put32(start);
    w.Put16(0);
    return w.bytes;
}

void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    fuzz::WriteWhole(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 17) return 0;
    static const fuzz::Scratch scratch("stored-fuzz");
    static zip::Reader reader;
    const uint8_t setup = data[0];
    const uint8_t* payload = data + 17;
    const size_t payloadSize = size - 17;
    const uint32_t range = static_cast<uint32_t>(2 * payloadSize + 64);
    const uint32_t dataCrc = zip::Crc32(payload, payloadSize);
    const Member lying{"lying.bin",
                       static_cast<uint16_t>(setup & 1 ? 8 : 0),
                       static_cast<uint16_t>(setup & 4 ? 8 : 0),
                       setup & 8 ? dataCrc : Load32(data + 13),
                       Load32(data + 1) % range,
                       Load32(data + 5) % range,
                       Load32(data + 9) % range,
                       Load32(data + 13) % range,
                       payload,
                       payloadSize,
                       (setup & 2) != 0};
    static const uint8_t honest[] = "an honest member after it";
    const Member after{"after.txt",
                       0,
                       0,
                       zip::Crc32(honest, sizeof honest),
                       sizeof honest,
                       sizeof honest,
                       sizeof honest,
                       sizeof honest,
                       honest,
                       sizeof honest,
                       false};
    WriteWhole(scratch.archive, Archive({lying, after}));
    reader.ExtractMatching(scratch.archive, scratch.dest, "");

    std::error_code ignored;
    fs::remove_all(scratch.dest, ignored);
    for (const auto& item : fs::directory_iterator(scratch.root)) {
        if (item.path() != scratch.archive) std::abort();
    }
    return 0;
}
