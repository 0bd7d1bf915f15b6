// kelmoria-db: creates the tenant-list and tenant databases of an
// installation from the schema built into the program, and registers the
// tenant list in the machine-wide settings.

#include "DemoCatalogue.h"
#include "PackageInstall.h"
#include "Registry.h"
#include "TenantSchema.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kelmoria::registry::THive;
using kelmoria::registry::TRegistry;

constexpr const char* kKeyKelmoria5 = "\\Software\\Tarvik\\Kelmoria5";

void Usage() {
  std::cerr << "Aufruf:\n"
               "  kelmoria-db create-tenant-list LISTE\n"
               "  kelmoria-db create-tenant LISTE MANDANT NAME\n"
               "  kelmoria-db register LISTE    (trägt auch den Programmordner ein)\n"
               "  kelmoria-db set-data-folder ORDNER    (Datenordner der Herstellerdaten, legt fos und ocd an)\n"
               "  kelmoria-db create-planning MANDANT    (Datenbank des Planungsmodus, wird eingetragen)\n"
               "  kelmoria-db create-demo-catalogue QUELLE PAKET    (Katalogpaket des Demo-Herstellers aus seinen Quelldaten)\n"
               "  kelmoria-db install-package PAKET    (installiert ein Datenpaket in den eingetragenen Datenordner)\n"
               "LISTE und MANDANT sind Verbindungen zu Firebird-Datenbanken: ein Dateipfad für die\n"
               "eingebettete Datenbank oder \"Server:Pfad\". Für einen Server werden die Anmeldung des\n"
               "Serveradministrators aus ISC_USER und ISC_PASSWORD gelesen.\n";
}

std::string ReadMachineString(const char* name) {
  TRegistry reg(kelmoria::registry::TRegAccess::ReadOnly);
  reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kKeyKelmoria5) || !reg.ValueExists(name)) return {};
  return reg.ReadString(name);
}

void WriteMachineString(const char* name, const std::string& value) {
  TRegistry reg;
  reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(kKeyKelmoria5, true))
    throw std::runtime_error("Der Registrierungsschlüssel kann nicht geöffnet werden.");
  reg.WriteString(name, value);
}

// The database logins are installation settings (HKLM), the server
// administrator's login the Firebird client's usual environment.
kelmoria::db::TCreateOptions Options() {
  kelmoria::db::TCreateOptions o;
  if (auto v = ReadMachineString("DB_ADMIN_PASSWORD"); !v.empty()) o.adminPassword = v;
  if (auto v = ReadMachineString("DB_SALES_PASSWORD"); !v.empty()) o.salesPassword = v;
  if (const char* u = std::getenv("ISC_USER")) o.serverAdminUser = u;
  if (const char* p = std::getenv("ISC_PASSWORD")) o.serverAdminPassword = p;
  return o;
}

void Register(const std::string& list) {
  // a file that is no tenant list would make every later start fail
  kelmoria::db::CheckTenantList(list, Options());
  WriteMachineString("MANDANT_DB_LOKAL", list);
  // The programs of the installation lie beside this tool.
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) WriteMachineString("PROGRAMMDIR", self.parent_path().string());
}

// The manufacturers' data folder the data manager installs into.
void SetDataFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  for (const char* kind : {"fos", "ocd"}) {
    std::error_code ec;
    fs::create_directories(fs::path(folder) / kind, ec);
    if (!fs::is_directory(fs::path(folder) / kind))
      throw std::runtime_error("Der Ordner " + (fs::path(folder) / kind).string() + " kann nicht angelegt werden.");
  }
  WriteMachineString("Datenpfad", folder);
}

// The planning-only mode ("-planung") works on a tenant database of its
// own, outside the tenant list.
void CreatePlanning(const std::string& database) {
  kelmoria::db::CreateTenantDatabase(database, Options());
  WriteMachineString("MANDANT_DB_LIGHT", database);
}

// The tenant list names databases for programs started anywhere: local
// paths are stored absolute.
std::string Absolute(const std::string& connection) {
  if (connection.empty() || kelmoria::db::IsServerConnection(connection)) return connection;
  return std::filesystem::absolute(connection).lexically_normal().string();
}

// Installs one package into the registered data folder the way the data
// manager's compact installation does.
void InstallPackage(const std::string& package) {
  const std::string folder = ReadMachineString("Datenpfad");
  if (folder.empty()) throw std::runtime_error("Es ist kein Datenordner eingetragen (set-data-folder).");
  kelmoria::datamanager::TInstallList list;
  list.Init(package, folder);
  bool found = false;
  for (std::size_t i = 0; i < list.Rows().size(); ++i) {
    const bool it = list.Rows()[i].Row.Pfad == package;
    list.SetChecked(i, it);
    found = found || it;
  }
  if (!found) throw std::runtime_error("Das Datenpaket " + package + " wurde nicht gefunden.");
  const auto failures = list.InstallChecked();
  if (!failures.empty()) throw std::runtime_error(failures.front());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage();
    return 2;
  }
  try {
    const std::string& cmd = args[0];
    for (size_t i = 1; i < args.size() && i < 3; ++i) args[i] = Absolute(args[i]);
    if (cmd == "create-tenant-list" && args.size() == 2) {
      kelmoria::db::CreateTenantListDatabase(args[1], Options());
      std::cout << "Mandantenliste " << args[1] << " angelegt.\n";
    } else if (cmd == "create-tenant" && args.size() == 4) {
      kelmoria::db::CreateTenantInList(args[1], args[3], args[2], Options());
      std::cout << "Mandant " << args[3] << " (" << args[2] << ") angelegt.\n";
    } else if (cmd == "register" && args.size() == 2) {
      Register(args[1]);
      std::cout << "Mandantenliste " << args[1] << " eingetragen.\n";
    } else if (cmd == "set-data-folder" && args.size() == 2) {
      const std::string folder = std::filesystem::absolute(args[1]).lexically_normal().string();
      SetDataFolder(folder);
      std::cout << "Datenordner " << folder << " eingetragen.\n";
    } else if (cmd == "create-planning" && args.size() == 2) {
      CreatePlanning(args[1]);
      std::cout << "Planungsdatenbank " << args[1] << " angelegt und eingetragen.\n";
    } else if (cmd == "create-demo-catalogue" && args.size() == 3) {
      kelmoria::datamanager::WriteDemoCataloguePackage(args[1], args[2]);
      std::cout << "Katalogpaket " << args[2] << " geschrieben.\n";
    } else if (cmd == "install-package" && args.size() == 2) {
      InstallPackage(args[1]);
      std::cout << "Datenpaket " << args[1] << " installiert.\n";
    } else {
      Usage();
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "Fehler: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
