#include "updater/core/zipreader.h"

#include <sys/stat.h>

#include <system_error>

#include "zip/unzip.h"

namespace updater {
namespace {

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// The reader's pump and abort hooks for one extraction: the caller's pump,
// progress and stop, and the extraction cap (the member's file is measured
// whenever the reader pumps). The reader's defaults come back afterwards.
class ExtractionHooks {
  public:
    explicit ExtractionHooks(const ExtractCallbacks& callbacks) : callbacks_(callbacks) {
        zip::SetPumpHook([this] { Pump(); });
        zip::SetAbortKeyHook([this] { return stopped_ || overCap_; });
    }
    ~ExtractionHooks() {
        zip::SetPumpHook({});
        zip::SetAbortKeyHook({});
    }
    ExtractionHooks(const ExtractionHooks&) = delete;
    ExtractionHooks& operator=(const ExtractionHooks&) = delete;

    void StartMember(std::string path, int64_t size) {
        path_ = std::move(path);
        size_ = size;
        overCap_ = false;
    }
    bool Stopped() const { return stopped_; }
    bool OverCap() const { return overCap_; }

  private:
    void Pump() {
        if (callbacks_.pump) callbacks_.pump();
        if (callbacks_.stop && callbacks_.stop()) stopped_ = true;
        const int64_t written = FileSize(path_);
        if (written > callbacks_.maxBytes) overCap_ = true;
        if (callbacks_.progress) callbacks_.progress(written, size_);
    }

    const ExtractCallbacks& callbacks_;
    std::string path_;
    int64_t size_ = 0;
    bool stopped_ = false;
    bool overCap_ = false;
};

}  // namespace

ReaderStatus ReaderStatusOf(int32_t zipStatus) {
    switch (zipStatus) {
        case zip::ZipOk:
            return ReaderStatus::Ok;
        case zip::ZipCrcError:
            return ReaderStatus::CrcError;
        case zip::ZipWriteError:
            return ReaderStatus::WriteError;
        case zip::ZipUserAbort:
            return ReaderStatus::Stopped;
        case zip::ZipNotSupported:
            return ReaderStatus::NotSupported;
        case zip::ZipEncrypted:
            return ReaderStatus::Encrypted;
        case zip::ZipNotArchive:
            return ReaderStatus::NotArchive;
        default:  // read, format, directory, file errors, and decoder codes
            return ReaderStatus::Damaged;
    }
}

ReaderStatus ZipArchiveReader::ListArchive(
    const std::filesystem::path& archive, const std::string& mask,
    const std::function<void(const std::string&, int64_t)>& addMemberName) {
    int32_t leadIn = -1;
    if (!zip::IsZipArchive(archive.string(), leadIn)) return ReaderStatus::NotArchive;
    const int32_t listed =
        zip::ListArchive(archive.string(), mask, [&](int32_t, const zip::ReportRecord& record) {
            if (record.Status != zip::ReportFinished) addMemberName(record.Name, record.Size);
        });
    return listed < 0 ? ReaderStatusOf(listed) : ReaderStatus::Ok;
}

ReaderStatus ZipArchiveReader::ExtractMatching(const std::filesystem::path& archive,
                                               const std::filesystem::path& folder,
                                               const std::string& mask, const std::string& chosen,
                                               const ExtractCallbacks& callbacks) {
    int32_t leadIn = -1;
    if (!zip::IsZipArchive(archive.string(), leadIn)) return ReaderStatus::NotArchive;
    zip::DirCursor cursor;
    if (zip::DirFindFirst(archive.string(), cursor, leadIn) != zip::ZipOk)
        return ReaderStatus::Damaged;
    ExtractionHooks hooks(callbacks);
    ReaderStatus result = ReaderStatus::NotFound;
    do {
        if (!zip::MatchMask(mask, cursor.Name) || zip::IsUnsafeMemberName(cursor.Name)) continue;
        const std::string target = (folder / cursor.Name).string();
        hooks.StartMember(target, cursor.UncompressedSize);
        int32_t status;
        try {
            status = zip::ExtractMember(cursor.Archive.Get(), target,
                                        zip::LocalHeaderPosition(cursor), cursor.CompressedSize);
        } catch (const std::system_error&) {
            // The finished file could not be closed or stamped.
            status = zip::ZipWriteError;
            std::error_code ec;
            std::filesystem::remove(target, ec);
        }
        ReaderStatus member = ReaderStatusOf(status);
        if (hooks.OverCap()) member = ReaderStatus::TooLarge;
        if (hooks.Stopped()) return ReaderStatus::Stopped;
        if (cursor.Name == chosen) result = member;
        if (member == ReaderStatus::TooLarge || member == ReaderStatus::Damaged) {
            // The archive itself is at fault: nothing after this member is
            // worth reading.
            return cursor.Name == chosen || result == ReaderStatus::NotFound ? member : result;
        }
    } while (zip::DirFindNext(cursor) == zip::ZipOk);
    return result;
}

bool ZipArchiveReader::MatchMask(const std::string& mask, const std::string& name) {
    return zip::MatchMask(mask, name);
}

}  // namespace updater
