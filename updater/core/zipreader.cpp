#include "updater/core/zipreader.h"

#include <algorithm>
#include <system_error>

#include "zip/methods.h"

namespace updater {
namespace {

// The identity of a file: which one it is, and as of which change.
bool Identify(const std::filesystem::path& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

// The reader's pump and abort hooks for one extraction: the caller's pump,
// stop and progress (the bytes the reader has written against the sizes of
// the matching members). The reader runs without hooks afterwards.
class ExtractionHooks {
  public:
    ExtractionHooks(zip::Reader& reader, const ExtractCallbacks& callbacks, int64_t total)
        : reader_(reader), callbacks_(callbacks), total_(total) {
        reader_.SetHooks({[this] { Pump(); }, [this] { return stopped_; }, {}});
    }
    ~ExtractionHooks() { reader_.SetHooks({}); }
    ExtractionHooks(const ExtractionHooks&) = delete;
    ExtractionHooks& operator=(const ExtractionHooks&) = delete;

    bool Stopped() const { return stopped_; }

  private:
    void Pump() {
        if (callbacks_.pump) callbacks_.pump();
        if (callbacks_.stop && callbacks_.stop()) stopped_ = true;
        if (callbacks_.progress)
            callbacks_.progress(static_cast<int64_t>(reader_.BytesWritten()), total_);
    }

    zip::Reader& reader_;
    const ExtractCallbacks& callbacks_;
    int64_t total_;
    bool stopped_ = false;
};

// A name or mask with '/' between folders as the reader writes it, with '\'.
std::string ReaderForm(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// A member name of the reader ('\' between folders) as the run shows it.
std::string ShownForm(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

}  // namespace

ReaderStatus ReaderStatusOf(zip::ZipStatus status) {
    switch (status) {
        case zip::ZipOk:
            return ReaderStatus::Ok;
        case zip::ZipCrcError:
            return ReaderStatus::CrcError;
        case zip::ZipWriteError:
        case zip::ZipNameTooLong:
            return ReaderStatus::WriteError;
        case zip::ZipUserAbort:
            return ReaderStatus::Stopped;
        case zip::ZipNotSupported:
            return ReaderStatus::NotSupported;
        case zip::ZipEncrypted:
        case zip::ZipStrongEncryption:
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
    listed_.reset();
    methods_.clear();
    struct stat before {};
    const bool identified = Identify(archive, before);
    int64_t total = 0;
    const zip::ListResult listed = zip::ListArchive(
        archive.string(), ReaderForm(mask), [&](int32_t, const zip::ReportRecord& record) {
            if (record.Kind != zip::RecordKind::Member) return;
            total += record.Size;
            methods_[ShownForm(record.Name)] = record.Method;
            addMemberName(ShownForm(record.Name), record.Size);
        });
    if (listed.Status == zip::ZipFileError) return ReaderStatus::NotArchive;  // cannot be opened
    if (listed.Status == zip::ZipOk && identified) {
        listed_ = Listed{archive,        mask,           before.st_dev, before.st_ino,
                         before.st_size, before.st_mtim, total};
    }
    return ReaderStatusOf(listed.Status);
}

ReaderStatus ZipArchiveReader::ExtractMatching(const std::filesystem::path& archive,
                                               const std::filesystem::path& folder,
                                               const std::string& mask,
                                               const std::vector<std::string>& wanted,
                                               const ExtractCallbacks& callbacks) {
    struct stat now {};
    const bool same = listed_ && listed_->archive == archive && listed_->mask == mask &&
                      Identify(archive, now) && now.st_dev == listed_->device &&
                      now.st_ino == listed_->inode && now.st_size == listed_->size &&
                      now.st_mtim.tv_sec == listed_->modified.tv_sec &&
                      now.st_mtim.tv_nsec == listed_->modified.tv_nsec;
    int64_t total = same ? listed_->total : 0;
    if (!same) {
        methods_.clear();
        zip::ListArchive(archive.string(), ReaderForm(mask),
                         [&](int32_t, const zip::ReportRecord& record) {
                             if (record.Kind != zip::RecordKind::Member) return;
                             total += record.Size;
                             methods_[ShownForm(record.Name)] = record.Method;
                         });
    }
    zip::ExtractResult result;
    bool stopped = false;
    {
        ExtractionHooks hooks(reader_, callbacks, total);
        result = reader_.ExtractMatching(archive.string(), folder.string(), ReaderForm(mask),
                                         static_cast<uint64_t>(callbacks.maxBytes));
        stopped = hooks.Stopped();
    }
    if (stopped || result.Status == zip::ZipUserAbort) return ReaderStatus::Stopped;
    // Each wanted member is there, whole, or one failed: by what stopped
    // the run, or as the last member that failed alone.
    bool all = true;
    for (const std::string& name : wanted) {
        std::error_code ec;
        all = all &&
              std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name, ec));
    }
    if (all) return ReaderStatus::Ok;
    if (result.Status != zip::ZipOk) return ReaderStatusOf(result.Status);
    if (result.Failed > 0) return ReaderStatusOf(result.LastFailure);
    return ReaderStatus::NotFound;
}

std::string ZipArchiveReader::MethodOf(const std::string& name) const {
    const auto found = methods_.find(name);
    return found != methods_.end() ? zip::MethodName(found->second) : std::string();
}

bool ZipArchiveReader::MatchMask(const std::string& mask, const std::string& name) {
    return zip::MatchMask(ReaderForm(mask), ReaderForm(name));
}

}  // namespace updater
