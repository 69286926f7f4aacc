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
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/writeall.h"
#include "zip/decrypt.h"
#include "zip/folderwalk.h"
#include "zip/methods.h"
#include "zip/parallelinflate.h"
#include "zip/run.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

// Stored members from this size on are copied file to file (CopyStoredFile).
constexpr uint32_t kKernelCopyMin = 64 * 1024;

}  // namespace

// The file a member is written to. Created at its name when nothing is
// there (O_EXCL: nothing is written through, and it needs no renaming);
// otherwise written under a temporary name in its folder and renamed over
// the old name when complete, so that a hard link to the old file elsewhere
// keeps its contents and a failed member leaves the old file as it was.
// What stands at the name is replaced whole: a file, or a symlink itself
// (never what it points at) unless it leads to a folder (folderwalk.h).
// Deleted unless placed, whichever way the extraction ends. Every failure
// keeps the system's error (Failure).
class OutputFile {
  public:
    OutputFile(SharedFd folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (created_ && !committed_) {
            file_.Reset();
            ::unlinkat(folder_->Get(), direct_ ? name_.c_str() : temp_.c_str(), 0);
        }
    }

    // Creates the file with the given permission bits (under the umask).
    // Read as well as written: a stored member's CRC-32 is taken from what
    // the file holds. ZipNameTooLong or ZipWriteError when it cannot be;
    // JudgeLink's status for a symlink to a folder at the name (dest: the
    // destination folder's descriptor; relativePath: the member's path in it).
    ZipStatus Create(mode_t mode, int dest, std::string_view relativePath) {
        constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        file_ = UniqueFd(::openat(folder_->Get(), name_.c_str(), kFlags, mode));
        if (file_.IsOpen()) {
            direct_ = created_ = true;
            return ZipOk;
        }
        if (errno != EEXIST) return Failed(errno == ENAMETOOLONG ? ZipNameTooLong : ZipWriteError);
        if (IsSymlinkAt(folder_->Get(), name_)) {
            if (const ZipStatus link = JudgeLink(dest, folder_->Get(), name_); link != ZipOk) {
                failure_.Path = ShownPath(relativePath);
                return link;
            }
        }
        static std::atomic<uint32_t> counter{0};
        for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
            // The process id of the first call: after a fork the O_EXCL
            // retry takes care of a name the parent uses.
            static const std::string prefix = ".zipx-" + std::to_string(::getpid()) + "-";
            temp_ = prefix + std::to_string(counter++) + ".part";
            file_ = UniqueFd(::openat(folder_->Get(), temp_.c_str(), kFlags, mode));
            if (!file_.IsOpen() && errno != EEXIST) break;
        }
        created_ = file_.IsOpen();
        return created_ ? ZipOk : Failed(ZipWriteError);
    }

    int Fd() const { return file_.Get(); }
    const FailureDetail& Failure() const { return failure_; }

    // Sets the last-write time and closes the file; ZipWriteError when
    // either fails.
    ZipStatus Finish(std::time_t lastWrite) {
        const timespec times[2] = {{0, UTIME_OMIT}, {lastWrite, 0}};
        if (::futimens(file_.Get(), times) != 0) {
            const ZipStatus status = Failed(ZipWriteError);
            file_.Reset();
            return status;
        }
        return file_.Reset() ? ZipOk : Failed(ZipWriteError);
    }

    // Puts the finished file in place of its name: renamed over what stands
    // there, a symlink included (the link goes, what it points at stays).
    // ZipWriteError when renaming fails (a folder of that name, for one).
    ZipStatus Place() {
        if (!direct_ &&
            ::renameat(folder_->Get(), temp_.c_str(), folder_->Get(), name_.c_str()) != 0) {
            return Failed(ZipWriteError);
        }
        committed_ = true;
        return ZipOk;
    }

  private:
    // The status, with errno kept as the reason.
    ZipStatus Failed(ZipStatus status) {
        failure_.Error = errno;
        return status;
    }

    SharedFd folder_;
    std::string name_;
    FailureDetail failure_;
    std::string temp_;
    UniqueFd file_;
    bool direct_ = false;  // created at its name
    bool created_ = false;
    bool committed_ = false;
};

void OutputFileDeleter::operator()(OutputFile* file) const noexcept {
    delete file;
}

