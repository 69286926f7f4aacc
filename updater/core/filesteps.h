// The update run's steps on the file system. Every name the run creates,
// links, renames or removes in the data folder goes through one function
// here: each is one POSIX call (or a few, for a copy) and reports errno as
// a std::error_code. A step never replaces a name it was not asked to
// replace: new files are created exclusively and without following a
// link, backups are made by link(2) or a no-replace rename.
//
// For tests only: a test program may install a hook (SetFileStepHook) that
// is called before each step, counted over all of the functions below but
// SyncFolder, with what the step does and its path. The shipped programs
// install none: tests/updater/file_step_hook.cpp, linked into a test build
// of the updater only, reads DRAVIX_TEST_FILE_STEP ("K:kill" or "K:stop")
// and kills or stops the process at the K-th step, so that the
// crash-safety tests can stop a real run at each step.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace updater {

// The hook a test program installs: called before each step.
using FileStepHook = void (*)(std::string_view what, const std::filesystem::path& path);

// Installs the hook (nothing: none); before any step is taken, from the
// program's start-up.
void SetFileStepHook(FileStepHook hook);

// Called before each step (see above); does nothing unless a test
// installed a hook.
void FileStep(std::string_view what, const std::filesystem::path& path);

// A new folder folder/prefix + six random characters, mode 0700 (mkdtemp);
// its path, or an empty path with ec set.
std::filesystem::path MakeTempFolder(const std::filesystem::path& folder, std::string_view prefix,
                                     std::error_code& ec);

// A new folder, mode 0700; fails when the name exists.
void MakeFolder(const std::filesystem::path& path, std::error_code& ec);

// rename(2): from takes the name to, replacing what was there.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec);

// renameat2(2) with RENAME_NOREPLACE: fails with errc::file_exists when to
// exists, and with errc::invalid_argument or errc::function_not_supported
// where the file system cannot rename without replacing.
void RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec);

// link(2): a second name to for the file from (a link itself is linked,
// not followed); fails with errc::file_exists when to exists, and with
// errc::operation_not_permitted (or not supported, or too many links) on a
// file system without hard links.
void LinkNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& ec);

// unlink(2).
void RemoveFile(const std::filesystem::path& path, std::error_code& ec);

// A folder the run made and everything in it (a link in it is removed,
// never followed).
void RemoveTree(const std::filesystem::path& path, std::error_code& ec);

// Creates path, which must not exist (exclusive, no link followed), with
// mode (less the umask) and the bytes; synced to the disk when sync. On
// failure nothing of it is left.
void WriteNewFile(const std::filesystem::path& path, std::string_view bytes, bool sync,
                  std::error_code& ec, unsigned mode = 0666);

// A copy of the regular file from as the new file to (as WriteNewFile,
// synced), with from's permissions.
void CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& ec);

// fsync(2) of a folder: the names created, linked and renamed in it reach
// the disk. A folder that cannot be synced (some file systems refuse) is
// left as it is.
void SyncFolder(const std::filesystem::path& folder);

// How the run renames and links; tests put in ones that fail.
using RenameFunction = std::function<void(const std::filesystem::path& from,
                                          const std::filesystem::path& to, std::error_code& ec)>;
using LinkFunction = RenameFunction;

}  // namespace updater
