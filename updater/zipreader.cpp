/*
 * Fits the ZIP library's functions to the ArchiveReader interface that the update run works with.
 */
#include "zipreader.h"

#include "readerhooks.h"

namespace updater {

void ZipArchiveReader::ListArchive(const std::filesystem::path& archive, const std::string& mask,
                                   const std::function<void(const std::string&)>& addMemberName) {
    zip::ListArchive(archive.string(), mask, [&](int32_t, const zip::ReportRecord& record) {
        // Records marked finished are passed over, so their names never reach the list the run
        // chooses from.
        if (record.Status != zip::ReportFinished) addMemberName(record.Name);
    });
}

void ZipArchiveReader::ExtractMatching(const std::filesystem::path& archive,
                                       const std::filesystem::path& folder,
                                       const std::string& mask) {
    // The window's pump and abort key, when it has them.
    const zip::ReaderHooks* hooks = CurrentReaderHooks();
    // Set anew for each extraction: with no ReaderHooks alive, empty hooks replace earlier ones,
    // whose abort lambda would point to a destroyed object.
    reader_.SetHooks(hooks != nullptr ? *hooks : zip::ReaderHooks{});
    reader_.ExtractMatching(archive.string(), folder.string(), mask, kMaxOutputBytes);
}

bool ZipArchiveReader::MatchMask(const std::string& mask, const std::string& name) {
    return zip::MatchMask(mask, name);
}

}  // namespace updater
