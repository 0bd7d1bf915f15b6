/*
 * Creates tenant databases and tenant lists from SQL scripts, checks existing lists and enters
 * tenants in them. CreateFromScripts sends a connection either to CreateOnServer, where the
 * administrator creates the database and a second login fills it, or to CreateLocal, which builds
 * a temporary file and names it at the end. Both use RunScripts and then VerifyComplete, and both
 * try to remove what they began when a step fails. OpenTenantList and CheckListVersion stand
 * before the work on a list's rows. CreateTenantInList ties both halves together by wrapping the
 * list's insert around the publishing of the file.
 */
#include "TenantSchema.h"

#include "SqlScript.h"

#include "Database.h"

#include <cctype>
#include <functional>
#include <cstring>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kelmoria::db {
namespace {


// Text made only of blanks gives an empty string, which the callers use to refuse blank names and
// paths.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Doubles each quote, so O'Neil becomes 'O''Neil' and the literal does not end early. It is needed
// for CREATE USER, where the password is part of the statement's text and not a parameter.
std::string QuoteLiteral(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The scripts are UTF-8 and run over a UTF8 connection: the server
// converts their literals into the database character set.
TConnectParams Login(const std::string& connection, const std::string& user, const std::string& password) {
  TConnectParams p;
  p.Database = connection;
  p.User = user;
  p.Password = password;
  p.Charset = "UTF8";
  return p;
}

// Runs one statement with text parameters in a transaction of its own.
void Execute(TAttachment& att, const std::string& sql, const std::vector<std::string>& params) {
  TTransaction tr(&att);
  tr.Start();
  TStatement st(&tr, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
  st.Execute();
  // The statement is closed before its transaction ends. Commit is reached only when Execute did
  // not throw.
  st.Close();
  tr.Commit();
}

// First column of the first row (0 when there is none or it is null).
std::int64_t QueryInt(TAttachment& att, const std::string& sql, const std::vector<std::string>& params = {}) {
  TTransaction tr(&att, {TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  TStatement st(&tr, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
  // A caller can't tell a missing row from a stored 0. CheckEntryLengths builds on that and takes
  // 0 as no known limit.
  std::int64_t result = st.Open() ? st.Field(0).AsInt64() : 0;
  st.Close();
  tr.Commit();
  return result;
}

// A server keeps its users in its security database: create the two
// database users there when they are missing. Existing users keep their
// passwords.
void EnsureServerUsers(TAttachment& admin, const TCreateOptions& options) {
  const std::pair<const char*, const std::string*> users[] = {
      {kAdminUser, &options.adminPassword}, {kSalesUser, &options.salesPassword}};
  for (const auto& [name, password] : users) {
    // The lookup compares exactly, so the name constants must be spelled as the server stores
    // them. Only the password is quoted; the name goes into the statement as it stands.
    if (QueryInt(admin, "select count(*) from SEC$USERS where SEC$USER_NAME = ?", {name}) == 0)
      admin.ExecuteImmediate(std::string("CREATE USER ") + name + " PASSWORD " + QuoteLiteral(*password));
  }
}

// Leaves no half-made database behind. On a server the database belongs to
// the server administrator, so only that login may drop it.
void DropHalfMade(TAttachment& con, const std::optional<TConnectParams>& serverAdmin) noexcept {
  // A failed drop is swallowed, so the caller can go on to report the error that made the drop
  // necessary.
  try {
    if (serverAdmin) {
      // The administrator drops the database over a second attachment, and the server refuses that
      // while this one is still connected.
      con.Disconnect();
      TAttachment sys;
      sys.Connect(*serverAdmin);
      sys.DropDatabase();
    } else if (con.Connected()) {
      con.DropDatabase();
    }
  } catch (const EDatabaseError&) {
  }
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have in UTF-8 text.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Tables the scripts create, to check a new database against.
std::size_t CreatedTables(const std::vector<TSchemaScript>& scripts) {
  // Only statements that begin with CREATE TABLE count, whatever their case. A script that made a
  // table with RECREATE TABLE would not be counted, and VerifyComplete would then refuse a
  // database that has every table.
  std::size_t n = 0;
  for (const auto& script : scripts)
    for (const auto& stmt : SplitSqlScript(script.sql))
      if (Upper(Trim(stmt)).rfind("CREATE TABLE ", 0) == 0) ++n;
  return n;
}

// A database is complete when its version row and every table are there.
void VerifyComplete(TAttachment& con, const std::vector<TSchemaScript>& scripts, bool tenantList) {
  // Counts the user's own tables: system relations are left out by their flag, and views by having
  // a view definition.
  const std::int64_t tables =
      QueryInt(con, "select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null");
  const std::int64_t rows = QueryInt(con, "select count(*) from T_VERSION");
  const std::int64_t version =
      QueryInt(con, tenantList ? "select VERSION from T_VERSION" : "select DBVERSION from T_VERSION");
  const int expected = tenantList ? kTenantListSchemaVersion : kTenantSchemaVersion;
  // All three must match. With 12 CREATE TABLE statements in the scripts, 11 tables are refused,
  // and so are a second row in T_VERSION or a version other than the constant for this kind of
  // database.
  if (tables != static_cast<std::int64_t>(CreatedTables(scripts)) || rows != 1 || version != expected)
    throw ESchemaError("Die neue Datenbank ist unvollständig.");
}

// "<folder>/.kelmoria-db-<pid>.tmp": the database while it is built. Its
// name does not grow with the target's, so any valid target name works.
constexpr const char* kTempPrefix = ".kelmoria-db-";
constexpr const char* kTempSuffix = ".tmp";

// For /daten/m1.fdb and process 4711 this gives /daten/.kelmoria-db-4711.tmp. Staying in the
// target's folder keeps both names on one file system, which link() in CreateLocal requires.
fs::path TempNameBeside(const fs::path& target) {
  return target.parent_path() / (std::string(kTempPrefix) + std::to_string(::getpid()) + kTempSuffix);
}

// Databases half built by a run that was killed: their process is gone.
void RemoveStaleTemporaries(const fs::path& folder) {
  // The error_code forms don't throw: a folder that is missing or can't be read ends the loop, and
  // the creation that follows reports the trouble.
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string prefix = kTempPrefix, suffix = kTempSuffix;
    // Prefix and suffix have 13 and 4 characters, so a name needs at least 18 to hold a digit
    // between them. This also keeps an empty string away from stol.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // From .kelmoria-db-4711.tmp this takes 4 characters from position 13, which is 4711.
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits reach 999999999 at most, which fits a 32-bit pid_t, so neither stol nor the cast
    // can overflow.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 only asks whether the process exists. ESRCH means it is gone; another error, such
    // as a process of another user, leaves the file alone. A file with this process's own number
    // is a leftover too, as CreateLocal calls this before it creates its own.
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

void RunScripts(TAttachment& con, const std::vector<TSchemaScript>& scripts, const std::string& connection) {
  // Statements run one by one in script order and stop at the first error. What ran before is not
  // undone here; the callers discard the whole database.
  for (const auto& script : scripts) {
    for (const auto& stmt : SplitSqlScript(script.sql)) {
      try {
        con.ExecuteImmediate(stmt);
      } catch (const EDatabaseError& e) {
        throw ESchemaError("Fehler im Datenbankskript " + std::string(script.name) + " für " + connection + ": " +
                           e.what());
      }
    }
  }
}

// On a server: created by the server administrator, who also creates the
// users; the schema objects then belong to QVO_ADMIN, who creates them.
void CreateOnServer(const std::string& connection, const std::vector<TSchemaScript>& scripts,
                    const TCreateOptions& options, bool tenantList) {
  // Refused before any connection is made, so nothing has to be cleaned up.
  if (options.serverAdminUser.empty())
    throw ESchemaError("Für das Anlegen auf einem Server wird die Anmeldung des Serveradministrators benötigt.");
  const TConnectParams serverAdmin = Login(connection, options.serverAdminUser, options.serverAdminPassword);
  TAttachment con;
  try {
    TAttachment sys;
    sys.CreateDatabase(serverAdmin, "ISO8859_1", 8192);
    try {
      // The users have to exist before con logs in below as kAdminUser, so they are created over
      // the administrator's attachment.
      EnsureServerUsers(sys, options);
    } catch (const EDatabaseError&) {
      try { sys.DropDatabase(); } catch (const EDatabaseError&) {}
      // The inner handler has ended by now, so this rethrows the error from creating the users and
      // not one from the drop.
      throw;
    }
    sys.Disconnect();
    try {
      con.Connect(Login(connection, kAdminUser, options.adminPassword));
    } catch (const EDatabaseError&) {
      DropHalfMade(con, serverAdmin);
      throw;
    }
  } catch (const EDatabaseError& e) {
    throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + e.what());
  }
  try {
    RunScripts(con, scripts, connection);
    VerifyComplete(con, scripts, tenantList);
  } catch (...) {
    // Catches every exception, so a failed script and a failed check both lead to the drop before
    // the error goes on.
    DropHalfMade(con, serverAdmin);
    throw;
  }
}

// A local database is built under a temporary name beside the target and
// renamed only when it is complete, so a kill or a full disk never leaves
// a half-made database under the final name, and a retry starts afresh.
// publish puts the complete database under its name; around runs it, so a
// caller can tie other work to it.
using TAroundPublish = std::function<void(const std::function<void()>& publish)>;

void CreateLocal(const std::string& connection, const std::vector<TSchemaScript>& scripts, bool tenantList,
                 const TAroundPublish& around = {}) {
  CheckLocalPathLength(connection);
  const fs::path target(connection);
  std::error_code ec;
  // Asked before exists(), which is also true for a folder and would give the less fitting
  // message.
  if (fs::is_directory(target, ec)) throw ESchemaError("Unter " + connection + " liegt ein Ordner.");
  if (fs::exists(target, ec)) throw ESchemaError("Die Datenbank " + connection + " existiert bereits.");
  // An error here is not looked at: without the folder, CreateDatabase fails below and its message
  // reaches the user.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // A bare name such as m1.fdb has no parent path; "." then makes the search for leftovers look in
  // the current folder, where the temporary file is also put.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  RemoveStaleTemporaries(folder);
  const fs::path temp = TempNameBeside(target);
  auto removeTemp = [&] {
    std::error_code rm;
    fs::remove(temp, rm);
  };
  removeTemp();
  try {
    TAttachment con;
    try {
      con.CreateDatabase(Login(temp.string(), kAdminUser, {}), "ISO8859_1", 8192);
    } catch (const EDatabaseError& e) {
      throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + e.what());
    }
    RunScripts(con, scripts, connection);
    VerifyComplete(con, scripts, tenantList);
    // Only a finished file may get its final name, so the attachment is closed before publish
    // runs.
    con.Disconnect();
    auto publish = [&] {
      // link never replaces: a database made meanwhile under the name stays
      if (::link(temp.c_str(), target.c_str()) != 0) {
        // errno is saved first, because building the message could change it.
        const int err = errno;
        if (err == EEXIST) throw ESchemaError("Die Datenbank " + connection + " existiert bereits.");
        throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + std::strerror(err));
      }
    };
    // around has to call publish itself. If it returned without doing so, the temporary file would
    // be removed below and no database would remain.
    if (around)
      around(publish);
    else
      publish();
  } catch (const EDatabaseError& e) {
    removeTemp();
    throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + e.what());
  } catch (...) {
    removeTemp();
    throw;
  }
  // After link() the file has two names. This removes only the temporary one; the data stays under
  // the target.
  removeTemp();
}

void CreateFromScripts(const std::string& connection, const std::vector<TSchemaScript>& scripts,
                       const TCreateOptions& options, bool tenantList) {
  // Trim serves only this test; the connection is passed on as it was given, with any blanks at
  // its ends.
  if (Trim(connection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  if (IsServerConnection(connection))
    CreateOnServer(connection, scripts, options, tenantList);
  else
    CreateLocal(connection, scripts, tenantList);
}

void OpenTenantList(TAttachment& con, const std::string& listConnection, const TCreateOptions& options) {
  const bool server = IsServerConnection(listConnection);
  // For a local list the path is checked first, so a folder or a missing file gets a message of
  // its own instead of an error from Connect.
  if (!server) {
    CheckLocalPathLength(listConnection);
    std::error_code ec;
    if (fs::is_directory(listConnection, ec))
      throw ESchemaError("Unter " + listConnection + " liegt ein Ordner, keine Mandantenliste.");
    if (!fs::exists(listConnection, ec)) throw ESchemaError("Die Mandantenliste " + listConnection + " existiert nicht.");
  }
  try {
    // The password is passed only for a server; a local file is opened with the user name and an
    // empty password.
    con.Connect(Login(listConnection, kAdminUser, server ? options.adminPassword : ""));
  } catch (const EDatabaseError& e) {
    if (e.GdsCode() == 335544323 /* isc_bad_db_format */ || e.GdsCode() == 335544344 /* isc_io_error */)
      throw ESchemaError("Die Datei " + listConnection + " ist keine Mandantenliste (keine Firebird-Datenbank).");
    throw ESchemaError("Die Mandantenliste " + listConnection + " konnte nicht geöffnet werden: " + e.what());
  }
}

void CheckListVersion(TAttachment& con, const std::string& listConnection) {
  // Both tables are looked for before VERSION is read, otherwise a foreign database would end in a
  // plain SQL error. T_VERSION alone proves nothing, since tenant databases have a table of that
  // name too.
  if (QueryInt(con, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('T_VERSION', 'T_MANDANTEN')") != 2)
    throw ESchemaError("Die Datenbank " + listConnection +
                       " ist keine Mandantenliste: ihr fehlen die Tabellen T_VERSION und T_MANDANTEN einer Mandantenliste.");
  // The version must be equal, so a newer list is refused like an older one. An empty T_VERSION
  // reads as 0.
  const std::int64_t version = QueryInt(con, "select VERSION from T_VERSION");
  if (version != kTenantListSchemaVersion)
    throw ESchemaError("Die Mandantenliste " + listConnection + " hat die Version " + std::to_string(version) +
                       ", erwartet wird die Version " + std::to_string(kTenantListSchemaVersion) + ".");
}

// Length of a column of the tenant list in characters.
std::int64_t ColumnLength(TAttachment& con, const char* column) {
  // Gives 0 when the column is not found or has no character length.
  return QueryInt(con,
                  "select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
                  "r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'T_MANDANTEN' and r.RDB$FIELD_NAME = ?",
                  {column});
}

std::size_t CharacterCount(const std::string& s) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. The word für has 4
  // bytes, of which the second one of ü is left out, so 3 are counted.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void CheckEntryLengths(TAttachment& con, const std::string& name, const std::string& tenantConnection) {
  // The limits come from the list itself, so they follow its columns. They are in characters,
  // hence CharacterCount and not size().
  const std::int64_t nameMax = ColumnLength(con, "MANDANT"), pathMax = ColumnLength(con, "PFAD");
  if (nameMax > 0 && static_cast<std::int64_t>(CharacterCount(name)) > nameMax)
    throw ESchemaError("Der Mandantenname ist zu lang: die Mandantenliste nimmt höchstens " + std::to_string(nameMax) +
                       " Zeichen auf, der Name hat " + std::to_string(CharacterCount(name)) + ".");
  if (pathMax > 0 && static_cast<std::int64_t>(CharacterCount(tenantConnection)) > pathMax)
    throw ESchemaError("Der Datenbankpfad des Mandanten ist zu lang: die Mandantenliste nimmt höchstens " +
                       std::to_string(pathMax) + " Zeichen auf, der Pfad hat " +
                       std::to_string(CharacterCount(tenantConnection)) + ".");
}

}  // namespace

// srv:/daten/m.fdb names a server, while m.fdb, ./a:b.fdb and an empty string are local. The first
// character is looked at before the colon, so a local path starting with a slash or a dot may
// contain one.
bool IsServerConnection(const std::string& connection) {
  // Local paths here are absolute or relative file names; anything else with
  // a colon ("host:path", "host/port:path", "inet://...") names a server.
  if (connection.empty() || connection[0] == '/' || connection[0] == '.') return false;
  return connection.find(':') != std::string::npos;
}

void CheckLocalPathLength(const std::string& path) {
  if (path.size() > kMaxPathBytes)
    throw ESchemaError("Der Pfad ist zu lang: erlaubt sind höchstens " + std::to_string(kMaxPathBytes) +
                       " Byte, der Pfad hat " + std::to_string(path.size()) + ".");
  // Each folder and the file name is measured alone, in bytes, so an umlaut in UTF-8 counts twice.
  // A path within the total limit can still fail here.
  for (const auto& part : fs::path(path)) {
    const std::string name = part.string();
    if (name.size() > kMaxFileNameBytes)
      throw ESchemaError("Der Name \"" + name.substr(0, 40) + "...\" ist zu lang: ein Ordner- oder Dateiname hat höchstens " +
                         std::to_string(kMaxFileNameBytes) + " Byte, dieser hat " + std::to_string(name.size()) + ".");
  }
}

void CreateTenantDatabase(const std::string& connection, const TCreateOptions& options) {
  CreateFromScripts(connection, TenantScripts(), options, false);
}

void CreateTenantListDatabase(const std::string& connection, const TCreateOptions& options) {
  CreateFromScripts(connection, TenantListScripts(), options, true);
}

void CheckTenantList(const std::string& listConnection, const TCreateOptions& options) {
  TAttachment con;
  OpenTenantList(con, listConnection, options);
  CheckListVersion(con, listConnection);
}

void CheckTenantEntry(const std::string& listConnection, const std::string& name, const std::string& tenantConnection,
                      const TCreateOptions& options) {
  if (Trim(name).empty()) throw ESchemaError("Es wurde kein Mandantenname angegeben.");
  if (Trim(tenantConnection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  // The length in bytes is checked only for a local path; CheckEntryLengths below applies the
  // column's limit to both kinds.
  if (!IsServerConnection(tenantConnection)) CheckLocalPathLength(tenantConnection);
  TAttachment con;
  OpenTenantList(con, listConnection, options);
  CheckListVersion(con, listConnection);
  CheckEntryLengths(con, name, tenantConnection);
  // Finds a duplicate before a database is built for it. Another program can still add the name
  // afterwards, so the insert has to cope with that itself.
  if (QueryInt(con, "select count(*) from T_MANDANTEN where MANDANT = ?", {name}) > 0)
    throw ESchemaError("Der Mandant " + name + " ist in der Mandantenliste bereits vorhanden.");
}

void AddTenantToList(const std::string& listConnection, const std::string& name,
                     const std::string& tenantConnection, const TCreateOptions& options) {
  // Whether the tenant's database exists is not checked here; the path is entered as given.
  if (Trim(name).empty()) throw ESchemaError("Es wurde kein Mandantenname angegeben.");
  if (Trim(tenantConnection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  TAttachment con;
  OpenTenantList(con, listConnection, options);
  try {
    CheckListVersion(con, listConnection);
    CheckEntryLengths(con, name, tenantConnection);
    Execute(con, "insert into T_MANDANTEN (MANDANT, PFAD) values (?, ?)", {name, tenantConnection});
  } catch (const EDatabaseError& e) {
    std::string text = e.what();
    // A duplicate is recognised by the index name in the server's message, so renaming that index
    // in the list's script would turn this into the general message below.
    if (text.find("T_MANDANTEN_IDX1") != std::string::npos)
      throw ESchemaError("Der Mandant " + name + " ist in der Mandantenliste bereits vorhanden.");
    throw ESchemaError("Der Mandant " + name + " konnte nicht eingetragen werden: " + text);
  }
}

void CreateTenantInList(const std::string& listConnection, const std::string& name,
                        const std::string& tenantConnection, const TCreateOptions& options) {
  // Comes before anything is created, so a taken name or a path too long for the list costs no
  // half-finished database.
  CheckTenantEntry(listConnection, name, tenantConnection, options);
  if (IsServerConnection(tenantConnection)) {
    CreateOnServer(tenantConnection, TenantScripts(), options, false);
    // On a server there is no publishing step to wrap, so the row is added once the database is
    // complete.
    AddTenantToList(listConnection, name, tenantConnection, options);
    return;
  }
  // The list's row is committed only once the tenant is under its name; a
  // failed commit takes the tenant away again.
  CreateLocal(tenantConnection, TenantScripts(), false, [&](const std::function<void()>& publish) {
    TAttachment con;
    // Opened only when the tenant is fully built, so the list's transaction stays short.
    OpenTenantList(con, listConnection, options);
    TTransaction tr(&con);
    tr.Start();
    try {
      TStatement st(&tr, "insert into T_MANDANTEN (MANDANT, PFAD) values (?, ?)");
      st.Param(0).SetString(name);
      st.Param(1).SetString(tenantConnection);
      st.Execute();
      st.Close();
    } catch (const EDatabaseError& e) {
      tr.Rollback();
      // Leaves CreateLocal through its handlers, which remove the temporary file. publish has not
      // run yet, so the target name was never taken.
      throw ESchemaError("Der Mandant " + name + " konnte nicht eingetragen werden: " + e.what());
    }
    // Stands between insert and commit: a refused row stops before the file appears, and a name
    // that is already taken makes publish throw before the row is committed.
    publish();
    try {
      tr.Commit();
    } catch (const EDatabaseError& e) {
      std::error_code ec;
      // Deleting by the final name takes away only the file made here, because publish succeeds
      // only when that name was free.
      fs::remove(tenantConnection, ec);
      throw ESchemaError("Der Mandant " + name + " konnte nicht eingetragen werden: " + e.what());
    }
  });
}

// The file name is fixed, so a second call with the same folder throws because tenant.fdb already
// exists.
fs::path CreateTestTenantDatabase(const fs::path& folder) {
  fs::path file = folder / "tenant.fdb";
  CreateTenantDatabase(file.string());
  return file;
}

}  // namespace kelmoria::db
