/*
 * Collects the installation's Firebird databases into a list, filters and measures them, and keeps
 * the list as JSON between runs. DiscoverDatabases fills the list from registry values, folder
 * scans, stored connect strings and the tenant table that AddTenantDatabases reads. An entry
 * splits its database text into server and path and takes its file size once, when it is built;
 * drive and locality are worked out anew at each call. LoadFromFile puts the saved fields back as
 * they were, so a loaded size is that of the saving run. Dropping remote entries is a separate
 * step for the caller after discovery.
 */
#include "FirebirdMigrationUtilsqvo.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "FirebirdMigrationUtilsLogging.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "Unit_AppSettings.h"

namespace fs = std::filesystem;

namespace kelmoria::dbtools {
namespace {


// The cast matters for bytes above 127: as negative char values they would make std::isalpha
// undefined.
bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// Gives 0 for a path that is missing, unreadable or no regular file, so a path that does not exist
// on this machine adds nothing to a drive's total.
std::int64_t LocalFileSize(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return 0;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

// Accepts both kinds of slash as an ending. Empty text stays empty, because adding "/" would turn
// it into the root folder.
std::string WithTrailingSlash(std::string p) {
  if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
  return p;
}

}  // namespace

TDataBaseFile::TDataBaseFile(const std::string& DB, TDataBaseFileType DataBaseFileType)
    : FDataBaseFileType(DataBaseFileType) {
  // The split has to come first: the size is looked up under the bare path, without regard to the
  // server.
  SplitServerAndFile(DB, FServerName, FFileName);
  FFileSize = LocalFileSize(FFileName);
}

void TDataBaseFile::SplitServerAndFile(const std::string& DB, std::string& Server, std::string& File) {
  std::size_t first = DB.find(':');
  std::size_t colons = std::count(DB.begin(), DB.end(), ':');
  // "first > 1" tells a server from a drive letter. In "D:/x.fdb" the colon is at 1, so the whole
  // text is the path; in "srv:/data/x.fdb" it is at 3 and followed by "/", so "srv" is the server.
  if (colons >= 2 || (colons == 1 && first > 1 && first + 1 < DB.size() && DB[first + 1] == '/')) {
    Server = DB.substr(0, first);
    File = DB.substr(first + 1);
  } else {
    Server = "localhost";
    File = DB;
  }
}

std::string ComputerName() {
  // Zero-filled and passed one byte short, so the name is terminated even if gethostname cuts it
  // off.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

bool TDataBaseFile::IsLocalFile() const {
  // "localhost/3051" is cut to "localhost"; without a slash find returns npos and the whole name
  // is compared.
  std::string host = LowerAscii(FServerName.substr(0, FServerName.find('/')));
  if (host.empty() || host == "localhost") return true;
  std::string me = LowerAscii(ComputerName());
  return !me.empty() && host == me;
}

// BackupLogin picks the login for backup and restore by this answer.
bool TDataBaseFile::UseSYSDBAForBackupRestore() const {
  return FDataBaseFileType == TDataBaseFileType::ftQuorx2 || FDataBaseFileType == TDataBaseFileType::ftBrimlet;
}

std::string TDataBaseFile::DataBaseFileTypeString() const {
  switch (FDataBaseFileType) {
    case TDataBaseFileType::ftPlanungSales: return "Planung/Sales";
    case TDataBaseFileType::ftMandant: return "Mandant";
    case TDataBaseFileType::ftQuorx2: return "Quorx2";
    case TDataBaseFileType::ftBrimlet: return "Brimlet";
  }
  return {};
}

// Climbs to the nearest existing folder, then on upwards while the parent has the same device
// number. If "/data" is a file system of its own, "/data/db/x.fdb" climbs to "/data" and stops
// there, because "/" has another number. A failing stat at the start gives "/".
std::string MountPointOf(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  while (!p.empty() && !fs::exists(p, ec) && p != p.root_path()) p = p.parent_path();
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return "/";
  dev_t dev = st.st_dev;
  while (p != p.root_path()) {
    fs::path up = p.parent_path();
    struct stat su {};
    if (::stat(up.c_str(), &su) != 0 || su.st_dev != dev) break;
    p = up;
  }
  return p.string();
}

std::string TDataBaseFile::Drive() const {
  if (HasDriveLetter(FFileName) || FFileName.empty() || FFileName[0] != '/') return FFileName.substr(0, 1);
  return MountPointOf(FFileName);
}

void TDataBaseFiles::Add(const std::string& DB, TDataBaseFileType type) {
  // Entries live on the heap, so references from operator[] to other entries stay valid when the
  // vector grows.
  items_.push_back(std::make_unique<TDataBaseFile>(DB, type));
}

std::int64_t TDataBaseFiles::GetFileSizeAllDBs(const std::string& HardDrive) const {
  std::int64_t sum = 0;
  for (const auto& f : items_)
    if (f->Drive() == HardDrive) sum += f->FileSize();
  return sum;
}

std::vector<std::string> TDataBaseFiles::DistinctHardDriveLetters() const {
  std::vector<std::string> drives;
  std::set<std::string> seen;
  for (const auto& f : items_) {
    std::string d = f->Drive();
    if (seen.insert(LowerAscii(d)).second) drives.push_back(d);
  }
  std::sort(drives.begin(), drives.end(), [](const std::string& a, const std::string& b) { return LowerAscii(a) < LowerAscii(b); });
  return drives;
}

// Looks at the folder itself, not at its subfolders. A missing folder adds nothing, and the
// extension is compared in lower case, so "X.FDB" counts too.
void TDataBaseFiles::AddAllFDBsFromPath(const std::string& Path, TDataBaseFileType type) {
  std::error_code ec;
  if (!fs::is_directory(Path, ec)) return;
  for (const auto& e : fs::directory_iterator(Path, ec)) {
    if (!e.is_regular_file()) continue;
    if (LowerAscii(e.path().extension().string()) != ".fdb") continue;
    Add(e.path().string(), type);
  }
}

void TDataBaseFiles::RemoveRemoteAndNonExistingFiles() {
  // Runs backwards, so erasing an entry shifts just those already checked. The test comes before
  // the decrement, which keeps the unsigned index from wrapping and skips an empty list.
  for (std::size_t i = items_.size(); i-- > 0;) {
    std::error_code ec;
    if (!items_[i]->IsLocalFile() || !fs::is_regular_file(items_[i]->DatabasePathAndName(), ec))
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::string TDataBaseFiles::GetFileName() {
  const char* state = std::getenv("XDG_STATE_HOME");
  fs::path base;
  // A relative XDG_STATE_HOME is ignored. If HOME is missing or empty too, the file ends up below
  // /tmp/.local/state.
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".local" / "state";
  }
  return (base / "kelmoria5" / "FBDatabaseFiles.json").string();
}

void TDataBaseFiles::SaveToFile(const std::string& FileName) const {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const auto& f : items_) {
    nlohmann::ordered_json o;
    o["servername"] = f->FServerName;
    o["filename"] = f->FFileName;
    o["filesize"] = f->FFileSize;
    // Stored as a number: changing the enum's values would give existing files another meaning.
    o["databasefiletype"] = static_cast<int>(f->FDataBaseFileType);
    a.push_back(o);
  }
  // Written under a temporary name in the same folder and then renamed, so a failed write leaves
  // an earlier list intact.
  std::string tmp = FileName + ".tmp";
  std::error_code ec;
  fs::create_directories(fs::path(FileName).parent_path(), ec);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << a.dump();
    // Closing flushes the stream, so a full disk shows up in the test that follows.
    out.close();
    if (!out) throw EDatabaseListError(_("Die Datenbankliste kann nicht geschrieben werden: ") + FileName);
  }
  fs::rename(tmp, FileName);
}

void TDataBaseFiles::LoadFromFile(const std::string& FileName) {
  std::error_code ec;
  if (!fs::exists(FileName, ec)) return;
  std::ifstream in(FileName, std::ios::binary);
  // Entries are gathered here first; a damaged file therefore leaves items_ unchanged.
  std::vector<std::unique_ptr<TDataBaseFile>> loaded;
  try {
    nlohmann::json a = nlohmann::json::parse(in);
    if (!a.is_array()) throw EDatabaseListError("kein JSON-Array");
    for (const auto& o : a) {
      // The constructor treats the bare path as a database text, which sets the server to
      // "localhost" for a local form and measures the file. The saved values must therefore be
      // assigned afterwards.
      auto f = std::make_unique<TDataBaseFile>(o.at("filename").get<std::string>(),
                                               static_cast<TDataBaseFileType>(o.at("databasefiletype").get<int>()));
      f->FServerName = o.at("servername").get<std::string>();
      f->FFileName = o.at("filename").get<std::string>();
      f->FFileSize = o.at("filesize").get<std::int64_t>();
      int t = o.at("databasefiletype").get<int>();
      // The limits are the enum's first and last value; a new type needs the upper one raised.
      if (t < 0 || t > 3) throw EDatabaseListError("unbekannter Datenbanktyp " + std::to_string(t));
      f->FDataBaseFileType = static_cast<TDataBaseFileType>(t);
      loaded.push_back(std::move(f));
    }
  } catch (const std::exception& e) {
    // The two errors thrown above pass through here as well, so every message names the file.
    throw EDatabaseListError(_("Die Datenbankliste ist beschädigt: ") + FileName + " (" + e.what() + ")");
  }
  items_ = std::move(loaded);
}

// Adds each path of the tenant table to the list as it is fetched; if the reading fails halfway,
// the entries added so far stay in the list.
void AddTenantDatabases(TDataBaseFiles& list, const std::string& tenantListDb, const TMigrationSettings& settings,
                        TServerGeneration generation) {
  // Declared first and so destroyed last: statement and transaction are gone before the connection
  // is released, also after an exception.
  struct TRelease {
    ~TRelease() { ReleaseFirebirdConnection(); }
  } release;
  db::TAttachment& c =
      CreateFirebirdConnection(generation, settings, tenantListDb, settings.Admin.User, settings.Admin.Password);
  c.Connect();
  db::TTransaction tr(&c, {db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  db::TStatement s(&tr, "select PFAD from T_MANDANTEN");
  s.Execute();
  while (s.Fetch()) list.Add(s.Field(0).AsString(), TDataBaseFileType::ftPlanungSales);
  tr.Commit();
}

void DiscoverDatabases(TDataBaseFiles& list, const TMigrationSettings& settings, TServerGeneration generation) {
  using H = registry::THive;
  std::string v;
  ReadRegistryString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LIGHT", v);
  if (!v.empty()) list.Add(v, TDataBaseFileType::ftPlanungSales);

  ReadRegistryString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", v);
  if (!v.empty()) {
    list.Add(v, TDataBaseFileType::ftMandant);
    try {
      AddTenantDatabases(list, v, settings, generation);
    } catch (const db::EDatabaseError& e) {
      // ends the tool: its log line must name the database that failed
      throw db::EDatabaseError(std::string(e.what()) + "\r\n" + _("Mandant DB: ") + v, e.SqlCode(), e.GdsCode());
    }
  }

  ReadRegistryString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER", v);
  if (!v.empty()) {
    list.Add(v, TDataBaseFileType::ftMandant);
    try {
      AddTenantDatabases(list, v, settings, generation);
    } catch (const db::EDatabaseError& e) {
      // Unlike the local case, this failure does not end the discovery. The tenant database itself
      // stays in the list, as it was added before the connection was tried.
      LogMessage(_("Verbindung zur Mandanten Datenbank auf dem Server fehlgeschlagen, da diese bereits nach Firebird 3 "
                   "portiert wurde. ") +
                 "\r\n" + _("Mandant DB: ") + v + "\r\n" + e.what());
    }
  }

  ReadRegistryString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", v);
  if (!v.empty()) list.AddAllFDBsFromPath(WithTrailingSlash(v) + "OCD", TDataBaseFileType::ftQuorx2);

  const std::string uninstall = settings.QuorxInstallerId + "_is1";
  std::string folder;
  // Uninstall entries of 32-bit installers are found under WOW6432Node on 64-bit Windows; the
  // plain key is the second choice.
  if (!ReadRegistryString(H::HKEY_LOCAL_MACHINE,
                          "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + uninstall,
                          "InstallLocation", folder))
    ReadRegistryString(H::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + uninstall,
                       "InstallLocation", folder);
  if (!folder.empty()) {
    folder = WithTrailingSlash(folder);
    list.AddAllFDBsFromPath(folder + "Quorx2/DB", TDataBaseFileType::ftQuorx2);
    list.AddAllFDBsFromPath(folder + "Quorx brimlet/DB", TDataBaseFileType::ftBrimlet);
  }

  TAppSettings app;
  std::vector<std::string> connects;
  std::string def;
  app.ReadConnectStrings(connects, def);
  // These texts may name another server; such entries stay until RemoveRemoteAndNonExistingFiles
  // drops them.
  for (const auto& c : connects) list.Add(c, TDataBaseFileType::ftQuorx2);
}

void LogDatabaseList(const TDataBaseFiles& list) {
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const auto& f = list[i];
    LogMessage(f.DatabasePathAndName() + " ( " + std::to_string(f.FileSize()) + " Bytes) " +
               f.DataBaseFileTypeString() + " " + " -> Lokal: " + (f.IsLocalFile() ? "True" : "False"));
  }
}

}  // namespace kelmoria::dbtools