namespace {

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
    // mktime loads the time zone data into the C library's own state;
    // readers on other threads take turns at it.
    static std::mutex timeZone;
    std::unique_lock lock(timeZone);
    const std::time_t time = std::mktime(&tm);
    lock.unlock();
    cache.LastDosTime = dos;
    cache.LastUnixTime = time;
    return time;
}

// Adds [begin, end) to the disjoint ranges claimed; false (nothing added)
// when it overlaps one of them. A range that starts where the one before
// it ends (the next member of an archive without data descriptors) joins
// that one: the map keeps as few ranges as the archive has gaps.
bool Claim(std::map<int64_t, int64_t>& claimed, int64_t begin, int64_t end) {
    auto next = claimed.lower_bound(begin);
    if (next != claimed.end() && next->first < end) return false;
    if (next != claimed.begin()) {
        const auto before = std::prev(next);
        if (before->second > begin) return false;
        if (before->second == begin && begin < end) {
            before->second = end;
            return true;
        }
    }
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

// Method 0 of a member of kKernelCopyMin bytes and more, from the archive
// file to the output file. The kernel copies the data (copy_file_range) a
// step at a time while it offers to; where it does not (another file
// system, no such call, a file it will not copy) or stops short, the rest
// is read and written here through the window. Either way exactly
// CompressedSize bytes are written, and the CRC-32 is taken from what the
// output file holds, read back block by block from its pages just written;
// the pump and the abort key are served after each block of the window's
// size, as CopyStored serves them. The statuses are CopyStored's; for
// ZipWriteError, writeError is the system's error.
ZipStatus CopyStoredFile(ExtractFrame& frame, int archiveFd, int64_t dataOffset, int outputFd,
                         bool kernelCopy, int& writeError) {
    constexpr uint64_t kStep = uint64_t{1} << 20;
    constexpr size_t kBlock = ExtractFrame::kWindowSize;
    const auto total = static_cast<uint64_t>(frame.CompressedSize);
    const auto readBackSize = static_cast<size_t>(std::min<uint64_t>(total, 256 * 1024));
    uint8_t* const buffer = frame.Window.get();
    const std::unique_ptr<uint8_t[]> readBack(new (std::nothrow) uint8_t[readBackSize]);
    if (!readBack) {
        writeError = ENOMEM;
        return ZipWriteError;
    }
    uint64_t done = 0;  // copied and fed to the CRC-32
    while (done < total) {
        const auto step = static_cast<size_t>(std::min(total - done, kStep));
        if (step > frame.OutputLimit - frame.BytesWritten) {
            frame.OutputOverrun = true;
            return ZipWriteError;
        }
        size_t copied = 0;
        while (kernelCopy && copied < step) {
            off64_t in = dataOffset + static_cast<off64_t>(done + copied);
            off64_t out = static_cast<off64_t>(done + copied);
            const ssize_t n = ::copy_file_range(archiveFd, &in, outputFd, &out, step - copied, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // EXDEV, ENOSYS, EINVAL, EOPNOTSUPP, an archive that ends
                // early, or a failure only read and write can tell apart.
                kernelCopy = false;
                break;
            }
            copied += static_cast<size_t>(n);
        }
        ZipStatus failure = ZipOk;
        while (copied < step) {
            const size_t n = std::min(step - copied, kBlock);
            const auto at = static_cast<int64_t>(done + copied);
            if (ReadAt(archiveFd, dataOffset + at, buffer, n) != static_cast<int64_t>(n)) {
                failure = ZipReadError;
                break;
            }
            writeError = common::WriteAllAt(outputFd, at, buffer, n);
            if (writeError != 0) {
                failure = ZipWriteError;
                break;
            }
            copied += n;
        }
        // Read back a piece at a time, fed to the CRC-32 a block at a time.
        for (size_t piece = 0; piece < copied;) {
            const size_t length = std::min(copied - piece, readBackSize);
            const int64_t got =
                ReadAt(outputFd, static_cast<int64_t>(done + piece), readBack.get(), length);
            if (got != static_cast<int64_t>(length)) {
                writeError = got < 0 ? errno : EIO;
                return ZipWriteError;
            }
            for (size_t at = 0; at < length;) {
                const size_t n = std::min(length - at, kBlock);
                frame.CrcUpdate(readBack.get() + at, n);
                frame.BytesWritten += n;
                at += n;
                frame.BytesConsumed = static_cast<int64_t>(done + piece + at);
                frame.Pump();
                frame.CheckAbort();
                if (frame.AbortRequested) return ZipUserAbort;
            }
            piece += length;
        }
        done += copied;
        if (failure != ZipOk) return failure;
    }
    return ZipOk;
}

// The extra field of a local header: in head when the header's name and
// extra field fit in it, else read into *read. False when it cannot be read.
bool LocalExtraField(int archiveFd, int64_t headerOffset, const uint8_t* head, int64_t headBytes,
                     std::vector<uint8_t>& read, const uint8_t*& extra, size_t& extraLength) {
    const size_t extraAt = fmt::kLocalHeaderSize + fmt::Load16(head + fmt::kLocalNameLength);
    extraLength = fmt::Load16(head + fmt::kLocalExtraLength);
    extra = head + extraAt;
    if (extraAt + extraLength <= static_cast<size_t>(headBytes)) return true;
    read.resize(extraLength);
    extra = read.data();
    return ReadAt(archiveFd, headerOffset + static_cast<int64_t>(extraAt), read.data(),
                  extraLength) == static_cast<int64_t>(extraLength);
}

// The sizes of a local header without a data descriptor: its 32-bit fields,
// or those of its ZIP64 extra field for a field that holds the marker (8
// bytes each, uncompressed size first). The extra field is in head when the
// header's name and extra field fit in it, else read. False when a marked
// size has no ZIP64 value.
bool LocalSizes(int archiveFd, int64_t headerOffset, const uint8_t* head, int64_t headBytes,
                uint64_t& compressedSize, uint64_t& uncompressedSize) {
    const uint32_t compressed = fmt::Load32(head + fmt::kLocalCompressedSize);
    const uint32_t uncompressed = fmt::Load32(head + fmt::kLocalUncompressedSize);
    compressedSize = compressed;
    uncompressedSize = uncompressed;
    if (compressed != fmt::kZip64Marker32 && uncompressed != fmt::kZip64Marker32) return true;
    std::vector<uint8_t> read;
    const uint8_t* extra = nullptr;
    size_t extraLength = 0;
    if (!LocalExtraField(archiveFd, headerOffset, head, headBytes, read, extra, extraLength))
        return false;
    size_t length = 0;
    const uint8_t* zip64 = fmt::FindExtraField(extra, extraLength, fmt::kExtraZip64, length);
    for (uint64_t* size : {&uncompressedSize, &compressedSize}) {
        if (*size != fmt::kZip64Marker32) continue;
        if (zip64 == nullptr || length < 8) return false;
        *size = fmt::Load64(zip64);
        zip64 += 8;
        length -= 8;
    }
    return true;
}

// The permission bits a member's new file is created with, under the umask:
// a Unix mode's rwx bits for a regular file, and for a FIFO, socket or
// device, which all become regular files (never setuid, setgid or sticky);
// read-only for a DOS member so marked; else read and write. A symlink's
// bits say nothing (they are all set): it becomes a file of the default
// mode, holding the link's target.
mode_t CreateMode(const std::optional<DirectorySizes>& directory) {
    if (!directory) return 0666;
    const mode_t type = directory->UnixMode & S_IFMT;
    const bool fileLike = type == 0 || type == S_IFREG || type == S_IFIFO || type == S_IFSOCK ||
                          type == S_IFCHR || type == S_IFBLK;
    if (directory->UnixMode != 0 && fileLike) return directory->UnixMode & 0777;
    if ((directory->Attributes & fmt::kDosReadOnly) != 0) return 0444;
    return 0666;
}

// Whether a relative path names a folder below the destination: a name
// other than "." between its separators.
bool NamesAFolder(std::string_view path) {
    while (!path.empty()) {
        const size_t stop = std::min(path.find_first_of("\\/"), path.size());
        const std::string_view name = path.substr(0, stop);
        if (!name.empty() && name != ".") return true;
        path.remove_prefix(std::min(stop + 1, path.size()));
    }
    return false;
}

// The process's umask, read without changing it.
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("Umask:"))
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
        return mode_t{022};
    }();
    return mask;
}

