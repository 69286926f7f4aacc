// The extraction of one member: its local header, the refusals, the output
// file and its folders, the dispatch to the method's decoder, the CRC-32
// check and the file's time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "explode.h"
#include "inflate.h"
#include "unshrink.h"
#include "unzip.h"
#include "zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

constexpr size_t kMaxPathLength = 259;  // longer destination paths are refused
// The first read of a member: its local header and whatever follows, up to
// this many bytes.
constexpr size_t kHeadReadSize = 4096;

// Holds a reader's busy flag for one extraction and clears it on every way
// out.
class BusyGuard {
  public:
    explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    bool& busy_;
};

// --- Decoders ----------------------------------------------------------------

using Decoder = int32_t (*)(ExtractFrame&);

// The dispatch on the compression method. Shrunk (1), imploded (6) and
// deflated (8) each join with the #include of their header and one case
// line here, returning Unshrink (unshrink.h), Explode (explode.h) or Inflate
// (inflate.h). A known method whose decoder is not in the build falls to the
// default and is refused as not supported before any file is created.
Decoder DecoderFor(uint16_t method) {
    switch (method) {
        case fmt::kMethodStored:
            return CopyStored;
        case fmt::kMethodShrunk:
            return Unshrink;
        case fmt::kMethodImploded:
            return Explode;
        case fmt::kMethodDeflated:
            return Inflate;
        default:
            return nullptr;
    }
}

// --- The output file ---------------------------------------------------------

// Makes an existing file writable, so that it can be replaced ("clears its
// attributes").
void MakeWritable(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        ::chmod(path.c_str(), (st.st_mode | S_IWUSR) & 07777);
    }
}

// Creates path for writing, replacing a file of that name (a read-only one
// too). A new file is tried first, so the common case costs one call.
UniqueFd OpenOutput(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        MakeWritable(path);
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    return UniqueFd(fd);
}

// The file a member is written to. Deleted again unless Keep() was called,
// whichever way the extraction ends.
class OutputFile {
  public:
    explicit OutputFile(std::filesystem::path path) : path_(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (created_ && !keep_) {
            file_.Reset();
            ::unlink(path_.c_str());
        }
    }

    // Creates the file; when its folder is missing, creates the folders and
    // tries once more.
    bool Create() {
        file_ = OpenOutput(path_);
        if (!file_.IsOpen() && errno == ENOENT && path_.has_parent_path() &&
            MakeDirectories(path_.parent_path().native()) == 0) {
            file_ = OpenOutput(path_);
        }
        created_ = file_.IsOpen();
        return created_;
    }

    int Fd() const { return file_.Get(); }
    void Keep() { keep_ = true; }

    // Sets the last-write time and closes the file; false when either
    // failed (the file is then deleted unless Keep() was called).
    bool SetTimeAndClose(std::time_t lastWrite) {
        const timespec times[2] = {{0, UTIME_OMIT}, {lastWrite, 0}};
        const bool stamped = ::futimens(file_.Get(), times) == 0;
        const bool closed = file_.Reset();
        return stamped && closed;
    }

  private:
    std::filesystem::path path_;
    UniqueFd file_;
    bool created_ = false;
    bool keep_ = false;
};

// A DOS date/time (date in the high 16 bits) read as local time. The last
// conversion is kept in the reader's cache.
std::time_t DosTimeToUnix(uint32_t dos, DecoderCache& cache) {
    if (dos == cache.LastDosTime && cache.LastUnixTime != -1)
        return static_cast<std::time_t>(cache.LastUnixTime);
    std::tm tm{};
    tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;  // years since 1980
    tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(dos & 0x1F) * 2;  // stored in two-second steps
    tm.tm_isdst = -1;                              // whatever daylight saving held then
    const std::time_t time = std::mktime(&tm);
    cache.LastDosTime = dos;
    cache.LastUnixTime = time;
    return time;
}

// The CRC-32 of the data descriptor at position: the first four bytes, or
// the next four when the first are the descriptor's signature and not the
// CRC of the data (computedCrc). Nothing when the archive ends first.
std::optional<uint32_t> ReadDescriptorCrcAt(int fd, int64_t position, uint32_t computedCrc) {
    uint8_t bytes[8];
    const int64_t got = ReadAt(fd, position, bytes, sizeof bytes);
    if (got < 4) return std::nullopt;
    const uint32_t first = fmt::Load32(bytes);
    if (first != fmt::kDataDescriptorSignature || first == computedCrc) return first;
    if (got < 8) return std::nullopt;
    return fmt::Load32(bytes + 4);
}

}  // namespace

