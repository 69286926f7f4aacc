// The update run's archive reader: our own ZIP reader (zip/unzip.h), its
// statuses turned into the run's ReaderStatus.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>

#include "updater/core/updaterun.h"
#include "zip/unzip.h"

namespace updater {

// The run's word for a status of the ZIP reader.
ReaderStatus ReaderStatusOf(zip::ZipStatus status);

class ZipArchiveReader : public ArchiveReader {
  public:
    // Lists with zip::ListArchive; its closing call (the totals) names no
    // member and is not passed on. Names are given with '/' between
    // folders (the reader's '\' turned round). The total size of the listed
    // members is kept for an extraction of the same archive with the same
    // mask.
    ReaderStatus ListArchive(
        const std::filesystem::path& archive, const std::string& mask,
        const std::function<void(const std::string&, int64_t)>& addMemberName) override;
    // Progress counts the bytes the reader has written against the total
    // size of the matching members (listed here unless ListArchive just
    // listed the same, unchanged archive with the same mask).
    ReaderStatus ExtractMatching(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder, const std::string& mask,
                                 const std::vector<std::string>& wanted,
                                 const ExtractCallbacks& callbacks) override;
    // zip::MatchMask on the reader's form of both ('\' between folders).
    bool MatchMask(const std::string& mask, const std::string& name) override;
    // The method table's name of the member's method as the directory gives
    // it (an AES member's: its AES field's), for the members ListArchive or
    // ExtractMatching listed last.
    std::string MethodOf(const std::string& name) const override;

  private:
    // What the last listing found, and of which file.
    struct Listed {
        std::filesystem::path archive;
        std::string mask;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        int64_t total = 0;  // uncompressed bytes of the listed members
    };
    std::optional<Listed> listed_;
    std::map<std::string, uint16_t> methods_;  // of the members listed last, by name
    zip::Reader reader_;
};

}  // namespace updater