// MakeDirectories, with the system's error when it fails.
ZipStatus MakeFolders(std::string_view path, int& error) {
    error = 0;
    if (path.empty()) {
        error = ENOENT;
        return ZipWriteError;
    }
    std::string native = NativePath(path).native();
    while (native.size() > 1 && native.ends_with('/'))
        native.pop_back();
    // Fails with an error when a level exists and is not a folder.
    std::error_code failed;
    std::filesystem::create_directories(native, failed);
    if (!failed) return ZipOk;
    error = failed.value();
    return failed == std::errc::filename_too_long ? ZipNameTooLong : ZipWriteError;
}

// How the member of a local header is encrypted (decrypt.h), and the method
// of its data: an AES member's is in its AES field. ZipDataError for an AES
// member without a field the reader knows, ZipStrongEncryption for PKWARE's
// strong encryption (not read); ZipOk for a member that is not encrypted.
ZipStatus FindEncryption(int archiveFd, int64_t headerOffset, const uint8_t* head,
                         int64_t headBytes, uint16_t flags, uint32_t crc, Encryption& encryption,
                         uint16_t& method) {
    encryption = {};
    const bool aes = method == kMethodAes;
    if (!aes && (flags & fmt::kFlagEncrypted) == 0) return ZipOk;
    if ((flags & fmt::kFlagStrongEncryption) != 0) return ZipStrongEncryption;
    if (!aes) {
        // The check byte: the CRC's high byte, or, when the CRC follows the
        // data, the high byte of the DOS time.
        encryption.Kind = Encryption::Scheme::Traditional;
        encryption.CheckByte =
            (flags & fmt::kFlagDataDescriptor) != 0
                ? static_cast<uint8_t>(fmt::Load16(head + fmt::kLocalDosTime) >> 8)
                : static_cast<uint8_t>(crc >> 24);
        return ZipOk;
    }
    std::vector<uint8_t> read;
    const uint8_t* extra = nullptr;
    size_t extraLength = 0;
    if (!LocalExtraField(archiveFd, headerOffset, head, headBytes, read, extra, extraLength))
        return ZipReadError;
    const std::optional<AesField> field = FindAesField(extra, extraLength);
    if (!field || field->Method == kMethodAes) return ZipDataError;
    encryption.Kind = Encryption::Scheme::Aes;
    encryption.Aes = *field;
    method = field->Method;
    return ZipOk;
}

