#pragma once
// The Firebird services manager: backup, restore and the users of the
// security database. An empty host uses the embedded engine in process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"

namespace kelmoria::db {

struct TServiceParams {
  std::string Host;      // "" = embedded, else "host" or "host/port"
  std::string User;      // e.g. SYSDBA
  std::string Password;  // never logged
  int ConnectTimeoutSeconds = 10;
};

struct TBackupOptions {
  bool IgnoreChecksums = false;
  bool IgnoreLimbo = false;
  bool MetadataOnly = false;
  bool NoGarbageCollection = false;
  bool NonTransportable = false;
};

struct TRestoreOptions {
  bool Replace = false;          // overwrite an existing database
  bool DeactivateIndexes = false;
  bool NoShadow = false;
  bool NoValidity = false;
  bool OneAtATime = false;       // commit after each table
  int PageSize = 0;              // 0 = from the backup
  // Repairs data and metadata text stored as UNICODE_FSS by reading it in
  // this character set; empty = no repair.
  std::string FixFssCharset;
};

struct TUserInfo {
  std::string UserName, FirstName, MiddleName, LastName;
  bool Admin = false;
};

// Receives each line of the verbose output; may be empty.
using TServiceOutput = std::function<void(const std::string& line)>;

class TServices {
 public:
  TServices();
  ~TServices();  // detaches
  TServices(const TServices&) = delete;
  TServices& operator=(const TServices&) = delete;

  void Attach(TServiceParams params);
  void Detach() noexcept;
  bool Attached() const;

  // database and file are paths as the server sees them. Waits until the
  // service has finished; a failure throws EDatabaseError.
  void Backup(const std::string& database, const std::string& backupFile, const TBackupOptions& options = {},
              const TServiceOutput& output = {});
  void Restore(const std::string& backupFile, const std::string& database, const TRestoreOptions& options = {},
               const TServiceOutput& output = {});

  std::vector<TUserInfo> ListUsers();
  void AddUser(const TUserInfo& user, const std::string& password);
  // Empty password keeps the old one.
  void ModifyUser(const TUserInfo& user, const std::string& password);
  void DeleteUser(const std::string& userName);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelmoria::db
