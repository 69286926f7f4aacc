// The update run's archive reader: our own ZIP reader (zip/unzip.h).
#pragma once

#include "unzip.h"
#include "updaterun.h"

namespace updater {

class ZipArchiveReader : public ArchiveReader {
  public:
    // Lists with zip::ListArchive; its closing call (the totals) names no
    // member and is not passed on.
    void ListArchive(const std::filesystem::path& archive, const std::string& mask,
                     const std::function<void(const std::string&)>& addMemberName) override;
    void ExtractMatching(const std::filesystem::path& archive, const std::filesystem::path& folder,
                         const std::string& mask) override;
    bool MatchMask(const std::string& mask, const std::string& name) override;

    // The most an extraction may write; beyond it the run stops
    // (zip::ZipOutputLimit).
    static constexpr uint64_t kMaxOutputBytes = uint64_t{256} << 20;  // 256 MiB

  private:
    zip::Reader reader_;
};

}  // namespace updater