// The cipher of an encrypted member whose data (compressedSize bytes with
// the encryption's header and trailer) stand at dataOffset: the password
// checked against the header, and an AES member's authentication code
// against all its encrypted data, read here before any of them is decoded.
// ZipOk, ZipBadPassword, ZipAuthError, ZipReadError, ZipUserAbort, or
// ZipDataError when the cryptography cannot be set up.
ZipStatus OpenMemberCipher(int archiveFd, int64_t dataOffset, uint64_t compressedSize,
                           const Encryption& encryption, const Password& password,
                           const ReaderHooks& hooks, std::unique_ptr<MemberCipher>& cipher) {
    uint8_t header[32];
    const uint32_t headerSize = encryption.HeaderSize();
    if (ReadAt(archiveFd, dataOffset, header, headerSize) != static_cast<int64_t>(headerSize))
        return ZipReadError;
    if (const ZipStatus status =
            OpenCipher(encryption, password.Text(), std::span(header, headerSize), cipher);
        status != ZipOk) {
        return status;
    }
    if (encryption.Kind != Encryption::Scheme::Aes) return ZipOk;
    const int64_t dataAt = dataOffset + headerSize;
    const uint64_t dataSize = compressedSize - headerSize - encryption.TrailerSize();
    std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(dataSize, 256 * 1024)));
    for (uint64_t at = 0; at < dataSize;) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(dataSize - at, block.size()));
        if (ReadAt(archiveFd, dataAt + static_cast<int64_t>(at), block.data(), n) !=
            static_cast<int64_t>(n)) {
            return ZipReadError;
        }
        cipher->Authenticate(block.data(), n);
        at += n;
        if (hooks.Pump) hooks.Pump();
        if (hooks.AbortKey && hooks.AbortKey()) return ZipUserAbort;
    }
    uint8_t code[10];
    if (ReadAt(archiveFd, dataAt + static_cast<int64_t>(dataSize), code, sizeof code) !=
        static_cast<int64_t>(sizeof code)) {
        return ZipReadError;
    }
    return cipher->CodeMatches(code) ? ZipOk : ZipAuthError;
}

}  // namespace

