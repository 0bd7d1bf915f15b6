#pragma once
// What the database maintenance tools share: the registry reader, the
// detection of an installed Firebird 2 or 3 server (the Debian packages),
// the choice of the client library, the installation settings with the
// logins, and the one shared connection of a tool.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database.h"
#include "Registry.h"

namespace kelmoria::dbtools {

// The tools come in two builds in spirit: Prevalo and Bakfold work on the
// old server generation, Rekova and Nutzora on the new one.
enum class TServerGeneration { Firebird2, Firebird3 };

// A database login of the installation. The password is never logged.
struct TLogin {
  std::string User;
  std::string Password;
};

// Installation settings of the tools, machine-wide under HKLM
// "\Software\Tarvik\Kelmoria5" (the logins, shared with the sales program)
// and "\Software\Tarvik\Kelmoria5\Migration" (the rest).
struct TMigrationSettings {
  TLogin Sysdba;  // "DB_SYSDBA_PASSWORD", user SYSDBA, default password "masterkey"
  TLogin Admin;   // "DB_ADMIN_USER"/"DB_ADMIN_PASSWORD", default QVO_ADMIN/"quiverbolt"
  TLogin Sales;   // "DB_SALES_USER"/"DB_SALES_PASSWORD", default QVO_SALES/"tornelga"
  // Host the services and the "localhost:" connections go to ("ServerHost");
  // "host/port" reaches a server on another port.
  std::string ServerHost = "localhost";
  // Configured client libraries ("Firebird2Client", "Firebird3Client"),
  // used when they name an existing file.
  std::string Firebird2Client;
  std::string Firebird3Client;
  // Package status file that tells which server is installed ("DpkgStatus").
  std::string DpkgStatus = "/var/lib/dpkg/status";
  // Uninstall id of the sibling product-data tool ("QuorxInstallerId").
  std::string QuorxInstallerId = "{5E1D7A42-3C9B-4F60-9A2E-7B41C8D0F513}";

  static TMigrationSettings Read();
};

inline constexpr const char* kKeyMigration = "\\Software\\Tarvik\\Kelmoria5\\Migration";

// Empties value; false when the key cannot be opened (read access only),
// else reads the string (empty when missing) and returns true.
bool ReadRegistryString(registry::THive root, const std::string& key, const std::string& name, std::string& value);

// True when one of the generation's server packages is installed according
// to the package status file.
bool IsFirebird2Installed(const TMigrationSettings& settings);
bool IsFirebird3Installed(const TMigrationSettings& settings);
bool IsPackageInstalled(const std::string& statusFile, const std::vector<std::string>& packages);

// The client library to use: the configured file when it exists, else the
// library name that the system's library path resolves. Never a file of the
// current folder.
std::string GetFirebirdClientLibrary(TServerGeneration generation, const TMigrationSettings& settings);

// The tool's one connection: releases an earlier one, checks that the
// client library can be loaded, and returns a new unconnected attachment.
class EFirebirdClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
db::TAttachment& CreateFirebirdConnection(TServerGeneration generation, const TMigrationSettings& settings,
                                          const std::string& database, const std::string& user,
                                          const std::string& password, const std::string& charset = "ISO8859_1");
void ReleaseFirebirdConnection() noexcept;
// The current connection or null.
db::TAttachment* FirebirdConnection();

// Path with its extension replaced (".fdb" -> ".fbk"); a path without one
// gets the extension appended. Works for "/" and "\" paths.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// File name without folder and extension ("\" and "/" both separate).
std::string FileNameWithoutExt(const std::string& path);

// Switches translation on with the catalogue beside the program.
void InitToolTranslation();

// ASCII lower case, for names compared without regard to case.
std::string LowerAscii(std::string s);

// "Class: message" as the tools log an exception that ends them.
std::string ExceptionText(const std::exception& e);

}  // namespace kelmoria::dbtools
