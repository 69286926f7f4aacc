#include "analyzer/gui/filewatch.h"

namespace analyzer {
namespace {

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

DrawFileWatcher::DrawFileWatcher(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    connect(&settle_, &QTimer::timeout, this, &DrawFileWatcher::Look);
}

void DrawFileWatcher::Watch(const std::filesystem::path& path, const FileStamp& loaded) {
    std::error_code code;
    std::filesystem::path absolute = std::filesystem::absolute(path, code);
    if (code) absolute = path;
    if (absolute != path_) {
        if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
        if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
        path_ = absolute;
    }
    loaded_ = loaded;
    Rewatch();
}

void DrawFileWatcher::Rewatch() {
    // A file replaced or removed leaves the watch of its old inode: watch
    // the name again whenever it is there.
    const QString file = Q(path_);
    const QString folder = Q(path_.parent_path());
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    const FileStamp now = StampOf(path_);
    if (!now.exists) return;
    const bool watched = watcher_.files().contains(file);
    // A rename over the file may leave the watch on the old inode a while.
    if (watched && now.inode == watchedInode_ && now.device == watchedDevice_) return;
    if (watched) watcher_.removePath(file);
    watcher_.addPath(file);
    watchedInode_ = now.inode;
    watchedDevice_ = now.device;
}

void DrawFileWatcher::Look() {
    if (path_.empty()) return;
    Rewatch();
    // Another file of the folder (a state file saved, a backup) changes
    // nothing of this one.
    const FileStamp now = StampOf(path_);
    if (!now.exists || now == loaded_) return;
    loaded_ = now;
    emit changed();
}

}  // namespace analyzer