std::shared_ptr<const Password> Reader::PasswordForRun() {
    if (!password_ && !askedPassword_ && hooks_.AskPassword) {
        askedPassword_ = true;
        if (std::optional<std::string> text = hooks_.AskPassword()) {
            password_ = std::make_shared<const Password>(*text);
            Password::Wipe(*text);
        }
    }
    return password_;
}

// The member at headerOffset, once Busy is held, written to relativePath
// below the destination folder.
ZipStatus Reader::ExtractOpenMember(int archiveFd, DestinationFolder& dest,
                                    std::string_view relativePath, int64_t headerOffset,
                                    const std::optional<DirectorySizes>& directory) {
    // The plan holds the first read of the member: on the heap, the stack of
    // a pumped host stays small.
    const auto plan = std::make_unique<MemberPlan>();
    if (const ZipStatus status =
            PlanMember(archiveFd, dest, headerOffset, directory, relativePath, *plan);
        status != ZipOk) {
        return status;
    }
    PendingOutput output;
    uint64_t written = 0;
    const ZipStatus status =
        WriteMember(archiveFd, dest.Fd.Get(), dest.Folders, relativePath, *plan, output, written);
    if (outputLeft_) *outputLeft_ -= written;  // kept or not, it was written
    if (status != ZipOk) return status;        // the output goes with OutputFile
    return PlaceOutput(output, failure_);
}

