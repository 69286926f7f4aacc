// Where the programs keep their files: draw files and their backups, head
// files, the state file, the downloaded archive. One rule for dravix and the
// updater, so that the updater writes where dravix reads.
//
// - `--data-dir DIR` names the folder. It must exist, be a folder and be
//   writable; it is never created, and nothing is copied into it.
// - An installed program (its executable in a folder named "bin" with
//   "../share/dravix/" beside it, as `cmake --install` and the Debian package
//   lay it out) uses the per-user data folder, $XDG_DATA_HOME/dravix or
//   ~/.local/share/dravix. Missing folders on that path are created with
//   mode 0700; the sample files named are copied there from share/dravix/
//   when absent, and a file already there is never replaced.
// - Otherwise (the build tree, a copied folder) the files live beside the
//   program. Nothing is checked or created then.
//
// Whether the program's own folder is writable decides nothing: root can
// write anywhere, and a user's own prefix (~/.local) is writable too.
//
// Plain C++ and POSIX; every message names the folder's full path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace common {

// The folder name of the programs' files, under share/ and under the
// user's data home.
inline constexpr char kDataFolderName[] = "dravix";

// What the rule reads of the process environment.
struct UserEnvironment {
    std::string xdgDataHome;  // $XDG_DATA_HOME; empty when unset
    std::string home;         // $HOME, or the user's home from the password database

    static UserEnvironment FromProcess();
};

// The result of taking `--data-dir` out of a command line.
struct DataDirOption {
    std::optional<std::filesystem::path> dir;
    std::string error;  // a wrong command line; empty when fine
};

// Removes "--data-dir DIR" or "--data-dir=DIR" from args (the arguments
// after the program name) and returns DIR. An option without a folder, or
// given twice, is an error. Arguments after "--" are left alone.
DataDirOption TakeDataDirOption(std::vector<std::string>& args);

// The bundled files of an installed program, programFolder/../share/dravix,
// when programFolder is named "bin" and that folder exists.
std::optional<std::filesystem::path> InstalledShareFolder(
    const std::filesystem::path& programFolder);

// $XDG_DATA_HOME/dravix when XDG_DATA_HOME is an absolute path (a relative
// one is ignored, as the XDG base directory rules say), else
// $HOME/.local/share/dravix; nothing when neither is known.
std::optional<std::filesystem::path> UserDataFolder(const UserEnvironment& env);

struct DataFolder {
    enum class Kind { Beside, PerUser, Named };

    std::filesystem::path path;  // absolute, without a trailing separator
    Kind kind = Kind::Beside;
    std::string error;    // why the folder cannot be used; empty when it can
    std::string warning;  // a sample that could not be copied; the folder is usable

    bool Usable() const { return error.empty(); }
};

// The one rule (see the top of this file). programFolder is the folder of
// the running executable; named is the `--data-dir` folder, if any;
// samples are file names copied from share/dravix/ into a per-user folder that lacks
// them (dravix: its sample history).
DataFolder OpenDataFolder(const std::filesystem::path& programFolder,
                          const std::optional<std::filesystem::path>& named,
                          const UserEnvironment& env, const std::vector<std::string>& samples = {});

}  // namespace common
