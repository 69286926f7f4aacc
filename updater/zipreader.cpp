#include "zipreader.h"

#include "unzip.h"

namespace updater {

void ZipArchiveReader::ListArchive(const std::filesystem::path& archive, const std::string& mask,
                                   const std::function<void(const std::string&)>& addMemberName) {
    zip::ListArchive(archive.string(), mask, [&](int32_t, const zip::ReportRecord& record) {
        if (record.Status != zip::ReportFinished) addMemberName(record.Name);
    });
}

void ZipArchiveReader::ExtractMatching(const std::filesystem::path& archive,
                                       const std::filesystem::path& folder,
                                       const std::string& mask) {
    zip::ExtractMatching(archive.string(), folder.string(), mask);
}

bool ZipArchiveReader::MatchMask(const std::string& mask, const std::string& name) {
    return zip::MatchMask(mask, name);
}

}  // namespace updater