ZipStatus Reader::PlanMember(int archiveFd, DestinationFolder& dest, int64_t headerOffset,
                             const std::optional<DirectorySizes>& directory,
                             std::string_view relativePath, MemberPlan& plan) {
    failure_ = {};
    if (headerOffset < 0) return ZipReadError;  // cannot be positioned there
    // One read brings the local header and, for a small member, its data.
    uint8_t* const head = plan.Head;
    const int64_t headBytes = ReadAt(archiveFd, headerOffset, head, kHeadSize);
    if (headBytes < static_cast<int64_t>(fmt::kLocalHeaderSize) ||
        !fmt::HasSignature(head, fmt::kLocalHeaderSignature)) {
        return ZipFormatError;
    }
    const uint8_t* const header = head;
    const uint16_t flags = fmt::Load16(header + fmt::kLocalFlags);
    const uint16_t method = fmt::Load16(header + fmt::kLocalMethod);
    const int64_t dataOffset = headerOffset + static_cast<int64_t>(fmt::kLocalHeaderSize) +
                               fmt::Load16(header + fmt::kLocalNameLength) +
                               fmt::Load16(header + fmt::kLocalExtraLength);
    // The sizes in use. Without a data descriptor, the local header's (with
    // its ZIP64 field), which must be the directory's. With one, the local
    // header's fields do not count: the directory's sizes are used when at
    // hand; otherwise a compressed member finds its own end and a stored one
    // cannot be copied.
    const bool hasDescriptor = (flags & fmt::kFlagDataDescriptor) != 0;
    uint32_t expectedCrc = 0;
    uint64_t compressedSize = SizeUnknown;
    uint64_t uncompressedSize = SizeUnknown;
    bool sizesKnown = true;
    if (!hasDescriptor) {
        expectedCrc = fmt::Load32(header + fmt::kLocalCrc);
        if (!LocalSizes(archiveFd, headerOffset, head, headBytes, compressedSize,
                        uncompressedSize)) {
            return ZipSizeError;  // marked for a ZIP64 field that is not there
        }
    } else if (directory) {
        compressedSize = directory->Compressed;
        uncompressedSize = directory->Uncompressed;
    } else {
        sizesKnown = false;
    }

    // An encrypted member needs the password (decrypt.h); an AES member's
    // method is that of its AES field. The method table refuses what the
    // reader cannot decode before anything else.
    failure_.Method = method;
    Encryption encryption;
    uint16_t dataMethod = method;
    std::shared_ptr<const Password> password;
    if (method == kMethodAes || (flags & fmt::kFlagEncrypted) != 0) {
        // PKWARE's strong encryption is not read, whatever the password.
        if ((flags & fmt::kFlagEncrypted) != 0 && (flags & fmt::kFlagStrongEncryption) != 0)
            return ZipStrongEncryption;
        if (method != kMethodAes) {
            if (const ZipStatus refusal = MethodRefusal(method); refusal != ZipOk) return refusal;
        }
        password = PasswordForRun();
        if (!password) return ZipEncrypted;
        if (const ZipStatus status =
                FindEncryption(archiveFd, headerOffset, head, headBytes, flags,
                               fmt::Load32(header + fmt::kLocalCrc), encryption, dataMethod);
            status != ZipOk) {
            return status;
        }
    }
    failure_.Method = dataMethod;
    if (const ZipStatus refusal = MethodRefusal(dataMethod); refusal != ZipOk) return refusal;
    if (encryption.Kind != Encryption::Scheme::None) {
        // Without sizes, the end of the encrypted data cannot be known.
        if (!sizesKnown) return ZipSizeError;
        if (compressedSize < encryption.HeaderSize() + encryption.TrailerSize())
            return ZipDataError;
    }
    const uint64_t overhead = encryption.HeaderSize() + encryption.TrailerSize();
    if (sizesKnown) {
        int64_t archiveSize = archiveSize_.value_or(-1);
        if (archiveSize < 0) {
            struct stat st {};
            if (::fstat(archiveFd, &st) != 0) return ZipReadError;
            archiveSize = st.st_size;
        }
        // The data must lie within the archive.
        if (dataOffset > archiveSize ||
            compressedSize > static_cast<uint64_t>(archiveSize - dataOffset)) {
            return ZipReadError;
        }
        if (!hasDescriptor && directory &&
            (directory->Compressed != compressedSize ||
             directory->Uncompressed != uncompressedSize)) {
            return ZipSizeError;  // what the listing shows is not what the header says
        }
        // Counted in int64 from here on.
        if (uncompressedSize >= uint64_t{SizeUnknown}) return ZipSizeError;
        if (dataMethod == fmt::kMethodStored && compressedSize - overhead != uncompressedSize)
            return ZipSizeError;
        if (outputLeft_ && uncompressedSize > *outputLeft_) return ZipOutputLimit;
        if (claimed_ != nullptr &&
            !Claim(*claimed_, headerOffset, dataOffset + static_cast<int64_t>(compressedSize))) {
            return ZipOverlapError;
        }
    }

    const bool folderOnly =
        relativePath.empty() || relativePath.ends_with('\\') || relativePath.ends_with('/');
    if (const ZipStatus status = dest.Open(); status != ZipOk) {
        failure_.Error = dest.Error;
        return status;
    }

    plan.HeaderOffset = headerOffset;
    plan.DataOffset = dataOffset;
    plan.HeadBytes = headBytes;
    plan.ExpectedCrc = expectedCrc;
    plan.CompressedSize = compressedSize;
    plan.UncompressedSize = uncompressedSize;
    plan.DosTime = fmt::Load32(header + fmt::kLocalDosTime);
    plan.ModifiedTime = directory ? directory->ModifiedTime : std::nullopt;
    plan.CreateMode = CreateMode(directory);
    plan.FolderMode = directory && S_ISDIR(directory->UnixMode) ? directory->UnixMode : 0;
    plan.Flags = flags;
    plan.Method = dataMethod;
    plan.Encrypt = encryption;
    plan.Secret = std::move(password);
    plan.HasDescriptor = hasDescriptor;
    plan.SizesKnown = sizesKnown;
    plan.FolderOnly = folderOnly;
    plan.OutputLimit = sizesKnown ? uncompressedSize : UINT64_MAX;
    if (outputLeft_) plan.OutputLimit = std::min(plan.OutputLimit, *outputLeft_);
    return ZipOk;
}

