// What the reader's tests share: archives built byte by byte (every header
// field settable), raw deflate through zlib, a temporary folder, and small
// file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/crc32.h"
#include "zip/frame.h"

namespace zip::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

inline uint32_t CrcOf(const Bytes& data) {
    return Crc32(data.data(), data.size());
}

// A DOS date/time: 2021-03-14 15:09:26 (date in the high 16 bits).
constexpr uint32_t kDosTime = ((2021u - 1980u) << 25) | (3u << 21) | (14u << 16) |  // date
                              (15u << 11) | (9u << 5) | (26u / 2);                  // time

// The same moment as local time, built from its parts.
inline std::time_t DosTimeAsLocal() {
    std::tm tm{};
    tm.tm_year = 2021 - 1900;
    tm.tm_mon = 3 - 1;
    tm.tm_mday = 14;
    tm.tm_hour = 15;
    tm.tm_min = 9;
    tm.tm_sec = 26;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Raw deflate (no zlib header), as ZIP stores method 8.
inline Bytes Deflate(const Bytes& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

enum class Descriptor { None, Plain, Signed };

// One member of a hand-built archive. The defaults make a valid stored
// member written on MS-DOS.
struct Entry {
    std::string name;
    Bytes payload;      // the member's data as it stands in the archive
    uint32_t crc = 0;   // of the uncompressed data
    uint32_t size = 0;  // uncompressed size
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t dosTime = kDosTime;
    uint8_t host = 0;                             // high byte of "version made by"
    uint32_t externalAttributes = 0;              // low byte: DOS attributes
    Descriptor descriptor = Descriptor::None;     // also sets flag bit 3
    std::optional<uint32_t> recordedOffset;       // replaces the directory's local header offset
    uint32_t localSignature = 0x04034B50;         // "PK\3\4"
    std::optional<uint32_t> localCompressedSize;  // replaces the local header's
    std::optional<uint32_t> localSize;            // replaces the local header's uncompressed size
    std::optional<uint32_t> directoryCompressedSize;  // replace the directory entry's sizes
    std::optional<uint32_t> directorySize;
    Bytes localExtra;    // the local header's extra field
    Bytes centralExtra;  // the directory entry's extra field

    static Entry Stored(std::string name, std::string_view content) {
        Entry e;
        e.name = std::move(name);
        e.payload = ToBytes(content);
        e.crc = CrcOf(e.payload);
        e.size = static_cast<uint32_t>(e.payload.size());
        return e;
    }
    static Entry Deflated(std::string name, std::string_view content) {
        Entry e = Stored(std::move(name), content);
        e.payload = Deflate(e.payload);
        e.method = 8;
        return e;
    }
};

struct Layout {
    Bytes leadIn;                      // bytes before the first local header
    bool offsetsFromFileStart = true;  // else counted from the first local header
    std::string comment;
    std::optional<uint32_t> directoryOffset;  // replaces the recorded one
    std::optional<uint32_t> declaredSize;     // replaces the directory's recorded size
    std::optional<uint16_t> declaredEntries;  // replaces both recorded counts
    // A ZIP64 end record and its locator before the end record, which then
    // holds the markers (all ones) instead of the counts, size and offset.
    bool zip64 = false;

    static Layout WithLeadIn(Bytes bytes, bool fromFileStart) {
        Layout l;
        l.leadIn = std::move(bytes);
        l.offsetsFromFileStart = fromFileStart;
        return l;
    }
    static Layout WithComment(std::string text) {
        Layout l;
        l.comment = std::move(text);
        return l;
    }
    static Layout WithDirectoryAt(uint32_t offset) {
        Layout l;
        l.directoryOffset = offset;
        return l;
    }
};

class ArchiveWriter {
  public:
    void Put16(uint32_t v) { Put(v, 2); }
    void Put32(uint32_t v) { Put(v, 4); }
    void Put64(uint64_t v) {
        Put32(static_cast<uint32_t>(v));
        Put32(static_cast<uint32_t>(v >> 32));
    }
    void Put(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void Put(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
    Bytes bytes;

  private:
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// An extra field: its id, its length and the data.
inline Bytes ExtraField(uint16_t id, const Bytes& data) {
    ArchiveWriter w;
    w.Put16(id);
    w.Put16(static_cast<uint32_t>(data.size()));
    w.Put(data);
    return w.bytes;
}

// A ZIP64 extra field holding the given 64-bit values in order.
inline Bytes Zip64Field(std::initializer_list<uint64_t> values) {
    ArchiveWriter w;
    for (const uint64_t v : values)
        w.Put64(v);
    return ExtraField(0x0001, w.bytes);
}

// An extended timestamp field with the modification time.
inline Bytes ExtendedTimeField(int32_t modified) {
    ArchiveWriter w;
    w.bytes.push_back(1);
    w.Put32(static_cast<uint32_t>(modified));
    return ExtraField(0x5455, w.bytes);
}

inline Bytes BuildArchive(const std::vector<Entry>& entries, const Layout& layout = {}) {
    ArchiveWriter w;
    w.Put(layout.leadIn);
    const uint32_t base = layout.offsetsFromFileStart ? 0 : w.Size();
    std::vector<uint32_t> offsets;
    for (const Entry& e : entries) {
        const bool dd = e.descriptor != Descriptor::None;
        const uint16_t flags = dd ? static_cast<uint16_t>(e.flags | 8) : e.flags;
        offsets.push_back(w.Size() - base);
        w.Put32(e.localSignature);
        w.Put16(20);
        w.Put16(flags);
        w.Put16(e.method);
        w.Put32(e.dosTime);
        w.Put32(dd ? 0 : e.crc);
        w.Put32(e.localCompressedSize.value_or(dd ? 0 : static_cast<uint32_t>(e.payload.size())));
        w.Put32(e.localSize.value_or(dd ? 0 : e.size));
        w.Put16(static_cast<uint32_t>(e.name.size()));
        w.Put16(static_cast<uint32_t>(e.localExtra.size()));
        w.Put(e.name);
        w.Put(e.localExtra);
        w.Put(e.payload);
        if (dd) {
            if (e.descriptor == Descriptor::Signed) w.Put32(0x08074B50);
            w.Put32(e.crc);
            w.Put32(static_cast<uint32_t>(e.payload.size()));
            w.Put32(e.size);
        }
    }
    const uint32_t directoryStart = w.Size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool dd = e.descriptor != Descriptor::None;
        w.Put32(0x02014B50);
        w.Put16((uint32_t{e.host} << 8) | 20);
        w.Put16(20);
        w.Put16(dd ? (e.flags | 8u) : e.flags);
        w.Put16(e.method);
        w.Put32(e.dosTime);
        w.Put32(e.crc);
        w.Put32(e.directoryCompressedSize.value_or(static_cast<uint32_t>(e.payload.size())));
        w.Put32(e.directorySize.value_or(e.size));
        w.Put16(static_cast<uint32_t>(e.name.size()));
        w.Put16(static_cast<uint32_t>(e.centralExtra.size()));
        w.Put16(0);  // comment
        w.Put16(0);  // disk
        w.Put16(0);  // internal attributes
        w.Put32(e.externalAttributes);
        w.Put32(e.recordedOffset.value_or(offsets[i]));
        w.Put(e.name);
        w.Put(e.centralExtra);
    }
    const uint32_t directorySize = layout.declaredSize.value_or(w.Size() - directoryStart);
    const uint32_t entryCount = layout.declaredEntries.value_or(entries.size());
    const uint32_t directoryOffset = layout.directoryOffset.value_or(directoryStart - base);
    if (layout.zip64) {
        const uint32_t recordAt = w.Size() - base;
        w.Put32(0x06064B50);
        w.Put64(44);  // the record's size after this field
        w.Put16(45);
        w.Put16(45);
        w.Put32(0);
        w.Put32(0);
        w.Put32(entryCount);
        w.Put32(0);
        w.Put32(entryCount);
        w.Put32(0);
        w.Put32(directorySize);
        w.Put32(0);
        w.Put32(directoryOffset);
        w.Put32(0);
        w.Put32(0x07064B50);  // the locator
        w.Put32(0);
        w.Put32(recordAt);
        w.Put32(0);
        w.Put32(1);
    }
    w.Put32(0x06054B50);
    w.Put16(0);
    w.Put16(0);
    w.Put16(layout.zip64 ? 0xFFFF : entryCount);
    w.Put16(layout.zip64 ? 0xFFFF : entryCount);
    w.Put32(layout.zip64 ? 0xFFFFFFFF : directorySize);
    w.Put32(layout.zip64 ? 0xFFFFFFFF : directoryOffset);
    w.Put16(static_cast<uint32_t>(layout.comment.size()));
    w.Put(layout.comment);
    return w.bytes;
}

// The offset of the n-th local header of an archive built without lead-in.
inline size_t LocalHeaderOffset(const Bytes& archive, size_t n) {
    size_t found = 0;
    for (size_t i = 0; i + 4 <= archive.size(); ++i) {
        if (archive[i] == 'P' && archive[i + 1] == 'K' && archive[i + 2] == 3 &&
            archive[i + 3] == 4) {
            if (found++ == n) return i;
        }
    }
    ADD_FAILURE() << "no local header " << n;
    return 0;
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool IsWritable(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
}

inline std::time_t LastWriteTime(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtime;
}

// Every path under root, relative to it, sorted.
inline std::vector<std::string> TreeOf(const fs::path& root) {
    std::vector<std::string> paths;
    if (!fs::exists(root)) return paths;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        paths.push_back(fs::relative(item.path(), root).generic_string() +
                        (item.is_directory() ? "/" : ""));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A fresh folder, removed with everything in it at the end of the test.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravix-zip-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    // Writes the archive under root and returns its path.
    std::string Save(const Bytes& archive, const std::string& name = "test.zip") {
        WriteFile(root / name, archive);
        return (root / name).string();
    }

    fs::path root;
};

}  // namespace zip::testing
