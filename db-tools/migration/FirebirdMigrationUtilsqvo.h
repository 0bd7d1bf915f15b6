#pragma once
// The list of database files the migration tools work on, its discovery
// from the installation's settings and its JSON file "FBDatabaseFiles.json".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FirebirdMigrationUtils.h"

namespace kelmoria::dbtools {

enum class TDataBaseFileType { ftPlanungSales = 0, ftMandant = 1, ftQuorx2 = 2, ftBrimlet = 3 };

class TDataBaseFile {
 public:
  TDataBaseFile(const std::string& DB, TDataBaseFileType DataBaseFileType);

  // Server and path of a database text. At least two colons: server before
  // the first ("srv:D:\x.fdb"); one colon after a name of more than one
  // letter followed by "/": a server and a Linux path ("srv:/data/x.fdb",
  // "localhost/3051:/data/x.fdb"); anything else is a local path of this
  // machine ("D:\x.fdb", "/data/x.fdb") with the server "localhost".
  static void SplitServerAndFile(const std::string& DB, std::string& Server, std::string& File);

  const std::string& ServerName() const { return FServerName; }
  const std::string& DatabasePathAndName() const { return FFileName; }
  std::int64_t FileSize() const { return FFileSize; }
  TDataBaseFileType DataBaseFileType() const { return FDataBaseFileType; }

  // Server empty, "localhost" or this computer's name (ignoring case and a
  // "/port" after the host).
  bool IsLocalFile() const;
  bool UseSYSDBAForBackupRestore() const;
  std::string DataBaseFileTypeString() const;

  // The "drive" of the entry: the letter of a drive-letter path, else the
  // mount point of the file system that holds a Linux path.
  std::string Drive() const;

 private:
  friend class TDataBaseFiles;
  std::string FServerName;
  std::string FFileName;
  std::int64_t FFileSize = 0;
  TDataBaseFileType FDataBaseFileType;
};

class TDataBaseFiles {
 public:
  std::size_t Count() const { return items_.size(); }
  TDataBaseFile& operator[](std::size_t i) { return *items_[i]; }
  const TDataBaseFile& operator[](std::size_t i) const { return *items_[i]; }
  void Add(const std::string& DB, TDataBaseFileType type);
  void Clear() { items_.clear(); }

  // Sum of the sizes of the entries on that drive.
  std::int64_t GetFileSizeAllDBs(const std::string& HardDrive) const;
  // Sorted drives without duplicates (letters compared ignoring case).
  std::vector<std::string> DistinctHardDriveLetters() const;
  void AddAllFDBsFromPath(const std::string& Path, TDataBaseFileType type);
  void RemoveRemoteAndNonExistingFiles();

  // (temporary folder)/FBDatabaseFiles.json
  // "FBDatabaseFiles.json" in the user's state folder
  // ($XDG_STATE_HOME/kelmoria5, default ~/.local/state/kelmoria5): the
  // temporary folder may be emptied at boot between backup and restore.
  static std::string GetFileName();
  void SaveToFile(const std::string& FileName) const;
  // A missing file leaves the list as it is; a damaged one raises
  // EDatabaseListError naming the file.
  void LoadFromFile(const std::string& FileName);

 private:
  std::vector<std::unique_ptr<TDataBaseFile>> items_;
};

class EDatabaseListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Mount point of the file system that holds path (its nearest existing folder).
std::string MountPointOf(const std::string& path);
// This computer's name; empty when it cannot be read.
std::string ComputerName();

void DiscoverDatabases(TDataBaseFiles& list, const TMigrationSettings& settings, TServerGeneration generation);
void AddTenantDatabases(TDataBaseFiles& list, const std::string& tenantListDb, const TMigrationSettings& settings,
                        TServerGeneration generation);
void LogDatabaseList(const TDataBaseFiles& list);

}  // namespace kelmoria::dbtools