ZipStatus Reader::WriteMember(int archiveFd, int destFd, FolderCache& folders,
                              std::string_view relativePath, const MemberPlan& plan,
                              PendingOutput& output, uint64_t& written) {
    written = 0;
    failure_ = {};
    SharedFd folder;
    std::string leaf;
    if (const ZipStatus status = WalkFolders(destFd, folders, relativePath, folder, leaf, failure_);
        status != ZipOk) {
        return status;
    }
    if (plan.FolderOnly) {
        // A directory member: folders only. One made on Unix gets its
        // permission bits, but stays open to its owner for the members that
        // follow it; the destination itself keeps its own.
        if (plan.FolderMode != 0 && NamesAFolder(relativePath))
            ::fchmod(folder->Get(), ((plan.FolderMode & 0777) | S_IRWXU) & ~ProcessUmask());
        return ZipOk;
    }
    if (leaf == "." || leaf == "..") {
        failure_.Error = EISDIR;  // names the folder itself
        return ZipWriteError;
    }
    // An encrypted member's password and authentication code are checked
    // before its file is made.
    std::unique_ptr<MemberCipher> cipher;
    if (plan.Encrypt.Kind != Encryption::Scheme::None) {
        if (const ZipStatus status =
                OpenMemberCipher(archiveFd, plan.DataOffset, plan.CompressedSize, plan.Encrypt,
                                 *plan.Secret, hooks_, cipher);
            status != ZipOk) {
            return status;
        }
    }
    PendingOutput file(new OutputFile(std::move(folder), leaf));
    if (const ZipStatus status = file->Create(plan.CreateMode, destFd, relativePath);
        status != ZipOk) {
        failure_ = file->Failure();
        return status;
    }
    // The data after the encryption header, decrypted.
    const int64_t headBytes = plan.HeadBytes;
    const int64_t dataStart = plan.DataOffset + plan.Encrypt.HeaderSize();
    const auto dataInHead = static_cast<size_t>(
        std::clamp<int64_t>(headBytes - (dataStart - plan.HeaderOffset), 0, headBytes));
    FileSource source(archiveFd, dataStart,
                      std::span<const uint8_t>(plan.Head + headBytes - dataInHead, dataInHead));
    std::optional<DecryptingSource> decrypted;
    if (cipher) decrypted.emplace(source, *cipher);
    FileSink sink(file->Fd());
    ExtractFrame frame(decrypted ? static_cast<ByteSource&>(*decrypted) : source, sink);
    frame.Hooks = &hooks_;
    frame.Cache = &cache_;
    frame.CompressedSize =
        plan.SizesKnown ? static_cast<int64_t>(plan.CompressedSize - plan.Encrypt.HeaderSize() -
                                               plan.Encrypt.TrailerSize())
                        : SizeUnknown;
    frame.UncompressedSize = static_cast<int64_t>(plan.UncompressedSize);
    frame.GeneralFlags = plan.Flags;
    frame.OutputLimit = plan.OutputLimit;
    frame.Pump();
    frame.LastPercent = 0;
    frame.CrcRegister = CrcPreset;

    const bool copyFile = plan.Method == fmt::kMethodStored && plan.SizesKnown && !cipher &&
                          plan.CompressedSize >= kKernelCopyMin;
    struct Writing {  // BytesWritten sees the frame while it is written
        const ExtractFrame*& slot;
        ~Writing() { slot = nullptr; }
    } writing{writing_ = &frame};
    // A large deflated member, with jobs to spare: decoded on several threads
    // (parallelinflate.h), straight from the archive file; one such member
    // of a run at a time, the others on their worker's thread alone.
    const bool large = memberJobs_ >= kParallelInflateMinJobs &&
                       plan.Method == fmt::kMethodDeflated && plan.SizesKnown && !cipher &&
                       plan.CompressedSize >= kParallelInflateMin;
    const bool inParallel = large && (!memberThreadsBusy_ || !memberThreadsBusy_->exchange(true));
    struct Busy {
        std::atomic<bool>* flag;
        ~Busy() {
            if (flag != nullptr) *flag = false;
        }
    } busyThreads{inParallel && memberThreadsBusy_ ? memberThreadsBusy_.get() : nullptr};
    int copyError = 0;
    ZipStatus result = ZipOk;
    if (copyFile) {
        result =
            CopyStoredFile(frame, archiveFd, plan.DataOffset, file->Fd(), kernelCopy_, copyError);
    } else if (inParallel) {
        const MemberReadAt readAt = [archiveFd, dataStart](uint64_t offset, uint8_t* buffer,
                                                           size_t count) {
            return ReadAt(archiveFd, dataStart + static_cast<int64_t>(offset), buffer, count);
        };
        result = ParallelInflate(frame, readAt, {.Threads = memberJobs_});
    } else {
        result = DecoderFor(plan.Method)(frame);
    }
    if (result == ZipWriteError) failure_.Error = copyFile ? copyError : sink.Error();
    runWritten_ += frame.BytesWritten;
    const uint32_t crc = ~frame.CrcRegister;
    written = frame.BytesWritten;
    // Past the limit (a member without declared sizes), or past the declared
    // size: the decoder stopped at the refused write.
    if (frame.OutputOverrun) return plan.SizesKnown ? ZipSizeError : ZipOutputLimit;
    // The member's own data (within the archive, as checked before) ended
    // before the decoder was done: they do not give the declared size.
    if (result == ZipReadError && plan.SizesKnown && frame.InputExhausted) return ZipSizeError;
    // Encrypted data are delimited by their sizes: data that do not decode
    // (damaged, or a traditional password that passed its one-byte check)
    // fail their member alone.
    if (cipher && result == ZipFormatError) return ZipDataError;
    if (result != ZipOk) return result;  // the output goes with OutputFile
    if (plan.SizesKnown && frame.BytesWritten != plan.UncompressedSize) return ZipSizeError;
    uint32_t expectedCrc = plan.ExpectedCrc;
    if (plan.HasDescriptor) {
        if (plan.SizesKnown) {
            const auto descriptorCrc = ReadDescriptorCrcAt(
                archiveFd, plan.DataOffset + static_cast<int64_t>(plan.CompressedSize), crc);
            if (!descriptorCrc) return ZipReadError;
            expectedCrc = *descriptorCrc;
        } else {
            expectedCrc = ReadDescriptorCrc(frame, crc);
        }
    }
    if (plan.Encrypt.HasCrc() && crc != expectedCrc) return ZipCrcError;
    const std::time_t time = plan.ModifiedTime ? static_cast<std::time_t>(*plan.ModifiedTime)
                                               : DosTimeToUnix(plan.DosTime, cache_);
    if (const ZipStatus status = file->Finish(time); status != ZipOk) {
        failure_ = file->Failure();
        return status;
    }
    output = std::move(file);
    return ZipOk;
}

