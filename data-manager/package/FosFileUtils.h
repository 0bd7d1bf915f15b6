#pragma once
// File and folder helpers of installation and removal.

#include <cstdint>
#include <string>

namespace kelmoria::datamanager {

// MD5 of the file's bytes as 32 lower-case hex digits.
std::string GetFileMD5(const std::string& aFileName);
// Size in bytes; 0 when the file is missing.
std::int64_t GetFileSize64(const std::string& aFileName);
// Sum of the sizes of the folder's files; with aRecursive also of its
// subfolders whose names do not begin with ".".
std::int64_t GetFolderSize(const std::string& aFolder, bool aRecursive);
// Makes each direct entry not beginning with "." writable again. Not recursive.
void ClearReadOnlyFlags(const std::string& aFolder);
// Moves a file or folder with its tree to the desktop trash, without
// asking. True on success. The silent flag is kept for callers: there is
// no progress window either way.
bool DeleteFolder(const std::string& aPath, bool aSilent);

}  // namespace kelmoria::datamanager
