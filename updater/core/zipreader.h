// The update run's archive reader: our own ZIP reader (zip/unzip.h), its
// statuses turned into the run's ReaderStatus.
#pragma once

#include <cstdint>

#include "updater/core/updaterun.h"
#include "zip/unzip.h"

namespace updater {

// The run's word for a status of the ZIP reader.
ReaderStatus ReaderStatusOf(zip::ZipStatus status);

class ZipArchiveReader : public ArchiveReader {
  public:
    // Lists with zip::ListArchive; its closing call (the totals) names no
    // member and is not passed on.
    ReaderStatus ListArchive(
        const std::filesystem::path& archive, const std::string& mask,
        const std::function<void(const std::string&, int64_t)>& addMemberName) override;
    ReaderStatus ExtractMatching(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder, const std::string& mask,
                                 const std::string& chosen,
                                 const ExtractCallbacks& callbacks) override;
    bool MatchMask(const std::string& mask, const std::string& name) override;

  private:
    zip::Reader reader_;
};

}  // namespace updater
