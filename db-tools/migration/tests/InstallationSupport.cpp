#include "InstallationSupport.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "Database.h"
#include "FirebirdMigrationUtils.h"
#include "Registry.h"
#include "Services.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace fs = std::filesystem;
namespace kdb = kelmoria::db;
using kelmoria::testing::TFirebirdTestServer;

namespace kelmoria::dbtools::testsupport {

void SetMachineValue(const std::string& key, const std::string& name, const std::string& value) {
  registry::TRegistry reg;
  reg.SetRootKey(registry::THive::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(key, true)) throw std::runtime_error("registry key " + key);
  reg.WriteString(name, value);
}

void SetInstalledServers(bool firebird2, bool firebird3) {
  const fs::path status = kelmoria::testing::TestRoot() / "dpkg-status";
  std::ofstream out(status, std::ios::trunc);
  out << "Package: firebird2.5-super\nStatus: " << (firebird2 ? "install ok installed" : "deinstall ok config-files")
      << "\n\nPackage: firebird3.0-server\nStatus: "
      << (firebird3 ? "install ok installed" : "deinstall ok config-files") << "\n\n";
  SetMachineValue(kKeyMigration, "DpkgStatus", status.string());
}

void UseTestServer() {
  auto& s = TFirebirdTestServer::Get();
  SetMachineValue(kKeyMigration, "ServerHost", s.Host());
  SetMachineValue(kKeyKelmoria5, "DB_SYSDBA_PASSWORD", s.AdminPassword());
}

void EnsureServerUser(const std::string& user, const std::string& password) {
  auto& s = TFirebirdTestServer::Get();
  // one service connection lists the users and then adds or changes one
  kdb::TServices svc;
  svc.Attach({s.Host(), s.AdminUser(), s.AdminPassword()});
  kdb::TUserInfo info;
  info.UserName = user;
  const auto users = svc.ListUsers();
  if (std::any_of(users.begin(), users.end(), [&](const kdb::TUserInfo& u) { return u.UserName == user; }))
    svc.ModifyUser(info, password);
  else
    svc.AddUser(info, password);
}

TInstallation::TInstallation(const fs::path& dir) : Dir(dir) {
  auto& s = TFirebirdTestServer::Get();
  fs::create_directories(dir / "daten" / "OCD");
  List = dir / "mandanten.fdb";
  Tenant1 = dir / "mandant1.fdb";
  Tenant2 = dir / "mandant2.fdb";
  Catalogue = dir / "daten" / "OCD" / "katalog.fdb";
  EnsureServerUser("QVO_ADMIN", "quiverbolt");
  EnsureServerUser("QVO_SALES", "tornelga");
  // made with the embedded engine, so the administrative user owns them as
  // in a real installation; the server serves them afterwards
  kdb::CreateTenantListDatabase(List.string());
  kdb::CreateTenantDatabase(Tenant1.string());
  kdb::CreateTenantDatabase(Tenant2.string());
  kdb::AddTenantToList(List.string(), "Firma Eins", s.Connection(Tenant1));
  kdb::AddTenantToList(List.string(), "Firma Zwei", s.Connection(Tenant2));
  Series = {{1, std::string("Serie 1\r\nFarbe=Wei\xdf;Ma\xdf=3") + '\0' + "Ende"}, {12, "[CFG]\nName=B\xfcro"}};
  {
    kdb::TAttachment a;
    a.CreateDatabase({Catalogue.string(), "SYSDBA", "", "", "NONE"}, "ISO8859_1");
    a.ExecuteImmediate("create table SERIES (SERIES_COUNTER integer not null primary key, NAME varchar(40), "
                       "CFG blob sub_type text character set ISO8859_1)");
    a.ExecuteImmediate("create table ARTIKEL (NR varchar(20) not null primary key, PREIS numeric(15,4))");
    kdb::TTransaction tr(&a);
    tr.Start();
    kdb::TStatement st(&tr, "insert into SERIES values (:N, :NAME, :CFG)");
    for (const auto& [n, text] : Series) {
      st.Param("N").SetInt32(n);
      st.Param("NAME").SetString("Serie " + std::to_string(n));
      st.Param("CFG").SetBytes(kdb::TBytes(text.begin(), text.end()));
      st.Execute();
    }
    st.Param("N").SetInt32(30);
    st.Param("NAME").SetString("ohne Text");
    st.Param("CFG").SetNull();
    st.Execute();
    kdb::TStatement art(&tr, "insert into ARTIKEL values (:NR, :P)");
    for (int i = 0; i < 50; ++i) {
      art.Param("NR").SetString("A" + std::to_string(i));
      art.Param("P").SetString(std::to_string(i) + ".25");
      art.Execute();
    }
    tr.Commit();
  }
}

void TInstallation::AddTenant(const std::string& name, const std::string& pfad) {
  auto& s = TFirebirdTestServer::Get();
  kdb::TAttachment a;
  a.Connect({s.Connection(List), s.AdminUser(), s.AdminPassword(), "", "ISO8859_1"});
  kdb::TTransaction tr(&a);
  tr.Start();
  kdb::TStatement st(&tr, "insert into T_MANDANTEN (MANDANT, PFAD) values (:M, :P)");
  st.Param("M").SetString(name);
  st.Param("P").SetString(pfad);
  st.Execute();
  tr.Commit();
}

std::string Scalar(const fs::path& database, const std::string& sql) {
  auto& s = TFirebirdTestServer::Get();
  kdb::TAttachment a;
  a.Connect({s.Connection(database), s.AdminUser(), s.AdminPassword(), "", "NONE"});
  kdb::TTransaction tr(&a);
  tr.Start();
  kdb::TStatement st(&tr, sql);
  std::string r = st.Open() ? st.Field(0).AsString() : std::string();
  tr.Commit();
  return r;
}

TTableDigests Digest(const fs::path& database) {
  auto& s = TFirebirdTestServer::Get();
  kdb::TAttachment a;
  a.Connect({s.Connection(database), s.AdminUser(), s.AdminPassword(), "", "NONE"});
  kdb::TTransaction tr(&a);
  tr.Start();
  std::vector<std::string> tables;
  {
    kdb::TStatement st(&tr,
                       "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                       "and RDB$VIEW_BLR is null order by 1");
    st.Execute();
    while (st.Fetch()) tables.push_back(st.Field(0).AsString());
  }
  TTableDigests result;
  for (const auto& t : tables) {
    kdb::TStatement st(&tr, "select * from \"" + t + "\"");
    st.Execute();
    std::vector<std::string> rows;
    while (st.Fetch()) {
      std::string row;
      for (std::size_t i = 0; i < st.FieldCount(); ++i) {
        const auto& f = st.Field(i);
        if (f.IsNull()) {
          row += "\x01";
        } else {
          auto b = f.AsBytes();
          row += f.Type() == kdb::TFieldType::TextBlob || f.Type() == kdb::TFieldType::BinaryBlob ||
                         f.Type() == kdb::TFieldType::String
                     ? std::string(b.begin(), b.end())
                     : f.AsString();
        }
        row += '\x02';
      }
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const auto& r : rows) all += r + '\x03';
    result[t] = {static_cast<long>(rows.size()), std::to_string(std::hash<std::string>{}(all)) + "/" +
                                                     std::to_string(all.size())};
  }
  tr.Commit();
  return result;
}

}  // namespace kelmoria::dbtools::testsupport
