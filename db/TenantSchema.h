#pragma once
// Creation of tenant and tenant-list databases from the schema scripts in
// db/tenant and db/tenant-list, which are compiled into this library.
// A connection string is what the Firebird client takes: a plain path opens
// the file with the embedded engine, "host:path" goes to a server.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmoria::db {

inline constexpr int kTenantSchemaVersion = 35;
inline constexpr int kTenantListSchemaVersion = 1;
inline constexpr const char* kAdminUser = "QVO_ADMIN";
inline constexpr const char* kSalesUser = "QVO_SALES";

// Failures carry a German message for the user.
class ESchemaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSchemaScript {
  const char* name;  // file name, e.g. "030_adressen.sql"
  const char* sql;   // UTF-8 text with isql's SET TERM
};

// The scripts in the order they run.
const std::vector<TSchemaScript>& TenantScripts();
const std::vector<TSchemaScript>& TenantListScripts();


// Logins used for creating. The embedded engine takes the user name as
// given and ignores passwords; a server needs them. The two database users
// are created on a server through its security database with the
// server-administrator login (serverAdminUser/Password), when missing.
struct TCreateOptions {
  std::string adminPassword = "quiverbolt";
  std::string salesPassword = "tornelga";
  std::string serverAdminUser;
  std::string serverAdminPassword;
};

// True for "host:path" (and "host/port:path"), false for a local path.
bool IsServerConnection(const std::string& connection);

// Creates the database and applies every script. Refuses an existing file.
// A local database is built under a temporary name in the same folder,
// checked (version row, every table) and renamed only when complete; on
// failure nothing stays behind, and what a killed run left is cleared at
// the next one.
void CreateTenantDatabase(const std::string& connection, const TCreateOptions& options = {});
void CreateTenantListDatabase(const std::string& connection, const TCreateOptions& options = {});

// Opens the connection and checks that it is a tenant list of the version
// this program takes (T_VERSION); raises ESchemaError with the reason.
void CheckTenantList(const std::string& listConnection, const TCreateOptions& options = {});
// The checks of AddTenantToList, without writing: the list, the lengths of
// name and path against its columns and that the name is not taken yet.
void CheckTenantEntry(const std::string& listConnection, const std::string& name,
                      const std::string& tenantConnection, const TCreateOptions& options = {});

// Limits of local paths on Linux: the whole path and each name in it.
inline constexpr std::size_t kMaxPathBytes = 4095;
inline constexpr std::size_t kMaxFileNameBytes = 255;
// Raises ESchemaError naming the limit a local path exceeds.
void CheckLocalPathLength(const std::string& path);

// Enters a tenant into a tenant list (names are unique in the list).
void AddTenantToList(const std::string& listConnection, const std::string& name,
                     const std::string& tenantConnection, const TCreateOptions& options = {});

// Checks the entry, builds the tenant database and enters it into the list;
// the tenant appears under its name together with its row in the list.
void CreateTenantInList(const std::string& listConnection, const std::string& name,
                        const std::string& tenantConnection, const TCreateOptions& options = {});

// A fresh tenant database "tenant.fdb" in folder (created when missing).
std::filesystem::path CreateTestTenantDatabase(const std::filesystem::path& folder);

}  // namespace kelmoria::db