// The member at headerOffset, once Busy is held.
ZipStatus Reader::ExtractOpenMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                                    const std::optional<DirectorySizes>& directory) {
    if (headerOffset < 0) return ZipReadError;  // cannot be positioned there
    // One read brings the local header and, for a small member, its data.
    uint8_t head[kHeadReadSize];
    const int64_t headBytes = ReadAt(archiveFd, headerOffset, head, sizeof head);
    if (headBytes < static_cast<int64_t>(fmt::kLocalHeaderSize) ||
        !fmt::HasSignature(head, fmt::kLocalHeaderSignature)) {
        return ZipFormatError;
    }
    const uint8_t* const header = head;
    const uint16_t flags = fmt::Load16(header + fmt::kLocalFlags);
    const uint16_t method = fmt::Load16(header + fmt::kLocalMethod);
    const uint32_t dosTime = fmt::Load32(header + fmt::kLocalDosTime);
    const int64_t dataOffset = headerOffset + static_cast<int64_t>(fmt::kLocalHeaderSize) +
                               fmt::Load16(header + fmt::kLocalNameLength) +
                               fmt::Load16(header + fmt::kLocalExtraLength);
    // The sizes in use. Without a data descriptor, the local header's, which
    // must be the directory's. With one, the local header's fields do not
    // count: the directory's sizes are used when at hand; otherwise a
    // compressed member finds its own end and a stored one cannot be copied.
    const bool hasDescriptor = (flags & fmt::kFlagDataDescriptor) != 0;
    uint32_t expectedCrc = 0;
    uint32_t compressedSize = SizeUnknown;
    uint32_t uncompressedSize = SizeUnknown;
    bool sizesKnown = true;
    if (!hasDescriptor) {
        expectedCrc = fmt::Load32(header + fmt::kLocalCrc);
        compressedSize = fmt::Load32(header + fmt::kLocalCompressedSize);
        uncompressedSize = fmt::Load32(header + fmt::kLocalUncompressedSize);
    } else if (directory) {
        compressedSize = directory->Compressed;
        uncompressedSize = directory->Uncompressed;
    } else {
        sizesKnown = false;
    }

    if (!fmt::IsKnownMethod(method)) return ZipNotSupported;
    if ((flags & fmt::kFlagEncrypted) != 0) return ZipEncrypted;
    // The frame counts in int32: sizes from 2 GiB up (and ZIP64's
    // 0xFFFFFFFF markers) are beyond it.
    if (sizesKnown &&
        (compressedSize >= uint32_t{SizeUnknown} || uncompressedSize >= uint32_t{SizeUnknown})) {
        return ZipNotSupported;
    }
    if (sizesKnown) {
        struct stat st {};
        if (::fstat(archiveFd, &st) != 0 || dataOffset + int64_t{compressedSize} > st.st_size)
            return ZipReadError;  // the data would run past the end of the archive
        if (!hasDescriptor && directory &&
            (directory->Compressed != compressedSize ||
             directory->Uncompressed != uncompressedSize)) {
            return ZipSizeError;  // what the listing shows is not what the header says
        }
        if (method == fmt::kMethodStored && compressedSize != uncompressedSize) return ZipSizeError;
    }

    std::string dest(destPath);
    SlashesToBackslashes(dest);
    if (dest.ends_with('\\')) {  // a directory member: folders only
        return MakeDirectories(dest) == 0 ? ZipOk : ZipWriteError;
    }
    const Decoder decoder = DecoderFor(method);
    if (decoder == nullptr) return ZipNotSupported;

    OutputFile output(NativePath(dest));
    if (!output.Create()) return ZipWriteError;
    const auto dataInHead = static_cast<size_t>(
        std::clamp<int64_t>(headBytes - (dataOffset - headerOffset), 0, headBytes));
    FileSource source(archiveFd, dataOffset,
                      std::span<const uint8_t>(head + headBytes - dataInHead, dataInHead));
    FileSink sink(output.Fd());
    ExtractFrame frame(source, sink);
    frame.Hooks = &hooks_;
    frame.Cache = &cache_;
    frame.CompressedSize = static_cast<int32_t>(compressedSize);
    frame.UncompressedSize = static_cast<int32_t>(uncompressedSize);
    frame.GeneralFlags = flags;
    if (sizesKnown) frame.OutputLimit = uncompressedSize;
    frame.Pump();
    frame.LastPercent = 0;
    frame.CrcRegister = CrcPreset;

    const ZipStatus result = StatusFromDecoder(decoder(frame));
    const uint32_t crc = ~frame.CrcRegister;
    // Past the declared size: the decoder stopped at the refused write.
    if (frame.OutputOverrun) return ZipSizeError;
    // The member's own data (within the archive, as checked above) ended
    // before the decoder was done: they do not give the declared size.
    if (result == ZipReadError && sizesKnown && frame.InputExhausted) return ZipSizeError;
    if (result != ZipOk) return result;  // the output goes with OutputFile
    if (sizesKnown && frame.BytesWritten != uncompressedSize) return ZipSizeError;
    if (hasDescriptor) {
        if (sizesKnown) {
            const auto descriptorCrc =
                ReadDescriptorCrcAt(archiveFd, dataOffset + int64_t{compressedSize}, crc);
            if (!descriptorCrc) return ZipReadError;
            expectedCrc = *descriptorCrc;
        } else {
            expectedCrc = ReadDescriptorCrc(frame, crc);
        }
    }
    if (crc != expectedCrc) return ZipCrcError;
    if (!output.SetTimeAndClose(DosTimeToUnix(dosTime, cache_))) return ZipWriteError;
    output.Keep();
    return ZipOk;
}

