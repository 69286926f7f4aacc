// Watches the open draw file on disk: an edit saved in place, a copy over
// it or a rename over it (the way the updater and most editors replace a
// file) is told once, a moment after the last change of a burst, and only
// when the file is there and no longer the one that was read (its size,
// time and inode: FileStamp). The folder is watched too, so that a file
// replaced by a new one (a new inode, which the watch of the old one no
// longer sees) or created again after a removal is watched again.
//
//     const FileStamp before = StampOf(path);
//     history.Load(path, ...);
//     watcher.Watch(path, before);
//     connect(&watcher, &DrawFileWatcher::changed, reload);
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>

#include "analyzer/core/tables.h"

namespace analyzer {

class DrawFileWatcher : public QObject {
    Q_OBJECT
  public:
    explicit DrawFileWatcher(QObject* parent = nullptr);

    // Watches path from now on, as it was when read (loaded: its stamp
    // taken before the read).
    void Watch(const std::filesystem::path& path, const FileStamp& loaded);
    // The path watched (empty before the first Watch).
    const std::filesystem::path& Path() const { return path_; }
    // The time a burst of changes is given to end before changed().
    static constexpr int kSettleMs = 250;

  signals:
    // The file on disk is not the one read.
    void changed();

  private:
    void Look();
    void Rewatch();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::filesystem::path path_;
    FileStamp loaded_;
    // The file the watch is on.
    std::uint64_t watchedInode_ = 0;
    std::uint64_t watchedDevice_ = 0;
};

}  // namespace analyzer
