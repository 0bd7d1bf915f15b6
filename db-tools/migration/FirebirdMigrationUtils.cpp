#include "FirebirdMigrationUtils.h"

#include <dlfcn.h>

#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "Translation.h"
#include "UnitConfig.h"

namespace fs = std::filesystem;

namespace kelmoria::dbtools {
namespace {

std::unique_ptr<db::TAttachment>& Connection() {
  static std::unique_ptr<db::TAttachment> c;
  return c;
}
void*& ClientLibrary() {
  static void* handle = nullptr;
  return handle;
}

std::string ReadOr(const std::string& key, const std::string& name, const std::string& fallback) {
  std::string v;
  ReadRegistryString(registry::THive::HKEY_LOCAL_MACHINE, key, name, v);
  return v.empty() ? fallback : v;
}

}  // namespace

TMigrationSettings TMigrationSettings::Read() {
  TMigrationSettings s;
  s.Sysdba = {"SYSDBA", ReadOr(kKeyKelmoria5, "DB_SYSDBA_PASSWORD", "masterkey")};
  s.Admin = {ReadOr(kKeyKelmoria5, "DB_ADMIN_USER", "QVO_ADMIN"), ReadOr(kKeyKelmoria5, "DB_ADMIN_PASSWORD", "quiverbolt")};
  s.Sales = {ReadOr(kKeyKelmoria5, "DB_SALES_USER", "QVO_SALES"), ReadOr(kKeyKelmoria5, "DB_SALES_PASSWORD", "tornelga")};
  s.ServerHost = ReadOr(kKeyMigration, "ServerHost", s.ServerHost);
  s.Firebird2Client = ReadOr(kKeyMigration, "Firebird2Client", "");
  s.Firebird3Client = ReadOr(kKeyMigration, "Firebird3Client", "");
  s.DpkgStatus = ReadOr(kKeyMigration, "DpkgStatus", s.DpkgStatus);
  s.QuorxInstallerId = ReadOr(kKeyMigration, "QuorxInstallerId", s.QuorxInstallerId);
  return s;
}

bool ReadRegistryString(registry::THive root, const std::string& key, const std::string& name, std::string& value) {
  value.clear();
  registry::TRegistry reg(registry::TRegAccess::ReadOnly);
  reg.SetRootKey(root);
  if (!reg.OpenKeyReadOnly(key)) return false;
  try {
    value = reg.ReadString(name);
  } catch (const registry::ERegistryException&) {
    value.clear();
  }
  return true;
}

bool IsPackageInstalled(const std::string& statusFile, const std::vector<std::string>& packages) {
  std::ifstream in(statusFile);
  std::string line, package;
  while (std::getline(in, line)) {
    if (line.rfind("Package: ", 0) == 0) {
      package = line.substr(9);
      while (!package.empty() && (package.back() == ' ' || package.back() == '\r')) package.pop_back();
    } else if (line.empty()) {
      package.clear();
    } else if (line.rfind("Status: ", 0) == 0 && line.find("install ok installed") != std::string::npos) {
      for (const auto& p : packages)
        if (p == package) return true;
    }
  }
  return false;
}

bool IsFirebird2Installed(const TMigrationSettings& settings) {
  return IsPackageInstalled(settings.DpkgStatus,
                            {"firebird2.5-super", "firebird2.5-superclassic", "firebird2.5-classic",
                             "firebird2.1-super", "firebird2.1-classic", "firebird2.0-super", "firebird2.0-classic"});
}

bool IsFirebird3Installed(const TMigrationSettings& settings) {
  return IsPackageInstalled(settings.DpkgStatus, {"firebird3.0-server"});
}

std::string GetFirebirdClientLibrary(TServerGeneration generation, const TMigrationSettings& settings) {
  const std::string& configured =
      generation == TServerGeneration::Firebird2 ? settings.Firebird2Client : settings.Firebird3Client;
  // only an absolute path counts: a relative one would name a file of
  // whatever folder the tool was started in
  std::error_code ec;
  if (!configured.empty() && fs::path(configured).is_absolute() && fs::is_regular_file(configured, ec))
    return configured;
  return "libfbclient.so.2";
}

db::TAttachment& CreateFirebirdConnection(TServerGeneration generation, const TMigrationSettings& settings,
                                          const std::string& database, const std::string& user,
                                          const std::string& password, const std::string& charset) {
  ReleaseFirebirdConnection();
  const std::string lib = GetFirebirdClientLibrary(generation, settings);
  // A bare name is resolved by the system's library path only (the dynamic
  // loader never looks into the current folder for it).
  void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle || !::dlsym(handle, "fb_get_master_interface")) {
    const char* error = handle ? nullptr : ::dlerror();
    std::string why = handle ? "keine Firebird Client Bibliothek" : (error ? error : "");
    if (handle) ::dlclose(handle);
    throw EFirebirdClientError(_("Die Firebird Client Bibliothek ") + "\"" + lib + "\"" + _(" kann nicht geladen werden: ") +
                               why);
  }
  ClientLibrary() = handle;
  auto c = std::make_unique<db::TAttachment>();
  db::TConnectParams p;
  p.Database = database;
  p.User = user;
  p.Password = password;
  p.Charset = charset;
  c->SetParams(p);
  Connection() = std::move(c);
  return *Connection();
}

void ReleaseFirebirdConnection() noexcept {
  if (auto& c = Connection()) {
    c->Disconnect();
    c.reset();
  }
  if (void*& h = ClientLibrary()) {
    ::dlclose(h);
    h = nullptr;
  }
}

db::TAttachment* FirebirdConnection() { return Connection().get(); }

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::size_t sep = path.find_last_of("/\\:");
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string FileNameWithoutExt(const std::string& path) {
  std::size_t sep = path.find_last_of("/\\");
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void InitToolTranslation() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  InitTranslation((exe.parent_path() / "locale").string());
}

std::string ExceptionText(const std::exception& e) {
  int status = 0;
  const char* mangled = typeid(e).name();
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string cls = status == 0 && name ? name : mangled;
  std::free(name);
  std::size_t colon = cls.rfind("::");
  if (colon != std::string::npos) cls = cls.substr(colon + 2);
  return cls + ": " + e.what();
}

}  // namespace kelmoria::dbtools