bool HasDecoder(uint16_t method) {
    return DecoderFor(method) != nullptr;
}

ZipStatus Reader::ExtractMember(std::string_view archivePath, std::string_view destPath,
                                int64_t headerOffset) {
    if (destPath.size() > kMaxPathLength) return ZipWriteError;
    if (busy_) return ZipBusy;
    const BusyGuard busy(busy_);
    const UniqueFd archive = OpenForReading(NativePath(archivePath));
    if (!archive.IsOpen()) return ZipOpenError;
    return ExtractOpenMember(archive.Get(), destPath, headerOffset, std::nullopt);
}

ZipStatus Reader::ExtractMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                                std::optional<DirectorySizes> directory) {
    if (destPath.size() > kMaxPathLength) return ZipWriteError;
    if (busy_) return ZipBusy;
    const BusyGuard busy(busy_);
    return ExtractOpenMember(archiveFd, destPath, headerOffset, directory);
}

ZipStatus ExtractMember(std::string_view archivePath, std::string_view destPath,
                        int64_t headerOffset) {
    Reader reader;
    return reader.ExtractMember(archivePath, destPath, headerOffset);
}

int32_t MakeDirectories(std::string_view path) {
    if (path.empty()) return -1;
    std::string native = NativePath(path).native();
    while (native.size() > 1 && native.ends_with('/'))
        native.pop_back();
    // Fails with an error when a level exists and is not a folder.
    std::error_code error;
    std::filesystem::create_directories(native, error);
    return error ? -1 : 0;
}

int32_t CopyStored(ExtractFrame& frame) {
    uint8_t* const window = frame.Window.get();
    while (frame.BytesConsumed < frame.CompressedSize && !frame.AbortRequested) {
        const int32_t n = std::min<int32_t>(frame.CompressedSize - frame.BytesConsumed,
                                            ExtractFrame::kWindowSize);
        if (frame.Archive.Read(window, static_cast<size_t>(n)) != n) return ZipReadError;
        if (!frame.FlushWindow(static_cast<size_t>(n))) return ZipWriteError;
        frame.BytesConsumed += n;
        frame.Pump();
        frame.CheckAbort();
    }
    return frame.AbortRequested ? ZipUserAbort : ZipOk;
}

uint32_t ReadDescriptorCrc(ExtractFrame& frame, uint32_t computedCrc) {
    // Through the bit reader: the decoder may have loaded the descriptor's
    // first bytes already.
    const auto read32 = [&frame] {
        frame.NeedBits(16);
        const uint32_t low = frame.BitBuffer & 0xFFFFu;
        frame.DropBits(16);
        frame.NeedBits(16);
        const uint32_t high = frame.BitBuffer & 0xFFFFu;
        frame.DropBits(16);
        return low | (high << 16);
    };
    frame.DropBits(frame.BitCount % 8u);
    const uint32_t first = read32();
    if (first == fmt::kDataDescriptorSignature && first != computedCrc) return read32();
    return first;
}

}  // namespace zip
