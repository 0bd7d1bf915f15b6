#include "TenantSchema.h"

#include <firebird/Interface.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace fs = std::filesystem;

namespace kelmoria::db {
namespace {

using ThrowStatus = Firebird::ThrowStatusWrapper;

Firebird::IMaster* Master() { return Firebird::fb_get_master_interface(); }

std::string ErrorText(const Firebird::FbException& e) {
  char buf[2048];
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
  return buf;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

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

// One attachment with the status object its calls need; detaches (or drops
// the database) when it goes out of scope.
class TConnection {
 public:
  TConnection() : status_(Master()->getStatus()) {}
  ~TConnection() {
    if (att_) {
      try { att_->detach(&status_); } catch (const Firebird::FbException&) { att_->release(); }
    }
    status_.dispose();
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  void Open(const std::string& connection, const std::string& user, const std::string& password, bool create) {
    auto* prov = Master()->getDispatcher();
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
      dpb = Master()->getUtilInterface()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
      dpb->insertString(&status_, isc_dpb_user_name, user.c_str());
      if (!password.empty()) dpb->insertString(&status_, isc_dpb_password, password.c_str());
      // The scripts are UTF-8; the server converts their literals into the
      // database character set.
      dpb->insertString(&status_, isc_dpb_lc_ctype, "UTF8");
      if (create) {
        dpb->insertInt(&status_, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status_, isc_dpb_set_db_charset, "ISO8859_1");
        dpb->insertInt(&status_, isc_dpb_page_size, 8192);
        att_ = prov->createDatabase(&status_, connection.c_str(), dpb->getBufferLength(&status_),
                                    dpb->getBuffer(&status_));
      } else {
        att_ = prov->attachDatabase(&status_, connection.c_str(), dpb->getBufferLength(&status_),
                                    dpb->getBuffer(&status_));
      }
      dpb->dispose();
      prov->release();
    } catch (...) {
      if (dpb) dpb->dispose();
      prov->release();
      throw;
    }
  }

  void Drop() {
    if (!att_) return;
    try {
      att_->dropDatabase(&status_);
      att_ = nullptr;
    } catch (const Firebird::FbException&) {
    }
  }

  // Runs one statement in a transaction of its own; string parameters are
  // bound as UTF-8 texts.
  void Execute(const std::string& sql, const std::vector<std::string>& params = {}) {
    Firebird::ITransaction* tra = att_->startTransaction(&status_, 0, nullptr);
    try {
      if (params.empty()) {
        att_->execute(&status_, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
      } else {
        auto* builder = Master()->getMetadataBuilder(&status_, static_cast<unsigned>(params.size()));
        for (unsigned i = 0; i < params.size(); ++i) {
          builder->setType(&status_, i, SQL_VARYING);
          builder->setLength(&status_, i, static_cast<unsigned>(params[i].size() * 1 + 1));
          builder->setCharSet(&status_, i, 4);  // UTF8
        }
        auto* meta = builder->getMetadata(&status_);
        builder->release();
        std::vector<unsigned char> buf(meta->getMessageLength(&status_), 0);
        for (unsigned i = 0; i < params.size(); ++i) {
          unsigned off = meta->getOffset(&status_, i);
          auto len = static_cast<uint16_t>(params[i].size());
          std::memcpy(&buf[off], &len, sizeof len);
          std::memcpy(&buf[off + sizeof len], params[i].data(), params[i].size());
          int16_t notNull = 0;
          std::memcpy(&buf[meta->getNullOffset(&status_, i)], &notNull, sizeof notNull);
        }
        try {
          att_->execute(&status_, tra, 0, sql.c_str(), 3, meta, buf.data(), nullptr, nullptr);
        } catch (...) {
          meta->release();
          throw;
        }
        meta->release();
      }
      tra->commit(&status_);
    } catch (...) {
      try { tra->rollback(&status_); } catch (const Firebird::FbException&) { tra->release(); }
      throw;
    }
  }

  // First column of the first row as an integer (0 when there is none).
  int64_t QueryInt(const std::string& sql) {
    Firebird::ITransaction* tra = att_->startTransaction(&status_, 0, nullptr);
    int64_t result = 0;
    try {
      auto* builder = Master()->getMetadataBuilder(&status_, 1);
      builder->setType(&status_, 0, SQL_INT64 + 1);
      builder->setLength(&status_, 0, sizeof(int64_t));
      builder->setScale(&status_, 0, 0);
      auto* meta = builder->getMetadata(&status_);
      builder->release();
      std::vector<unsigned char> buf(meta->getMessageLength(&status_), 0);
      Firebird::IResultSet* rs = nullptr;
      try {
        std::string wrapped = "select cast((" + sql + ") as bigint) from rdb$database";
        rs = att_->openCursor(&status_, tra, 0, wrapped.c_str(), 3, nullptr, nullptr, meta, nullptr, 0);
        if (rs->fetchNext(&status_, buf.data()) == Firebird::IStatus::RESULT_OK) {
          int16_t null = 0;
          std::memcpy(&null, &buf[meta->getNullOffset(&status_, 0)], sizeof null);
          if (!null) std::memcpy(&result, &buf[meta->getOffset(&status_, 0)], sizeof result);
        }
        rs->close(&status_);
        rs = nullptr;
      } catch (...) {
        if (rs) rs->release();
        meta->release();
        throw;
      }
      meta->release();
      tra->commit(&status_);
    } catch (...) {
      try { tra->rollback(&status_); } catch (const Firebird::FbException&) { tra->release(); }
      throw;
    }
    return result;
  }

 private:
  ThrowStatus status_;
  Firebird::IAttachment* att_ = nullptr;
};

// A server keeps its users in its security database: create the two
// database users there when they are missing. Existing users keep their
// passwords.
void EnsureServerUsers(const std::string& connection, const TCreateOptions& options, TConnection& admin) {
  const std::pair<const char*, const std::string*> users[] = {
      {kAdminUser, &options.adminPassword}, {kSalesUser, &options.salesPassword}};
  for (const auto& [name, password] : users) {
    if (admin.QueryInt(std::string("select count(*) from SEC$USERS where SEC$USER_NAME = '") + name + "'") == 0)
      admin.Execute(std::string("CREATE USER ") + name + " PASSWORD " + QuoteLiteral(*password));
  }
  (void)connection;
}

void CreateFromScripts(const std::string& connection, const std::vector<TSchemaScript>& scripts,
                       const TCreateOptions& options) {
  if (Trim(connection).empty()) throw ESchemaError("Es wurde kein Datenbankpfad angegeben.");
  const bool server = IsServerConnection(connection);
  if (!server) {
    fs::path file(connection);
    if (fs::exists(file)) throw ESchemaError("Die Datenbank " + connection + " existiert bereits.");
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  }

  TConnection con;
  try {
    if (server) {
      if (options.serverAdminUser.empty())
        throw ESchemaError("Für das Anlegen auf einem Server wird die Anmeldung des Serveradministrators benötigt.");
      // Created by the server administrator, who also creates the users;
      // the schema objects then belong to QVO_ADMIN, who creates them.
      {
        TConnection sys;
        sys.Open(connection, options.serverAdminUser, options.serverAdminPassword, true);
        EnsureServerUsers(connection, options, sys);
      }
      con.Open(connection, kAdminUser, options.adminPassword, false);
    } else {
      con.Open(connection, kAdminUser, {}, true);
    }
  } catch (const Firebird::FbException& e) {
    throw ESchemaError("Die Datenbank " + connection + " konnte nicht angelegt werden: " + ErrorText(e));
  }

  for (const auto& script : scripts) {
    for (const auto& stmt : SplitStatements(script.sql)) {
      try {
        con.Execute(stmt);
      } catch (const Firebird::FbException& e) {
        std::string msg = "Fehler im Datenbankskript " + std::string(script.name) + ": " + ErrorText(e);
        con.Drop();  // leave no half-made database behind
        throw ESchemaError(msg);
      }
    }
  }
}

}  // namespace

std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string cur;
  auto flush = [&]() {
    std::string stmt = Trim(cur);
    cur.clear();
    if (stmt.empty()) return;
    std::string up = Upper(stmt);
    if (up.rfind("SET TERM", 0) == 0) {
      term = Trim(stmt.substr(8));
      return;
    }
    if (up == "COMMIT" || up == "COMMIT WORK") return;
    if (up.rfind("SET ", 0) == 0 && up.rfind("SET GENERATOR", 0) != 0) return;
    out.push_back(stmt);
  };
  size_t i = 0;
  while (i < script.size()) {
    char c = script[i];
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      size_t e = script.find("*/", i + 2);
      i = (e == std::string::npos) ? script.size() : e + 2;
      cur += ' ';
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < script.size()) {
        if (script[j] == c) {
          if (j + 1 < script.size() && script[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      cur.append(script, i, std::min(j, script.size() - 1) - i + 1);
      i = j + 1;
      continue;
    }
    if (script.compare(i, term.size(), term) == 0) {
      flush();
      i += term.size();
      continue;
    }
    cur += c;
    ++i;
  }
  flush();
  return out;
}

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
  TConnection con;
  try {
    con.Open(listConnection, kAdminUser, IsServerConnection(listConnection) ? options.adminPassword : "", false);
  } catch (const Firebird::FbException& e) {
    throw ESchemaError("Die Mandantenliste " + listConnection + " konnte nicht geöffnet werden: " + ErrorText(e));
  }
  try {
    if (con.QueryInt("select VERSION from T_VERSION") != kTenantListSchemaVersion)
      throw ESchemaError("Die Mandantenliste " + listConnection + " hat eine andere Version.");
    con.Execute("insert into T_MANDANTEN (MANDANT, PFAD) values (?, ?)", {name, tenantConnection});
  } catch (const Firebird::FbException& e) {
    std::string text = ErrorText(e);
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
