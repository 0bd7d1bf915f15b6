/*
 * Creates the database, runs the statements of every script in list order and drops the half-built
 * database again when one of them fails.
 */
#include "CatalogueSchema.h"

#include <filesystem>
#include <stdexcept>

#include "Database.h"
#include "SqlScript.h"
#include "Translation.h"

namespace kelmoria::db {

void CreateCatalogueDatabase(const std::string& connection, const std::string& owner, const std::string& password) {
  namespace fs = std::filesystem;
  // Only a connection without a colon is looked up as a local file.
  if (connection.find(':') == std::string::npos && fs::exists(connection))
    throw std::runtime_error(_("Die Datenbank existiert bereits: ") + connection);
  TConnectParams p;
  p.Database = connection;
  p.User = owner;
  p.Password = password;
  p.Charset = "UTF8";
  TAttachment att;
  att.CreateDatabase(p, "UTF8", 8192);
  try {
    for (const auto& script : CatalogueScripts())
      for (const auto& statement : SplitSqlScript(script.sql)) att.ExecuteImmediate(statement);
  } catch (...) {
    // A failing drop is swallowed here, so that the caller gets the first error.
    try {
      att.DropDatabase();
    } catch (const EDatabaseError&) {
    }
    throw;
  }
  att.Disconnect();
}

}  // namespace kelmoria::db
