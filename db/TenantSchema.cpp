#include "TenantSchema.h"

#include "SqlScript.h"

#include "Database.h"

#include <cctype>
#include <optional>

namespace fs = std::filesystem;

namespace kelmoria::db {
namespace {


std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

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
  st.Close();
  tr.Commit();
}

// First column of the first row (0 when there is none or it is null).
std::int64_t QueryInt(TAttachment& att, const std::string& sql, const std::vector<std::string>& params = {}) {
  TTransaction tr(&att, {TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  TStatement st(&tr, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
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
    if (QueryInt(admin, "select count(*) from SEC$USERS where SEC$USER_NAME = ?", {name}) == 0)
      admin.ExecuteImmediate(std::string("CREATE USER ") + name + " PASSWORD " + QuoteLiteral(*password));
  }
}

// Leaves no half-made database behind. On a server the database belongs to
// the server administrator, so only that login may drop it.
void DropHalfMade(TAttachment& con, const std::optional<TConnectParams>& serverAdmin) noexcept {
  try {
    if (serverAdmin) {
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

void CreateFromScripts(const std::string& connection, const std::vector<TSchemaScript>& scripts,
                       const TCreateOptions& options) {
  if (Trim(connection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  const bool server = IsServerConnection(connection);
  std::optional<TConnectParams> serverAdmin;
  if (server) {
    if (options.serverAdminUser.empty())
      throw ESchemaError("Für das Anlegen auf einem Server wird die Anmeldung des Serveradministrators benötigt.");
    serverAdmin = Login(connection, options.serverAdminUser, options.serverAdminPassword);
  } else {
    fs::path file(connection);
    if (fs::exists(file)) throw ESchemaError("Die Datenbank " + connection + " existiert bereits.");
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  }

  TAttachment con;
  try {
    if (server) {
      // Created by the server administrator, who also creates the users;
      // the schema objects then belong to QVO_ADMIN, who creates them.
      TAttachment sys;
      sys.CreateDatabase(*serverAdmin, "ISO8859_1", 8192);
      try {
        EnsureServerUsers(sys, options);
      } catch (const EDatabaseError&) {
        try { sys.DropDatabase(); } catch (const EDatabaseError&) {}
        throw;
      }
      sys.Disconnect();
      try {
        con.Connect(Login(connection, kAdminUser, options.adminPassword));
      } catch (const EDatabaseError&) {
        DropHalfMade(con, serverAdmin);
        throw;
      }
    } else {
      con.CreateDatabase(Login(connection, kAdminUser, {}), "ISO8859_1", 8192);
    }
  } catch (const EDatabaseError& e) {
    throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + e.what());
  }

  for (const auto& script : scripts) {
    for (const auto& stmt : SplitSqlScript(script.sql)) {
      try {
        con.ExecuteImmediate(stmt);
      } catch (const EDatabaseError& e) {
        std::string msg = "Fehler im Datenbankskript " + std::string(script.name) + ": " + e.what();
        DropHalfMade(con, serverAdmin);
        throw ESchemaError(msg);
      }
    }
  }
}

}  // namespace

bool IsServerConnection(const std::string& connection) {
  // Local paths here are absolute or relative file names; anything else with
  // a colon ("host:path", "host/port:path", "inet://...") names a server.
  if (connection.empty() || connection[0] == '/' || connection[0] == '.') return false;
  return connection.find(':') != std::string::npos;
}

void CreateTenantDatabase(const std::string& connection, const TCreateOptions& options) {
  CreateFromScripts(connection, TenantScripts(), options);
}

void CreateTenantListDatabase(const std::string& connection, const TCreateOptions& options) {
  CreateFromScripts(connection, TenantListScripts(), options);
}

void AddTenantToList(const std::string& listConnection, const std::string& name,
                     const std::string& tenantConnection, const TCreateOptions& options) {
  if (Trim(name).empty()) throw ESchemaError("Es wurde kein Mandantenname angegeben.");
  if (Trim(tenantConnection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  if (!IsServerConnection(listConnection) && !fs::exists(listConnection))
    throw ESchemaError("Die Mandantenliste " + listConnection + " existiert nicht.");
  TAttachment con;
  try {
    con.Connect(Login(listConnection, kAdminUser, IsServerConnection(listConnection) ? options.adminPassword : ""));
  } catch (const EDatabaseError& e) {
    throw ESchemaError("Die Mandantenliste " + listConnection + " konnte nicht geöffnet werden: " + e.what());
  }
  try {
    if (QueryInt(con, "select VERSION from T_VERSION") != kTenantListSchemaVersion)
      throw ESchemaError("Die Mandantenliste " + listConnection + " hat eine andere Version.");
    Execute(con, "insert into T_MANDANTEN (MANDANT, PFAD) values (?, ?)", {name, tenantConnection});
  } catch (const EDatabaseError& e) {
    std::string text = e.what();
    if (text.find("T_MANDANTEN_IDX1") != std::string::npos)
      throw ESchemaError("Der Mandant " + name + " ist in der Mandantenliste bereits vorhanden.");
    throw ESchemaError("Der Mandant " + name + " konnte nicht eingetragen werden: " + text);
  }
}

fs::path CreateTestTenantDatabase(const fs::path& folder) {
  fs::path file = folder / "tenant.fdb";
  CreateTenantDatabase(file.string());
  return file;
}

}  // namespace kelmoria::db
