// The walk below a destination folder that never follows a symlink.
//
// Everything below the destination folder is reached from a descriptor of
// that folder, one name at a time: folders are made with mkdirat and opened
// with O_NOFOLLOW, so no symlink that stands in the destination (or is put
// there during a run) takes a member anywhere. What a symlink met on the way
// means for the member is told apart here:
//   * a link to a folder inside the destination: ZipLinkToFolder (the
//     member would land elsewhere in the destination than its name says);
//   * a link to a folder outside it: ZipUnsafePath;
//   * a link to a file, or one that leads nowhere: where a folder is needed,
//     a file in the way (ZipWriteError, ENOTDIR); at the member's file name,
//     nothing in the way: the new file replaces the link itself.
#pragma once

#include <string>
#include <string_view>

#include "zip/unzip.h"

namespace zip {

// A reader path ('\\' between names) as people read it: '/' between them.
std::string ShownPath(std::string_view readerPath);

// Whether the entry name in folder is a symlink.
bool IsSymlinkAt(int folder, const std::string& name);

// What the symlink name in folder means where a member meets it (see above):
// ZipLinkToFolder, ZipUnsafePath, or ZipOk for a link to no folder. dest is
// a descriptor of the destination folder.
ZipStatus JudgeLink(int dest, int folder, const std::string& name);

// Walks the folders of a relative member path ('\\' or '/' between names)
// from base (the destination), making the missing ones; what the cache
// holds is taken from it: the member's folder, or else the nearest of its
// ancestors to walk on from (each folder walked is added). On ZipOk,
// folder is the last folder and leaf the name after it ("" for a path that
// ends in a separator). Otherwise failure tells the system's error and the
// path of the folder that could not be made or entered.
ZipStatus WalkFolders(int base, FolderCache& cache, std::string_view relative, SharedFd& folder,
                      std::string& leaf, FailureDetail& failure);

}  // namespace zip
