#pragma once
// Backup and restore of a tenant database through the Firebird services,
// for the backup window. A restore over an existing database is made
// under a temporary name beside it first; the old database is replaced
// only when that restore has succeeded.

#include <string>

#include "Services.h"
#include "UnitDMMain.h"

namespace kelmoria {

// What the window derives from a tenant's connection string.
struct TBackupPaths {
  std::string Server;      // "Localhost" or the text before the first ":"
  std::string BackupFile;  // the path with the extension ".FBK"
  std::string Database;    // the database file on that server
};
// "srv:D:\Daten\Firma.fdb" gives server "srv", "D:\Daten\Firma.FBK" and
// "D:\Daten\Firma.fdb"; "srv:/daten/firma.fdb" gives server "srv" as well;
// a local path ("D:\Daten\Firma.fdb", "/daten/firma.fdb") gives "Localhost".
TBackupPaths ParseTenantPath(const std::string& path);
// The extension (the text after the last "." of the last path element)
// replaced; appended when there is none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The services host of a server name: "Localhost" is this machine's
// embedded engine, every other name a Firebird server.
std::string ServicesHost(const std::string& server);

// The administrative login of the installation reaches the services.
void BackupDatabase(const std::string& server, const std::string& database, const std::string& backupFile,
                    const db::TServiceOutput& output, const TDatabaseLogin& login = AdminLogin());
// replace: over an existing database (made beside it under a temporary
// name, then swapped in); otherwise a new database, which must not exist.
void RestoreDatabase(const std::string& server, const std::string& backupFile, const std::string& database,
                     bool replace, const db::TServiceOutput& output, const TDatabaseLogin& login = AdminLogin());

}  // namespace kelmoria
