#include "updater/gui/settingsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "common/textfile.h"
#include "updater/core/decisions.h"
#include "updater/core/folderlock.h"
#include "updater/core/inifile.h"
#include "updater/core/messages.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

// Uses Qt's own encoding for file names, so that the system calls here and Qt mean the same file.
fs::path PathOf(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// What a name that is not a regular file is, in a sentence.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

// The settings file's text; nothing, with no problem, when there is no
// file; nothing, with the problem in a few words ("is a FIFO, not a regular
// file"), when it cannot be read as settings.
struct SettingsText {
    // An empty file sets this to an empty string, which differs from no file, where it stays
    // unset.
    std::optional<std::string> text;
    std::string problem;
};

SettingsText ReadSettingsText(const fs::path& path) {
    SettingsText result;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return result;
    // This look at the name itself serves only the wording of a problem; whether the file is
    // accepted is decided on the opened file.
    const std::string link = S_ISLNK(named.st_mode) ? "a link to " : "";
    // O_NONBLOCK: the open of a FIFO does not wait for a writer; it is
    // refused right after, as everything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return result;  // a link that leads nowhere
        result.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return result;
    }
    // Asked of the open descriptor, so the answer is about the very file that is read below, even
    // if the name has been given to another file since.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.problem = "is " + link + KindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return result;
    }
    std::string text;
    const auto tooLarge = [&] {
        result.problem = "is larger than " + SizeText(kMaxSettingsFileBytes);
        ::close(fd);
        return result;
    };
    // The size at opening spares reading a file that is plainly too large. The check in the loop
    // covers one that grows meanwhile or reports a smaller size than it delivers; the text then
    // passes the limit by one buffer at most.
    if (st.st_size > kMaxSettingsFileBytes) return tooLarge();
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal came before any byte was read; the read is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return result;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (static_cast<int64_t>(text.size()) > kMaxSettingsFileBytes) return tooLarge();
    }
    ::close(fd);
    result.text = std::move(text);
    return result;
}

// Returns false so that a caller can report and leave in one statement. The callers pass the path
// they were given, so the sentence names that and not a link's target.
bool Fail(std::string* error, const fs::path& path, const std::string& why) {
    if (error)
        *error = "Error - the settings cannot be saved to " + path.string() + ": " + why + ".";
    return false;
}

// Removes the temporary files that saves of the settings file which died
// left behind (IsSaveLeftoverName). Called under the settings' lock, so
// that no living save's file is among them.
void RemoveSaveLeftovers(const fs::path& folder, const std::string& fileName) {
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored) &&
            IsSaveLeftoverName(entry.path().filename().string(), fileName))
            leftovers.push_back(entry.path());
    }
    for (const fs::path& leftover : leftovers)
        ::unlink(leftover.c_str());
}

// Reads the file, changes its text and writes it back, replacing the file
// whole (where path is a link, the regular file it leads to), under the
// settings' own lock.
bool ChangeSettingsFile(const QString& qpath, const std::function<void(IniText&)>& change,
                        std::string* error) {
    const fs::path path = PathOf(qpath);
    const fs::path folder = path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec && !fs::is_directory(folder, ec)) return Fail(error, path, "its folder cannot be made");

    FolderLock lock;
    switch (lock.Lock(folder / std::string(".").append(path.filename().string()).append(".lock"),
                      kSettingsLockWaitMs)) {
        case FolderLock::Status::Locked:
            break;
        case FolderLock::Status::Busy:
        case FolderLock::Status::Stopped:
            return Fail(error, path, "another updater kept saving them");
        case FolderLock::Status::Failed:
            return Fail(error, path, "their lock file cannot be made (" + lock.Error() + ")");
    }

    RemoveSaveLeftovers(folder, path.filename().string());

    fs::path target = path;
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        struct stat st {};
        if (S_ISLNK(named.st_mode)) {
            if (::stat(path.c_str(), &st) != 0) return Fail(error, path, "it is a link to nothing");
            if (!S_ISREG(st.st_mode))
                return Fail(error, path, "it is a link to " + KindOf(st.st_mode));
            target = fs::canonical(path, ec);
            if (ec) return Fail(error, path, "the link cannot be followed");
        } else if (!S_ISREG(named.st_mode)) {
            return Fail(error, path, "it is " + KindOf(named.st_mode) + ", not a regular file");
        }
    }
    const SettingsText current = ReadSettingsText(target);
    if (!current.problem.empty()) return Fail(error, path, "it " + current.problem);
    IniText ini(current.text.value_or(""));
    change(ini);
    std::string why;
    if (!common::SaveFileAtomically(target, ini.Text(), &why)) return Fail(error, path, why);
    return true;
}

}  // namespace

LastUpdate LastUpdateNow(const ConvertSummary& summary) {
    return LastUpdateOf(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString(),
        summary);
}

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/dravix/updater.conf");
}

Settings LoadSettings(const QString& path, std::string* warning) {
    const SettingsText file = ReadSettingsText(PathOf(path));
    if (!file.problem.empty() && warning)
        *warning = "Warning - settings file " + PathOf(path).string() + " " + file.problem +
                   ": the defaults are used.";
    // The text is unset for a missing file and for a refused one alike, so both give the defaults;
    // only the refused one has set the warning.
    if (!file.text) return Settings{};
    return SettingsFromIni(IniText(*file.text));
}

bool SaveSettings(const Settings& settings, const QString& path, std::string* error) {
    return ChangeSettingsFile(
        path, [&](IniText& ini) { WriteSettings(settings, ini); }, error);
}

bool RememberFormat2(bool format2, const QString& path, std::string* error) {
    return ChangeSettingsFile(
        path, [&](IniText& ini) { WriteFormat2(format2, ini); }, error);
}

bool RememberLastUpdate(int game, const LastUpdate& last, const QString& path, std::string* error) {
    return ChangeSettingsFile(
        path, [&](IniText& ini) { WriteLastUpdate(game, last, ini); }, error);
}

}  // namespace updater