uint64_t Reader::BytesWritten() const {
    return runWritten_ + (writing_ != nullptr ? writing_->BytesWritten : 0);
}

ZipStatus Reader::PlaceOutput(PendingOutput& output, FailureDetail& failure) {
    if (!output) return ZipOk;  // a directory member
    const ZipStatus status = output->Place();
    if (status != ZipOk) failure = output->Failure();
    return status;
}

ZipStatus Reader::ExtractMember(std::string_view archivePath, std::string_view destPath,
                                int64_t headerOffset) {
    if (busy_) return ZipBusy;
    const BusyGuard busy(busy_);
    const UniqueFd archive = OpenForReading(NativePath(archivePath));
    if (!archive.IsOpen()) return ZipOpenError;
    return ExtractToPath(archive.Get(), destPath, headerOffset, std::nullopt);
}

ZipStatus Reader::ExtractMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                                std::optional<DirectorySizes> directory) {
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
    DestinationFolder base{
        cut == std::string::npos ? std::string(".") : dest.substr(0, cut + 1), {}, {}};
    const std::string relative = cut == std::string::npos ? dest : dest.substr(cut + 1);
    return ExtractOpenMember(archiveFd, base, relative, headerOffset, directory);
}

ZipStatus DestinationFolder::Open() {
    if (Fd.IsOpen()) return ZipOk;
    Error = 0;
    if (const ZipStatus status = MakeFolders(Path, Error); status != ZipOk) return status;
    Fd = UniqueFd(::open(NativePath(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Fd.IsOpen()) Error = errno;
    return Fd.IsOpen() ? ZipOk : ZipWriteError;
}

ZipStatus ExtractMember(std::string_view archivePath, std::string_view destPath,
                        int64_t headerOffset) {
    Reader reader;
    return reader.ExtractMember(archivePath, destPath, headerOffset);
}

ZipStatus MakeDirectories(std::string_view path) {
    int error = 0;
    return MakeFolders(path, error);
}

ZipStatus CopyStored(ExtractFrame& frame) {
    uint8_t* const window = frame.Window.get();
    while (frame.BytesConsumed < frame.CompressedSize && !frame.AbortRequested) {
        // Counted in 64 bits: what is left of a member of unknown size
        // (SizeUnknown) is far beyond any 32-bit count.
        const auto n = static_cast<size_t>(std::min<int64_t>(
            frame.CompressedSize - frame.BytesConsumed, ExtractFrame::kWindowSize));
        if (frame.Archive.Read(window, n) != static_cast<int64_t>(n)) return ZipReadError;
        if (!frame.FlushWindow(n)) return ZipWriteError;
        frame.BytesConsumed += static_cast<int64_t>(n);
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
