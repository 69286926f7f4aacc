// The extraction of one member: its local header, the refusals, the output
// file and its folders, the dispatch to the method's decoder, the CRC-32
// check and the file's time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <map>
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
//
// Everything below the destination folder is reached from a descriptor of
// that folder, one name at a time, and no symlink is followed on the way:
// folders are made with mkdirat and opened with O_NOFOLLOW, and a member
// whose path crosses a symlink (or ends at one) fails with ZipUnsafePath. A
// file is written under a temporary name in its folder and renamed over the
// old name only when it is complete: an existing file is replaced, never
// truncated or written through, so a hard link to it elsewhere keeps its
// contents, and a failed member leaves the old file as it was.

// Whether the entry name in folder is a symlink.
bool IsSymlinkAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens (making it when missing) the folder `name` inside `parent`, without
// following a symlink. ZipUnsafePath for a symlink, ZipWriteError for
// anything else that fails.
ZipStatus EnterFolder(const UniqueFd& parent, const std::string& name, UniqueFd& folder) {
    if (::mkdirat(parent.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) return ZipWriteError;
    folder = UniqueFd(
        ::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.IsOpen()) return ZipOk;
    return IsSymlinkAt(parent.Get(), name) ? ZipUnsafePath : ZipWriteError;
}

// Walks the folders of a relative member path ('\' or '/' between names)
// from base, making the missing ones. On ZipOk, folder is the last folder and
// leaf the name after it ("" for a path that ends in a separator).
ZipStatus WalkFolders(int base, std::string_view relative, UniqueFd& folder, std::string& leaf) {
    folder = UniqueFd(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!folder.IsOpen()) return ZipWriteError;
    for (;;) {
        const size_t stop = relative.find_first_of("\\/");
        if (stop == std::string_view::npos) {
            leaf.assign(relative);
            return ZipOk;
        }
        const std::string name(relative.substr(0, stop));
        relative.remove_prefix(stop + 1);
        if (name.empty() || name == ".") continue;
        UniqueFd next;
        if (const ZipStatus status = EnterFolder(folder, name, next); status != ZipOk)
            return status;
        folder = std::move(next);
    }
}

// The file a member is written to: a temporary file in its folder, renamed
// to its name by Commit. Deleted unless committed, whichever way the
// extraction ends.
class OutputFile {
  public:
    OutputFile(UniqueFd folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (created_ && !committed_) {
            file_.Reset();
            ::unlinkat(folder_.Get(), temp_.c_str(), 0);
        }
    }

    // Creates the temporary file.
    bool Create() {
        static std::atomic<uint32_t> counter{0};
        for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
            temp_ =
                ".zipx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
            file_ = UniqueFd(::openat(folder_.Get(), temp_.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!file_.IsOpen() && errno != EEXIST) break;
        }
        created_ = file_.IsOpen();
        return created_;
    }

    int Fd() const { return file_.Get(); }

    // Sets the last-write time, closes the file and puts it in place of its
    // name. ZipUnsafePath when the name is a symlink (left as it is),
    // ZipWriteError when stamping, closing or renaming fails.
    ZipStatus Commit(std::time_t lastWrite) {
        const timespec times[2] = {{0, UTIME_OMIT}, {lastWrite, 0}};
        const bool stamped = ::futimens(file_.Get(), times) == 0;
        const bool closed = file_.Reset();
        if (!stamped || !closed) return ZipWriteError;
        if (IsSymlinkAt(folder_.Get(), name_)) return ZipUnsafePath;
        if (::renameat(folder_.Get(), temp_.c_str(), folder_.Get(), name_.c_str()) != 0)
            return ZipWriteError;  // a folder of that name, for one
        committed_ = true;
        return ZipOk;
    }

  private:
    UniqueFd folder_;
    std::string name_;
    std::string temp_;
    UniqueFd file_;
    bool created_ = false;
    bool committed_ = false;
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

// Adds [begin, end) to the disjoint ranges claimed; false (nothing added)
// when it overlaps one of them.
bool Claim(std::map<int64_t, int64_t>& claimed, int64_t begin, int64_t end) {
    auto next = claimed.lower_bound(begin);
    if (next != claimed.end() && next->first < end) return false;
    if (next != claimed.begin() && std::prev(next)->second > begin) return false;
    claimed.emplace_hint(next, begin, end);
    return true;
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

// The member at headerOffset, once Busy is held, written to relativePath
// below the destination folder.
ZipStatus Reader::ExtractOpenMember(int archiveFd, DestinationFolder& dest,
                                    std::string_view relativePath, int64_t headerOffset,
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
        if (outputLeft_ && uncompressedSize > *outputLeft_) return ZipOutputLimit;
        if (claimed_ != nullptr && !Claim(*claimed_, headerOffset, dataOffset + compressedSize))
            return ZipOverlapError;
    }

    const Decoder decoder = DecoderFor(method);
    const bool folderOnly =
        relativePath.empty() || relativePath.ends_with('\\') || relativePath.ends_with('/');
    if (!folderOnly && decoder == nullptr) return ZipNotSupported;

    if (const ZipStatus status = dest.Open(); status != ZipOk) return status;
    UniqueFd folder;
    std::string leaf;
    if (const ZipStatus status = WalkFolders(dest.Fd.Get(), relativePath, folder, leaf);
        status != ZipOk) {
        return status;
    }
    if (folderOnly) return ZipOk;  // a directory member: folders only
    if (leaf == "." || leaf == "..") return ZipWriteError;
    OutputFile output(std::move(folder), leaf);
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
    if (outputLeft_) frame.OutputLimit = std::min(frame.OutputLimit, *outputLeft_);
    frame.Pump();
    frame.LastPercent = 0;
    frame.CrcRegister = CrcPreset;

    const ZipStatus result = StatusFromDecoder(decoder(frame));
    const uint32_t crc = ~frame.CrcRegister;
    if (outputLeft_) *outputLeft_ -= frame.BytesWritten;  // kept or not, it was written
    // Past the limit (a member without declared sizes), or past the declared
    // size: the decoder stopped at the refused write.
    if (frame.OutputOverrun) return sizesKnown ? ZipSizeError : ZipOutputLimit;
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
    return output.Commit(DosTimeToUnix(dosTime, cache_));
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
    return ExtractToPath(archive.Get(), destPath, headerOffset, std::nullopt);
}

ZipStatus Reader::ExtractMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                                std::optional<DirectorySizes> directory) {
    if (destPath.size() > kMaxPathLength) return ZipWriteError;
    if (busy_) return ZipBusy;
    const BusyGuard busy(busy_);
    return ExtractToPath(archiveFd, destPath, headerOffset, directory);
}

ZipStatus Reader::ExtractInto(int archiveFd, DestinationFolder& dest, std::string_view relativePath,
                              int64_t headerOffset,
                              const std::optional<DirectorySizes>& directory) {
    if (busy_) return ZipBusy;
    const BusyGuard busy(busy_);
    return ExtractOpenMember(archiveFd, dest, relativePath, headerOffset, directory);
}

// A destination path as the caller gave it: its last name is the member's,
// the folders before it are the caller's choice.
ZipStatus Reader::ExtractToPath(int archiveFd, std::string_view destPath, int64_t headerOffset,
                                const std::optional<DirectorySizes>& directory) {
    std::string dest(destPath);
    SlashesToBackslashes(dest);
    // The last name; a trailing separator (a directory member) stays with it.
    const size_t cut =
        dest.size() > 1 ? dest.find_last_of('\\', dest.size() - 2) : std::string::npos;
    DestinationFolder base{cut == std::string::npos ? std::string(".") : dest.substr(0, cut + 1),
                           {}};
    const std::string relative = cut == std::string::npos ? dest : dest.substr(cut + 1);
    return ExtractOpenMember(archiveFd, base, relative, headerOffset, directory);
}

ZipStatus DestinationFolder::Open() {
    if (Fd.IsOpen()) return ZipOk;
    if (MakeDirectories(Path) != 0) return ZipWriteError;
    Fd = UniqueFd(::open(NativePath(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return Fd.IsOpen() ? ZipOk : ZipWriteError;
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
