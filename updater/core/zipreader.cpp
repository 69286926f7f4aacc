#include "updater/core/zipreader.h"

#include <system_error>

namespace updater {
namespace {

// The bytes of the regular files in a folder: what an extraction into an
// empty folder has written so far, whatever names its files have meanwhile.
int64_t BytesIn(const std::filesystem::path& folder) {
    int64_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored)) bytes += static_cast<int64_t>(entry.file_size(ignored));
    }
    return bytes;
}

// The reader's pump and abort hooks for one extraction: the caller's pump,
// stop and progress (the bytes in the destination folder against the sizes
// of the matching members). The reader runs without hooks afterwards.
class ExtractionHooks {
  public:
    ExtractionHooks(zip::Reader& reader, const ExtractCallbacks& callbacks,
                    std::filesystem::path folder, int64_t total)
        : reader_(reader), callbacks_(callbacks), folder_(std::move(folder)), total_(total) {
        reader_.SetHooks({[this] { Pump(); }, [this] { return stopped_; }});
    }
    ~ExtractionHooks() { reader_.SetHooks({}); }
    ExtractionHooks(const ExtractionHooks&) = delete;
    ExtractionHooks& operator=(const ExtractionHooks&) = delete;

    bool Stopped() const { return stopped_; }

  private:
    void Pump() {
        if (callbacks_.pump) callbacks_.pump();
        if (callbacks_.stop && callbacks_.stop()) stopped_ = true;
        if (callbacks_.progress) callbacks_.progress(BytesIn(folder_), total_);
    }

    zip::Reader& reader_;
    const ExtractCallbacks& callbacks_;
    std::filesystem::path folder_;
    int64_t total_;
    bool stopped_ = false;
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
        case zip::ZipOutputLimit:
            return ReaderStatus::TooLarge;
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
    int64_t total = 0;
    zip::ListArchive(archive.string(), mask, [&](int32_t, const zip::ReportRecord& record) {
        if (record.Status != zip::ReportFinished) total += record.Size;
    });
    zip::ExtractResult result;
    bool stopped = false;
    {
        ExtractionHooks hooks(reader_, callbacks, folder, total);
        result = reader_.ExtractMatching(archive.string(), folder.string(), mask,
                                         static_cast<uint64_t>(callbacks.maxBytes));
        stopped = hooks.Stopped();
    }
    if (stopped || result.Status == zip::ZipUserAbort) return ReaderStatus::Stopped;
    // The member is there, whole, or it failed: by what stopped the run, or
    // as the last member that failed alone (the result member is the last
    // one the run chooses).
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / chosen, ec)))
        return ReaderStatus::Ok;
    if (result.Status != zip::ZipOk) return ReaderStatusOf(result.Status);
    if (result.Failed > 0) return ReaderStatusOf(result.LastFailure);
    return ReaderStatus::NotFound;
}

bool ZipArchiveReader::MatchMask(const std::string& mask, const std::string& name) {
    return zip::MatchMask(mask, name);
}

}  // namespace updater
