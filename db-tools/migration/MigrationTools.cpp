/*
 * Implements four command-line tools for the change from Firebird 2 to Firebird 3: a disk space
 * check, a backup run, a restore run and the creation of database users. The backup run moves the
 * SERIES texts into files, backs up the local databases and saves their list. The restore run
 * loads that list, restores each backup beside its database, swaps the result in and loads the
 * texts back. A journal and fixed file names beside the database let a later run finish or undo an
 * interrupted swap. The result reaches the caller as an exit code.
 */
#include "MigrationTools.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <utility>
#include <vector>
#include <sstream>

#include "FirebirdMigrationUtilsLogging.h"
#include "Translation.h"

namespace fs = std::filesystem;

namespace kelmoria::dbtools {
namespace {

// Releases the connection when the scope ends, also when an exception leaves it. Declare it before
// transactions, statements and services: locals are destroyed in reverse order, so those go first.
struct TReleaseConnection {
  ~TReleaseConnection() { ReleaseFirebirdConnection(); }
};

// Reads the bytes unchanged, which the comparison in ExportSeriesCfg relies on. A file that cannot
// be opened yields an empty string, not an exception.
std::string ReadWholeFile(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Backup and restore both take their login from here, so a database is restored as the same user
// that backed it up.
const TLogin& BackupLogin(const TDataBaseFile& entry, const TMigrationSettings& settings) {
  return entry.UseSYSDBAForBackupRestore() ? settings.Sysdba : settings.Admin;
}

// The "host:path" form is for database attachments; the services calls get host and path
// separately.
std::string OnServer(const TMigrationSettings& settings, const std::string& path) {
  return settings.ServerHost + ":" + path;
}

void LogInstalledServers(const TMigrationSettings& settings) {
  LogMessage(IsFirebird2Installed(settings) ? _("Firebird 2 installiert") : _("Firebird 2 nicht installiert"));
  LogMessage(IsFirebird3Installed(settings) ? _("Firebird 3 installiert") : _("Firebird 3 nicht installiert"));
}

// A quote inside the name is doubled, so a"b becomes "a""b" and does not end the identifier early.
// Quoting also keeps the case of the name, which Firebird would otherwise turn to upper case.
std::string QuoteIdentifier(const std::string& s) {
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}
// The password in "create user" is part of the statement text and not a parameter, so a quote in
// it has to be doubled: it's becomes 'it''s'.
std::string QuoteLiteral(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

// The databases of this machine that the old server serves.
void DiscoverLocalDatabases(TDataBaseFiles& list, const TMigrationSettings& settings) {
  LogMessage(_("Kelmoria Datenbanken suchen..."));
  DiscoverDatabases(list, settings, TServerGeneration::Firebird2);
  // Logged before the filter, so the log also shows the remote and missing entries that the next
  // step drops.
  LogDatabaseList(list);
  list.RemoveRemoteAndNonExistingFiles();
}

// An exception that reaches a tool's main is logged as class and message
// and ends it with 42.
template <class F>
int RunLogged(F&& body) {
  try {
    // The settings are read inside the try block, so an exception from reading them is logged and
    // ends in the same exit code.
    return body(TMigrationSettings::Read());
  } catch (const std::exception& e) {
    LogMessage(ExceptionText(e));
    return kExitException;
  }
}

// True when another attachment has the database open on the new server.
// Its file must not be swapped then: that client would go on writing into
// the renamed old file. A database the server cannot open (an old on-disk
// structure) is in use by nobody there.
bool InUseOnServer(const std::string& path, const TLogin& login, const TMigrationSettings& settings) {
  db::TAttachment a;
  db::TConnectParams p;
  p.Database = OnServer(settings, path);
  p.User = login.User;
  p.Password = login.Password;
  p.Charset = "NONE";
  try {
    a.Connect(p);
  } catch (const db::EDatabaseError&) {
    return false;
  }
  db::TTransaction tr(&a, {db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  // Leaves out this function's own attachment, without which the count would never be 0, and the
  // server's internal ones, which are flagged as system attachments.
  db::TStatement s(&tr,
                   "select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                   "and MON$SYSTEM_FLAG = 0");
  bool used = s.Open() && s.Field(0).AsInt64() > 0;
  tr.Commit();
  return used;
}

}  // namespace

bool QueryDiskSpace(const std::string& drive, std::uint64_t& free, std::uint64_t& total) {
  struct statvfs st {};
  // A drive letter such as "D" has no leading slash and fails here. Both values are then 0, which
  // CheckDiskSpace takes for a full drive.
  if (drive.empty() || drive[0] != '/' || ::statvfs(drive.c_str(), &st) != 0) {
    free = total = 0;
    return false;
  }
  // f_bavail leaves out blocks reserved for root, while the total includes them. The cast comes
  // first so that the product is computed in 64 bits.
  free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  total = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
  return true;
}

// Finds the unit by raising the limit in steps of 1024. With a point as decimal sign, 1536 passes
// the limit 1024 once, so i is 1 and 1536 / 1024 prints as "1.50", trimmed to "1.5 KB". The
// comparison is strict: 1024 stays "1024 Bytes".
std::string FormatByteSize(std::int64_t n) {
  static const char* units[] = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  int i = 0;
  long double limit = 1024.0L;
  // The table has nine units, so the index must not pass 8.
  while (i < 8 && static_cast<long double>(n) > limit) {
    ++i;
    limit *= 1024.0L;
  }
  long double value = static_cast<long double>(n) / (limit / 1024.0L);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2Lf", value);
  std::string s = buf;
  // Trims just behind the decimal point: "1024.00" loses two zeros and then the point, while the
  // zeros of a whole number stay.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  const char* point = std::localeconv()->decimal_point;
  if (point && *point && *point != '.') {
    auto p = s.find('.');
    if (p != std::string::npos) s.replace(p, 1, point);
  }
  return s + " " + units[i];
}

// Stops at the first drive that is short of space, so later drives are neither queried nor logged.
// An empty list passes.
bool CheckDiskSpace(const TDataBaseFiles& list, const TDiskSpaceQuery& query) {
  for (const auto& drive : list.DistinctHardDriveLetters()) {
    std::uint64_t free = 0, total = 0;
    // The result is not tested: if the query leaves free at 0, the drive fails the comparison
    // below, because the need is at least 50000000 bytes.
    query(drive, free, total);
    // Databases of 200000000 bytes together need 3 * 200000000 + 50000000 = 650000000 bytes free.
    std::int64_t needed = 3 * list.GetFileSizeAllDBs(drive) + 50000000;
    LogMessage(_("Speicherplatz auf Laufwerk ") + drive + _(" Gesamt: ") +
               FormatByteSize(static_cast<std::int64_t>(total)) + _(" Frei: ") +
               FormatByteSize(static_cast<std::int64_t>(free)) + _(" Benötigt: ") + FormatByteSize(needed));
    if (static_cast<std::int64_t>(free) < needed) {
      LogMessage(_("Nicht genügend Speicherplatz auf LW: ") + drive);
      return false;
    }
  }
  return true;
}

// The folder lies beside the database. Export and import both take it from here, so the texts are
// found again as long as the database path stays the same.
std::string SeriesFolder(const TDataBaseFile& entry) {
  fs::path db(entry.DatabasePathAndName());
  return (db.parent_path() / FileNameWithoutExt(entry.DatabasePathAndName())).string() + "/";
}

// Moves the CFG texts out of SERIES into one file for each row, named by its SERIES_COUNTER. It
// writes and remembers the texts, reads the files back to compare them, and then empties the
// column. An exception in the first two steps leaves the column as it was. Types other than
// ftQuorx2 return at once.
void ExportSeriesCfg(const TDataBaseFile& entry, const TMigrationSettings& settings) {
  if (entry.DataBaseFileType() != TDataBaseFileType::ftQuorx2) return;
  LogMessage(_("Serien CFG sichern Datenbank: ") + entry.DatabasePathAndName());
  const fs::path folder = SeriesFolder(entry);
  fs::create_directories(folder);
  TReleaseConnection release;
  // NONE: the texts are copied byte for byte, whatever their character set
  db::TAttachment& c = CreateFirebirdConnection(TServerGeneration::Firebird2, settings,
                                                OnServer(settings, entry.DatabasePathAndName()), settings.Sysdba.User,
                                                settings.Sysdba.Password, "NONE");
  c.Connect();
  std::map<std::string, db::TBytes> texts;
  {
    // The inner block ends the statement and its transaction before the update below changes the
    // same table.
    db::TTransaction tr(&c);
    tr.Start();
    db::TStatement s(&tr, "select SERIES_COUNTER, CFG from SERIES where CFG is not null");
    s.Execute();
    while (s.Fetch()) {
      std::string name = s.Field(0).AsString() + ".txt";
      db::TBytes bytes = s.Field(1).AsBytes();
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // Closing flushes the stream, so a write that fails late is still seen by the next test.
      out.close();
      if (!out) throw std::runtime_error(_("Die Seriendatei kann nicht geschrieben werden: ") + (folder / name).string());
      texts[name] = std::move(bytes);
    }
    tr.Commit();
  }
  // The column is emptied only when every text is safely on disk.
  for (const auto& [name, bytes] : texts) {
    std::string onDisk = ReadWholeFile(folder / name);
    if (onDisk != std::string(bytes.begin(), bytes.end()))
      throw std::runtime_error(_("Die Seriendatei stimmt nicht mit der Datenbank überein: ") + (folder / name).string());
  }
  c.ExecuteImmediate("update SERIES set CFG = null");
  c.Disconnect();
}

void ExportAllSeriesCfg(const TDataBaseFiles& list, const TMigrationSettings& settings) {
  for (std::size_t i = 0; i < list.Count(); ++i) ExportSeriesCfg(list[i], settings);
}

// Writes each "<number>.txt" of the series folder back to the row with that SERIES_COUNTER. It
// serves the restored database on Firebird 3 and also undoes the export on Firebird 2 after a
// failed backup. A missing folder is no error, and a number without a row changes nothing. The
// files stay on disk, so the import can be repeated.
void ImportSeriesCfg(const TDataBaseFile& entry, const TMigrationSettings& settings, TServerGeneration generation) {
  if (entry.DataBaseFileType() != TDataBaseFileType::ftQuorx2) return;
  LogMessage(_("Serien CFG laden Datenbank: ") + entry.DatabasePathAndName());
  const fs::path folder = SeriesFolder(entry);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  TReleaseConnection release;
  db::TAttachment& c = CreateFirebirdConnection(generation, settings, OnServer(settings, entry.DatabasePathAndName()),
                                                settings.Sysdba.User, settings.Sysdba.Password, "NONE");
  c.Connect();
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    const std::string stem = e.path().stem().string();
    std::size_t used = 0;
    int counter = 0;
    try {
      counter = std::stoi(stem, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // std::stoi is content with a leading number, so used must cover the whole name. "17" gives 2
    // of 2 characters and counter 17; "17b" gives 2 of 3 and is refused; "abc" or a number too
    // large for int gives 0.
    if (used != stem.size() || stem.empty())
      throw std::invalid_argument("'" + stem + "' " + _("ist kein gültiger Integerwert") + " (" + e.path().string() + ")");
    std::string content = ReadWholeFile(e.path());
    // Each file has its own transaction, so texts loaded before a failing file stay committed.
    db::TTransaction tr(&c);
    tr.Start();
    db::TStatement s(&tr, "update SERIES set CFG = :CFG where SERIES_COUNTER = :SERIES_COUNTER");
    s.Param("CFG").SetBytes(db::TBytes(content.begin(), content.end()));
    s.Param("SERIES_COUNTER").SetInt32(counter);
    s.Execute();
    tr.Commit();
  }
  c.Disconnect();
}

void ImportAllSeriesCfg(const TDataBaseFiles& list, const TMigrationSettings& settings) {
  for (std::size_t i = 0; i < list.Count(); ++i) ImportSeriesCfg(list[i], settings, TServerGeneration::Firebird3);
}

// Thins out the server's messages: from 0, a hundred calls raise the counter to 100, and the next
// one prints a dot and starts again. The flush shows the dot although no line end follows.
void TProgressDots::operator()(const std::string&) {
  if (FProgressCounter == 100) {
    std::cout << '.' << std::flush;
    FProgressCounter = 0;
  } else {
    ++FProgressCounter;
  }
}

// BackupDatabase uses the longer form instead, because it first writes under another name than the
// final one.
void TDMBackup::Firebird20Backup(const std::string& DB, const std::string& User, const std::string& PW) {
  Firebird20Backup(DB, ChangeFileExt(DB, ".fbk"), User, PW);
}

void TDMBackup::Firebird20Backup(const std::string& DB, const std::string& Target, const std::string& User,
                                 const std::string& PW) {
  // Starts the count of progress lines afresh if the object is used for a second run.
  progress_ = {};
  TReleaseConnection release;
  // No database is opened here: the returned attachment stays unconnected and the work runs
  // through the services manager. The host goes into Attach, so DB and Target are paths as the
  // server sees them.
  CreateFirebirdConnection(TServerGeneration::Firebird2, settings_, "", "", "");
  db::TServices svc;
  svc.Attach({settings_.ServerHost, User, PW});
  svc.Backup(DB, Target, {}, [this](const std::string& l) { progress_(l); });
}

// The counterpart of Firebird20Backup on the new server. RestoreDatabase passes a name beside the
// real database as DB, so a failing restore does not touch the original.
void TDMRestore::Firebird30Restore(const std::string& Backup, const std::string& DB, const std::string& User,
                                   const std::string& PW) {
  progress_ = {};
  TReleaseConnection release;
  CreateFirebirdConnection(TServerGeneration::Firebird3, settings_, "", "", "");
  db::TServices svc;
  svc.Attach({settings_.ServerHost, User, PW});
  db::TRestoreOptions o;
  // The restored file gets pages of 16 KB, whatever page size the backed-up database had.
  o.PageSize = 16384;
  o.FixFssCharset = "ISO8859_1";
  svc.Restore(Backup, DB, o, [this](const std::string& l) { progress_(l); });
}

namespace {

// A run's own name beside a file. The server goes on writing a backup or a
// restore whose tool was killed, so the next run must not write to the
// same name; what earlier runs left is removed (the server keeps writing
// an unlinked file if it is still at it, and nothing reads that).
std::string RunOwnName(const std::string& file, const char* kind) {
  // For "/data/x.fbk" and ".part-" in process 4711 this gives "/data/x.fbk.part-4711".
  return file + kind + std::to_string(::getpid());
}
// Call it before the run creates its own file, because that name fits the pattern too. Errors are
// ignored: what cannot be listed or removed stays.
void RemoveEarlierRuns(const std::string& file, const char* kind) {
  const fs::path p(file);
  const std::string prefix = p.filename().string() + kind;
  std::error_code ec;
  for (fs::directory_iterator it(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // At least one digit and nothing but digits may follow the prefix: "x.fbk.part-4711" is
    // removed, while "x.fbk.part-old" and "x.fbk.part-" stay.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}
constexpr const char* kBackupPart = ".part-";
// Has to go on beginning with ".restore", since JournalCopy accepts a copy's name just in that
// form.
constexpr const char* kRestoreCopy = ".restore-";

}  // namespace

// A database error or a failed rename gives false instead of an exception, so BackupAllDatabases
// can go on with the next entry. Other exceptions pass through and end the tool.
bool BackupDatabase(const TDataBaseFile& entry, const TMigrationSettings& settings) {
  const std::string& path = entry.DatabasePathAndName();
  LogMessage(_("Sichere Datenbank: ") + path);
  const TLogin& login = BackupLogin(entry, settings);
  bool ok = true;
  // written under a name of this run and renamed when complete: a
  // half-written backup is never taken for a good one later
  const std::string fbk = ChangeFileExt(path, ".fbk"), part = RunOwnName(fbk, kBackupPart);
  RemoveEarlierRuns(fbk, kBackupPart);
  try {
    TDMBackup dm(settings);
    dm.Firebird20Backup(path, part, login.User, login.Password);
    // a backup holds every row of the database: its owner's alone
    std::error_code ec;
    // Done before the rename, so that the rights are narrowed before the final name appears. A
    // failure is logged but does not fail the backup.
    fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec)
      LogMessage(fbk + ": " + _("Die Zugriffsrechte der Sicherung können nicht eingeschränkt werden: ") +
                 ec.message());
    fs::rename(part, fbk, ec);
    if (ec) {
      LogMessage(fbk + ": " + ec.message());
      // This call overwrites ec, so the message had to be logged before it.
      fs::remove(part, ec);
      ok = false;
    }
  } catch (const db::EDatabaseError& e) {
    LogMessage(path + ": " + e.what());
    std::error_code ec;
    fs::remove(part, ec);
    // An older backup goes too; otherwise RestoreDatabase would find it and bring back the data of
    // an earlier run.
    fs::remove(fbk, ec);
    ok = false;
  }
  // Ends the line of progress dots.
  std::cout << std::endl;
  return ok;
}

int BackupAllDatabases(const TDataBaseFiles& list, const TMigrationSettings& settings) {
  int failures = 0;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (BackupDatabase(list[i], settings)) continue;
    ++failures;
    // without its backup the database stays in use as it is: its series
    // texts, emptied for the backup, go back in
    try {
      // An error here is logged and not passed on, so the remaining databases still get their
      // backup. Types without series texts return at once.
      ImportSeriesCfg(list[i], settings, TServerGeneration::Firebird2);
    } catch (const std::exception& e) {
      LogMessage(list[i].DatabasePathAndName() + ": " + e.what());
    }
  }
  return failures;
}

namespace {

// As a local static the hook exists from its first use, so setting it does not depend on the order
// of static initialisation.
TSwapStepHook& SwapStepHook() {
  static TSwapStepHook hook;
  return hook;
}
// RestoreDatabase reports 1 when the journal is written and nothing has moved, 2 after the attempt
// to move the old database aside, and 3 before the journal is removed.
void SwapStep(int step) {
  if (SwapStepHook()) SwapStepHook()(step);
}

// If this file and the database at its normal path both exist, RestoreDatabase takes the entry as
// done and skips it.
std::string OldDatabaseName(const std::string& path) { return ChangeFileExt(path, ".old_firebird20_databasefile"); }
std::string RestoreJournalName(const std::string& path) { return path + ".restore-journal"; }

// The copy a journal names; journals of older runs name "<path>.restore".
std::string JournalCopy(const std::string& path) {
  // The line "restored /data/x.fdb.restore-4711" in the journal of "/data/x.fdb" yields
  // "/data/x.fdb.restore-4711". An unreadable journal, or one that names a copy of another path,
  // falls back to "/data/x.fdb.restore".
  std::ifstream in(RestoreJournalName(path));
  std::string line;
  std::getline(in, line);
  const std::string prefix = "restored " + path + ".restore";
  if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(std::string("restored ").size());
  return path + ".restore";
}

// Written, and synced, only once the restored copy is complete: with it
// the swap may be finished, without it the old database must come back.
void WriteRestoreJournal(const std::string& path, const std::string& copy) {
  // Written to a temporary name, synced and then renamed, so the final name does not appear over
  // half-written content. A short write counts as a failure just like an error.
  const std::string journal = RestoreJournalName(path), tmp = journal + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(_("Das Protokoll der Wiederherstellung kann nicht geschrieben werden: ") + journal);
  const std::string text = "restored " + copy + "\n";
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) fs::rename(tmp, journal, ec);
  // The exception leaves RestoreDatabase before any file has moved. The restored copy stays
  // behind, and the next run removes it because it finds no journal.
  if (!ok || ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error(_("Das Protokoll der Wiederherstellung kann nicht geschrieben werden: ") + journal);
  }
}

}  // namespace

// An empty hook switches the reports off again. An exception from a hook leaves the files as they
// stand at that step, as the swap does not catch it.
void SetSwapStepHook(TSwapStepHook hook) { SwapStepHook() = std::move(hook); }

// Reads from the file names how far an interrupted swap got. With journal and copy present, the
// copy still has to be moved in; with the journal but no copy, the renames are over and just the
// journal has to go. Without a journal the way leads back to the old database. RestoreDatabase
// runs this before it looks at any file itself.
void RecoverRestoreSwap(const std::string& path) {
  const std::string journal = RestoreJournalName(path), old = OldDatabaseName(path);
  std::error_code ec;
  // A journal still under its temporary name was not completed, so it counts as none.
  fs::remove(journal + ".tmp", ec);
  if (fs::exists(journal, ec)) {
    const std::string copy = JournalCopy(path);
    // the restored copy is complete: finish the swap
    if (fs::exists(copy, ec)) {
      // If the database is in place and no old one exists, neither rename was done and both
      // follow. If the path is empty, the old database is already aside and just the second is
      // needed. That one waits for the first to succeed.
      if (fs::exists(path, ec) && !fs::exists(old, ec)) fs::rename(path, old, ec);
      if (!ec && !fs::exists(path, ec)) fs::rename(copy, path, ec);
    }
    if (ec || !fs::exists(path, ec)) {
      LogMessage(path + ": " + _("Eine unterbrochene Wiederherstellung kann nicht abgeschlossen werden.") +
                 (ec ? " (" + ec.message() + ")" : std::string()));
      // The journal stays, so the next run tries again.
      return;
    }
    fs::remove(journal, ec);
    LogMessage(path + ": " + _("Eine unterbrochene Wiederherstellung wurde abgeschlossen."));
    return;
  }
  // no journal: a copy lying there is unfinished, and an old database whose
  // path is empty goes back
  fs::remove(path + ".restore", ec);
  RemoveEarlierRuns(path, kRestoreCopy);
  if (!fs::exists(path, ec) && fs::exists(old, ec)) {
    fs::rename(old, path, ec);
    LogMessage(path + ": " +
               (ec ? _("Die alte Datenbank kann nicht zurückgeholt werden: ") + ec.message()
                   : _("Die alte Datenbank wurde nach einer unterbrochenen Wiederherstellung zurückgeholt.")));
  }
}

// Settles an earlier interrupted swap, skips finished entries, restores beside the database and
// swaps the files at the end. It returns true for a database restored now or earlier. False is
// counted as a failure by the caller; a journal that cannot be written raises an exception
// instead.
bool RestoreDatabase(const TDataBaseFile& entry, const TMigrationSettings& settings) {
  const std::string& path = entry.DatabasePathAndName();
  LogMessage(_("Datenbank wiederherstellen: ") + path);
  RecoverRestoreSwap(path);
  const std::string backup = ChangeFileExt(path, ".fbk");
  const std::string old = OldDatabaseName(path);
  std::error_code ec;
  if (fs::exists(old, ec) && fs::exists(path, ec)) {
    // a run before this one restored it
    LogMessage(path + ": " + _("Die Datenbank ist bereits wiederhergestellt und wird übersprungen."));
    return true;
  }
  if (!fs::exists(backup, ec)) {
    // counted: a database without its backup is not restored
    LogMessage(_("Datenbank Sicherungsdatei ") + "\"" + backup + "\"" +
               _(" nicht gefunden! Datei wird übersprungen."));
    return false;
  }
  // Both files present was handled above, so here the path is empty and the recovery could not
  // bring the old database back. Nothing more is written in that state.
  if (fs::exists(old, ec)) {
    LogMessage(path + ": " + _("Die Datei ist bereits vorhanden: ") + old);
    return false;
  }
  // The restore goes to a name beside the database; the database itself is
  // replaced only when the restore has succeeded.
  const std::string temp = RunOwnName(path, kRestoreCopy);
  const TLogin& login = BackupLogin(entry, settings);
  // Asked before the restore, which may take long, and once more after it, because a client may
  // have connected in the meantime.
  if (fs::exists(path, ec) && InUseOnServer(path, login, settings)) {
    LogMessage(path + ": " + _("Die Datenbank wird noch benutzt und wird nicht ersetzt."));
    return false;
  }
  bool ok = true;
  try {
    TDMRestore dm(settings);
    dm.Firebird30Restore(backup, temp, login.User, login.Password);
  } catch (const db::EDatabaseError& e) {
    LogMessage(path + ": " + e.what());
    // The copy may be partial; the database at path has not been touched yet.
    fs::remove(temp, ec);
    ok = false;
  }
  if (ok && fs::exists(path, ec) && InUseOnServer(path, login, settings)) {
    LogMessage(path + ": " + _("Die Datenbank wird noch benutzt und wird nicht ersetzt."));
    fs::remove(temp, ec);
    ok = false;
  }
  if (ok) {
    // Marks the turning point: after an interruption before this call the next run discards the
    // copy, after it the next run finishes the swap.
    WriteRestoreJournal(path, temp);
    bool hadOld = fs::exists(path, ec);
    SwapStep(1);
    if (hadOld) fs::rename(path, old, ec);
    SwapStep(2);
    // If the first rename failed, the second must not run: it would replace a database that has
    // not been moved aside. exists() cleared ec before, so an error here comes from the renames.
    if (!ec) fs::rename(temp, path, ec);
    if (ec) {
      LogMessage(path + ": " + ec.message());
      std::error_code undo;
      // Needed when the second rename failed; after a failed first one the database is still in
      // its place and the test skips this.
      if (hadOld && !fs::exists(path, undo)) fs::rename(old, path, undo);
      fs::remove(temp, undo);
      ok = false;
    }
    SwapStep(3);
    // Removed last, once the renames are over or undone. If the old database could not be put
    // back, the missing journal makes the next RecoverRestoreSwap move it back.
    fs::remove(RestoreJournalName(path), ec);
  }
  std::cout << std::endl;
  return ok;
}

// An entry that returns false does not stop the others; RunRekova turns the count into its exit
// code.
int RestoreAllDatabases(const TDataBaseFiles& list, const TMigrationSettings& settings) {
  int failures = 0;
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (!RestoreDatabase(list[i], settings)) ++failures;
  return failures;
}

// Keep the codes listed for a tool in step with what its Run function returns. The code for an
// unknown option is added for all tools at the end, as it comes from HandleToolArguments.
std::string ToolUsage(TTool tool) {
  struct TText {
    const char* name;
    std::string what;
    std::vector<std::pair<int, std::string>> codes;
  };
  const std::string ok = _("fertig, oder nichts zu tun");
  const std::string failed = _("ein unerwarteter Fehler hat das Programm beendet");
  TText t;
  switch (tool) {
    case TTool::Prevalo:
      t = {"Prevalo", _("Prüft vor dem Wechsel auf Firebird 3, ob jedes Laufwerk mit Datenbanken Platz für deren Sicherungen hat."),
           {{kExitOk, ok}, {kExitDiskSpace, _("zu wenig freier Speicherplatz auf einem Laufwerk")}, {kExitException, failed}}};
      break;
    case TTool::Bakfold:
      t = {"Bakfold", _("Sichert jede Datenbank der Installation neben sich und schreibt die Liste für die Wiederherstellung."),
           {{kExitOk, ok}, {kExitBackupFailed, _("mindestens eine Sicherung ist fehlgeschlagen")}, {kExitException, failed}}};
      break;
    case TTool::Rekova:
      t = {"Rekova", _("Stellt die gesicherten Datenbanken auf dem neuen Server wieder her."),
           {{kExitOk, ok},
            {kExitRestoreFailed, _("mindestens eine Wiederherstellung ist fehlgeschlagen, oder die Datenbankliste fehlt oder ist leer")},
            {kExitException, failed}}};
      break;
    case TTool::Nutzora:
      t = {"Nutzora", _("Legt die Datenbankbenutzer des Verkaufsprogramms auf dem neuen Server an."),
           {{kExitOk, ok}, {kExitException, _("ein Fehler ist aufgetreten (die Meldung steht auf der Konsole)")}}};
      break;
  }
  std::string text = _("Aufruf: ") + t.name + " [--help]\n\n" + t.what + "\n\n" + _("Rückgabewerte:") + "\n";
  for (const auto& [code, meaning] : t.codes) text += "  " + std::to_string(code) + "  " + meaning + "\n";
  text += "  " + std::to_string(kExitUsage) + "  " + _("unbekannte Option") + "\n";
  return text;
}

// -1 means that the tool should run; any other result is the exit code to end with. Help is given
// just as the sole argument: "--help x" prints the usage to err and returns kExitUsage.
int HandleToolArguments(TTool tool, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  if (argc <= 1) return -1;
  const std::string a = argv[1];
  if (argc == 2 && (a == "--help" || a == "-h")) {
    out << ToolUsage(tool);
    return kExitOk;
  }
  err << _("Unbekannte Option: ") << a << "\n" << ToolUsage(tool);
  return kExitUsage;
}

// Checks only while Firebird 2 is installed and Firebird 3 is not; in any other state there is
// nothing to check and the result is kExitOk.
int RunPrevalo(const TDiskSpaceQuery& query) {
  return RunLogged([&](const TMigrationSettings& settings) {
    LogMessage(_("Starte Firebird 3 Migrationsprüfung"));
    LogInstalledServers(settings);
    if (IsFirebird2Installed(settings) && !IsFirebird3Installed(settings)) {
      TDataBaseFiles list;
      DiscoverLocalDatabases(list, settings);
      if (!CheckDiskSpace(list, query)) return kExitDiskSpace;
    }
    LogMessage(_("Ende der Firebird 3 Migrationsprüfung. ExitCode: ") + std::to_string(kExitOk));
    return kExitOk;
  });
}

int RunBakfold() {
  return RunLogged([](const TMigrationSettings& settings) {
    LogMessage(_("Starte Datenbanksicherung (Firebird 2)"));
    if (IsFirebird2Installed(settings) && !IsFirebird3Installed(settings)) {
      TDataBaseFiles list;
      DiscoverLocalDatabases(list, settings);
      // Has to come before the backup, so that the backup files hold SERIES without its texts;
      // ImportSeriesCfg brings them back later.
      ExportAllSeriesCfg(list, settings);
      int failures = BackupAllDatabases(list, settings);
      // Saved before the failures are looked at, so the restore run knows the whole list even
      // then. An entry without its backup file is counted as a failure there.
      list.SaveToFile(TDataBaseFiles::GetFileName());
      if (failures > 0) {
        LogMessage(std::to_string(failures) + _(" von ") + std::to_string(list.Count()) +
                   _(" Datenbank(en) konnten nicht gesichert werden!"));
        return kExitBackupFailed;
      }
    }
    LogMessage(_("Ende der Datenbanksicherung. ExitCode: ") + std::to_string(kExitOk));
    return kExitOk;
  });
}

int RunRekova() {
  return RunLogged([](const TMigrationSettings& settings) {
    LogMessage(_("Starte Datenbankwiederherstellung (Firebird 3)"));
    LogInstalledServers(settings);
    if (IsFirebird3Installed(settings)) {
      LogMessage(_("Kelmoria Datenbanken zur Wiederherstellung laden"));
      TDataBaseFiles list;
      const std::string listFile = TDataBaseFiles::GetFileName();
      // Works from the list that the backup run saved, not from a new discovery. A missing file
      // leaves the list empty and so leads into the branch below.
      list.LoadFromFile(listFile);
      if (list.Count() == 0) {
        // nothing restored is no success: the backup's list is missing
        LogMessage(_("Die Datenbankliste fehlt oder ist leer, es wurde nichts wiederhergestellt: ") + listFile);
        LogMessage(_("Ende der Datenbankwiederherstellung. ExitCode: ") + std::to_string(kExitRestoreFailed));
        return kExitRestoreFailed;
      }
      LogDatabaseList(list);
      int failures = RestoreAllDatabases(list, settings);
      // Comes after the restore, because the texts must go into the databases that now stand at
      // the normal paths.
      ImportAllSeriesCfg(list, settings);
      if (failures > 0) {
        LogMessage(std::to_string(failures) + _(" von ") + std::to_string(list.Count()) +
                   _(" Datenbank(en) konnten nicht wiederhergestellt werden!"));
        return kExitRestoreFailed;
      }
    }
    LogMessage(_("Ende der Datenbankwiederherstellung. ExitCode: ") + std::to_string(kExitOk));
    return kExitOk;
  });
}

// Reports to output instead of the log and has its own catch block, as it also waits for input
// after an error. A user that exists is left as it is, password included, so a repeated run comes
// down to the grant.
int RunNutzora(std::istream& input, std::ostream& output) {
  output << _("Datenbankbenutzer anlegen") << std::endl;
  try {
    TMigrationSettings settings = TMigrationSettings::Read();
    TReleaseConnection release;
    db::TAttachment& c = CreateFirebirdConnection(TServerGeneration::Firebird3, settings,
                                                  OnServer(settings, "security.db"), settings.Sysdba.User,
                                                  settings.Sysdba.Password);
    c.Connect();
    for (const TLogin* login : {&settings.Sales, &settings.Admin}) {
      std::string found;
      {
        // The block ends this transaction before "create user" runs on the same connection.
        db::TTransaction tr(&c);
        tr.Start();
        db::TStatement s(&tr, "SELECT SEC$USER_NAME FROM SEC$USERS where SEC$USER_NAME = :USERNAME");
        // Compared in the exact spelling of the settings, which fits the quoted name in "create
        // user" below.
        s.Param("USERNAME").SetString(login->User);
        // Stays empty if there is no such user, and that leads to its creation. The column pads
        // names with blanks, which are cut off before the test and the message.
        if (s.Open()) found = s.Field(0).AsString();
        tr.Commit();
      }
      while (!found.empty() && found.back() == ' ') found.pop_back();
      if (!found.empty()) {
        output << _("Benutzer ") << "\"" << found << "\"" << _(" bereits vorhanden") << std::endl;
      } else {
        c.ExecuteImmediate("create user " + QuoteIdentifier(login->User) + " password " +
                           QuoteLiteral(login->Password));
        output << _("Benutzer ") << "\"" << login->User << "\"" << _(" erstellt") << std::endl;
      }
    }
    // Firebird 3 lets an ordinary user create databases only with this right, and a restore
    // creates one; RestoreDatabase logs in as Admin for types other than ftQuorx2 and ftBrimlet.
    // It is granted on each run, also to a user that existed before.
    c.ExecuteImmediate("grant create database to user " + QuoteIdentifier(settings.Admin.User));
    c.Disconnect();
    // The guard calls this again when the block is left, so the release has to bear a second call.
    ReleaseFirebirdConnection();
    output << _("Datenbankbenutzer anlegen fertig") << std::endl;
    return kExitOk;
  } catch (const std::exception& e) {
    output << ExceptionText(e) << std::endl;
    std::string line;
    // Holds the tool until a line is entered, which keeps the message visible in a console window;
    // at the end of the input it returns at once.
    std::getline(input, line);
    // a failure must not look like success to whoever started the tool
    return kExitException;
  }
}

}  // namespace kelmoria::dbtools
