#include "UnitBackupServices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Translation.h"

namespace kelmoria {

namespace fs = std::filesystem;

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const auto sep = path.find_last_of("/\\:");
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
  return path.substr(0, dot) + ext;
}

TBackupPaths ParseTenantPath(const std::string& path) {
  TBackupPaths p;
  std::string file = path;
  const auto colons = std::count(path.begin(), path.end(), ':');
  const auto colon = path.find(':');
  // "srv:D:\x.fdb" names a server; so does "srv:/x.fdb" here, where a local
  // path has no drive letter ("D:\x.fdb" stays local)
  if (colons >= 2 || (colons == 1 && colon > 1)) {
    p.Server = path.substr(0, colon);
    file = path.substr(colon + 1);
  } else {
    p.Server = "Localhost";
  }
  p.BackupFile = ChangeFileExt(file, ".FBK");
  // the database keeps its own name: file names differ by case here
  p.Database = file;
  return p;
}

std::string ServicesHost(const std::string& server) {
  std::string lower = server;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "localhost" || lower.empty() ? std::string() : server;
}

namespace {

void Attach(db::TServices& svc, const std::string& server, const TDatabaseLogin& login) {
  db::TServiceParams p;
  p.Host = ServicesHost(server);
  p.User = login.User;
  p.Password = login.Password;
  svc.Attach(p);
}

// "<folder>/.<name>.restore-<pid>.tmp" as the server sees the path.
std::string TempBeside(const std::string& database) {
  const auto sep = database.find_last_of("/\\");
  const std::string folder = sep == std::string::npos ? std::string() : database.substr(0, sep + 1);
  const std::string name = sep == std::string::npos ? database : database.substr(sep + 1);
  return folder + "." + name + ".restore-" + std::to_string(::getpid()) + ".tmp";
}

void DropQuietly(const std::string& server, const std::string& database, const TDatabaseLogin& login) noexcept {
  try {
    const std::string host = ServicesHost(server);
    if (host.empty()) {
      std::error_code ec;
      fs::remove(database, ec);
      return;
    }
    db::TAttachment att;
    att.Connect({host + ":" + database, login.User, login.Password, "", "ISO8859_1"});
    att.DropDatabase();
  } catch (...) {
  }
}

}  // namespace

void BackupDatabase(const std::string& server, const std::string& database, const std::string& backupFile,
                    const db::TServiceOutput& output, const TDatabaseLogin& login) {
  db::TServices svc;
  Attach(svc, server, login);
  svc.Backup(database, backupFile, {}, output);
}

void RestoreDatabase(const std::string& server, const std::string& backupFile, const std::string& database,
                     bool replace, const db::TServiceOutput& output, const TDatabaseLogin& login) {
  db::TServices svc;
  Attach(svc, server, login);
  if (!replace) {
    svc.Restore(backupFile, database, {}, output);
    return;
  }
  // the old database stays whole until the backup has been restored completely
  const std::string temp = TempBeside(database);
  DropQuietly(server, temp, login);  // what an earlier, killed restore left
  try {
    svc.Restore(backupFile, temp, {}, output);
  } catch (...) {
    DropQuietly(server, temp, login);
    throw;
  }
  if (ServicesHost(server).empty()) {
    std::error_code ec;
    fs::rename(temp, database, ec);
    if (ec) {
      DropQuietly(server, temp, login);
      throw std::runtime_error(_("Die wiederhergestellte Datenbank konnte nicht an die Stelle der alten gesetzt werden: ") +
                               ec.message());
    }
    return;
  }
  // A server's files cannot be renamed from here: the backup has proven
  // restorable, now it replaces the database itself.
  db::TRestoreOptions over;
  over.Replace = true;
  svc.Restore(backupFile, database, over, output);
  DropQuietly(server, temp, login);
}

}  // namespace kelmoria
