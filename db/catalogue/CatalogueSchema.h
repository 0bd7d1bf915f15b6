#pragma once
// Creation of a manufacturer's catalogue database from the scripts in
// db/catalogue. The database is UTF8; its schema version is the
// DBVERSION_QVO of the table VERSION, written by whoever fills the data.

#include <string>
#include <vector>

namespace kelmoria::db {

// Version the scripts describe; older databases lack some columns.
inline constexpr int kCatalogueSchemaVersion = 29;

struct TCatalogueScript {
  const char* name;
  const char* sql;
};

const std::vector<TCatalogueScript>& CatalogueScripts();

// Creates a new database at the connection (a plain path opens the
// embedded engine) as user owner and applies every script. An existing
// file is refused with a German message; database errors pass as they are.
void CreateCatalogueDatabase(const std::string& connection, const std::string& owner = "SYSDBA",
                             const std::string& password = {});

}  // namespace kelmoria::db
