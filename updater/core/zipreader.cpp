#include "updater/core/zipreader.h"

#include <sys/stat.h>

#include <system_error>

namespace updater {
namespace {

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// The reader's pump and abort hooks for one extraction: the caller's pump,
// progress and stop, and the extraction cap (the member's file is measured
// whenever the reader pumps). The reader runs without hooks afterwards.
class ExtractionHooks {
  public:
    ExtractionHooks(zip::Reader& reader, const ExtractCallbacks& callbacks)
        : reader_(reader), callbacks_(callbacks) {
        reader_.SetHooks({[this] { Pump(); }, [this] { return stopped_ || overCap_; }});
    }
    ~ExtractionHooks() { reader_.SetHooks({}); }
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

    zip::Reader& reader_;
    const ExtractCallbacks& callbacks_;
    std::string path_;
    int64_t size_ = 0;
    bool stopped_ = false;
    bool overCap_ = false;
};

}  // namespace

ReaderStatus ReaderStatusOf(zip::ZipStatus status) {
    switch (status) {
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
        case zip::ZipUnsafePath:
            return ReaderStatus::NotFound;  // never written: it would leave the folder
        default:                            // read, format, data, directory and file errors
            return ReaderStatus::Damaged;
    }
}

ReaderStatus ZipArchiveReader::ListArchive(
    const std::filesystem::path& archive, const std::string& mask,
    const std::function<void(const std::string&, int64_t)>& addMemberName) {
    int32_t leadIn = -1;
    if (!zip::IsZipArchive(archive.string(), leadIn)) return ReaderStatus::NotArchive;
    const zip::ListResult listed =
        zip::ListArchive(archive.string(), mask, [&](int32_t, const zip::ReportRecord& record) {
            if (record.Status != zip::ReportFinished) addMemberName(record.Name, record.Size);
        });
    return ReaderStatusOf(listed.Status);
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
    ExtractionHooks hooks(reader_, callbacks);
    ReaderStatus result = ReaderStatus::NotFound;
    do {
        if (!zip::MatchMask(mask, cursor.Name) || zip::IsUnsafeMemberName(cursor.Name)) continue;
        const std::string target = (folder / cursor.Name).string();
        hooks.StartMember(target, cursor.UncompressedSize);
        const zip::ZipStatus status = reader_.ExtractMember(
            cursor.Archive.Get(), target, zip::LocalHeaderPosition(cursor), cursor.CompressedSize);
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
