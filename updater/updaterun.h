// The update run: download the game's archive, list it, extract the result
// member, keep the old draw file under its backup name, put the member in its
// place and convert it. Plain C++ behind three small interfaces: the HTTP
// client, the archive reader and the window (messages, the member list, the
// URL and mask fields, the notification).
//
// A run that fails never costs the user the draw file: every step that could
// leave the folder without a good draw file is checked, and the run stops
// there with a message, the draw file as it was and no "temp.zip" left.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "conversion.h"

namespace updater {

struct HttpReply {
    bool ok = false;   // connected, and answered with a status below 400
    std::string body;  // the whole reply when ok
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // A GET of url with the given Referer; returns once the reply is in.
    virtual HttpReply Get(const std::string& url, const std::string& referer) = 0;
};

class ArchiveReader {
  public:
    virtual ~ArchiveReader() = default;
    // Calls addMemberName with the name of every member that matches mask,
    // in the order of the archive's directory ('\' between folders).
    virtual void ListArchive(const std::filesystem::path& archive, const std::string& mask,
                             const std::function<void(const std::string& name)>& addMemberName) = 0;
    // Writes every member that matches mask into folder, replacing files of
    // the same names.
    virtual void ExtractMatching(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder, const std::string& mask) = 0;
    // Whether mask selects the member name (what ExtractMatching extracts).
    virtual bool MatchMask(const std::string& mask, const std::string& name) = 0;
};

// What the run needs of its window.
class RunHost : public ConvertHost {
  public:
    virtual void ClearMemberNames() = 0;
    virtual void AddMemberName(const std::string& name) = 0;
    // The texts of the URL and mask fields, which stay editable during a
    // run: read when the run needs them.
    virtual std::string UrlText() = 0;
    virtual std::string MaskText() = 0;
    virtual bool Format2Checked() = 0;
};

using RenameFunction = std::function<void(const std::filesystem::path& from,
                                          const std::filesystem::path& to, std::error_code& ec)>;

// std::filesystem::rename.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec);

struct RunServices {
    HttpClient& http;
    ArchiveReader& reader;
    RunHost& host;
    // How files are renamed (tests put in one that fails).
    RenameFunction rename = RenameFile;
};

// The name the downloaded archive has for the length of a run.
inline constexpr char kTempArchiveName[] = "temp.zip";

enum class RunOutcome {
    Converted,           // draw file rewritten, analyzers notified
    DownloadFailed,      // "Error"
    ArchiveNotSaved,     // temp.zip could not be written
    MemberNotFound,      // the chosen member was not extracted
    NoBackupName,        // every backup name is taken
    BackupFailed,        // the old draw file could not be renamed
    ResultRenameFailed,  // the member could not become the draw file (backup moved back)
    ConvertFailed,       // the conversion could not read or write the draw file
};

// The whole run for the target's game. Stops at the first failing step,
// with a message box; the draw file is then the one before the run.
RunOutcome RunUpdate(const DrawFileTarget& target, RunServices& services);

}  // namespace updater
