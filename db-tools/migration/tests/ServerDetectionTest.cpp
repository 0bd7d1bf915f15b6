/*
 * Checks how the migration tools detect an installed server, pick a client library, hold their
 * connection, read their logins and split file names. The input comes from small files under
 * TempDir, from registry values and from tables inside the tests, and mostly reaches the code
 * through a TMigrationSettings. The connection behind FirebirdConnection() and the current folder
 * belong to the whole process, so the tests that change them release or restore them at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "FirebirdMigrationUtils.h"
#include "TestEnvironment.h"

using namespace kelmoria::dbtools;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;
namespace fs = std::filesystem;

TEST(ServerDetection, ReadsTheInstalledPackagesFromTheStatusFile) {
  const fs::path status = TempDir() / "status";
  // The first entry names a package whose state ends in config-files, so finding the package name
  // is not enough: its status line has to be read with it.
  WriteFile(status,
            "Package: firebird2.5-super\nStatus: deinstall ok config-files\nVersion: 2.5\n\n"
            "Package: firebird3.0-server\nStatus: install ok installed\nVersion: 3.0.11\n\n"
            "Package: firebird2.5-classic-common\nStatus: install ok installed\n\n");
  TMigrationSettings s;
  s.DpkgStatus = status.string();
  EXPECT_FALSE(IsFirebird2Installed(s)) << "only config files left counts as not installed";
  EXPECT_TRUE(IsFirebird3Installed(s));

  // The same settings object is asked again after the file was rewritten, so the answers must come
  // from the file's present content.
  WriteFile(status, "Package: firebird2.5-superclassic\nStatus: install ok installed\n");
  EXPECT_TRUE(IsFirebird2Installed(s));
  EXPECT_FALSE(IsFirebird3Installed(s));

  // A status file that does not exist means that neither server is installed; it is not an error.
  s.DpkgStatus = (TempDir() / "fehlt").string();
  EXPECT_FALSE(IsFirebird2Installed(s));
  EXPECT_FALSE(IsFirebird3Installed(s));
}

TEST(ServerDetection, ClientLibraryComesFromTheConfiguredPathOrTheSystemOnly) {
  const fs::path own = TempDir() / "lib" / "libfbclient.so.2";
  WriteFile(own, "x");
  // a library in the current folder must never be picked up
  const fs::path cwdLib = TempDir() / "cwd" / "libfbclient.so.2";
  WriteFile(cwdLib, "x");
  const fs::path oldCwd = fs::current_path();
  // From here on the bare name and the ./ form would both find a real file in the current folder.
  // Both must still give the plain system name.
  fs::current_path(cwdLib.parent_path());
  struct Case {
    std::string configured;
    std::string expected;
  } cases[] = {
      {"", "libfbclient.so.2"},
      {own.string(), own.string()},
      {(TempDir() / "lib" / "fehlt.so").string(), "libfbclient.so.2"},
      {"libfbclient.so.2", "libfbclient.so.2"},
      {"./libfbclient.so.2", "libfbclient.so.2"},
  };
  for (const auto& c : cases) {
    TMigrationSettings s;
    s.Firebird3Client = c.configured;
    s.Firebird2Client = c.configured;
    EXPECT_EQ(GetFirebirdClientLibrary(TServerGeneration::Firebird3, s), c.expected) << c.configured;
    EXPECT_EQ(GetFirebirdClientLibrary(TServerGeneration::Firebird2, s), c.expected) << c.configured;
  }
  // Without this the tests that follow would run in this test's folder.
  fs::current_path(oldCwd);
}

TEST(ServerDetection, ConnectionChecksTheLibraryAndIsReleasedOnce) {
  TMigrationSettings s;
  const fs::path bogus = TempDir() / "libkaputt.so";
  // The file exists but holds plain text, so the check has to go further than the path being
  // present.
  WriteFile(bogus, "keine Bibliothek");
  s.Firebird3Client = bogus.string();
  EXPECT_THROW(CreateFirebirdConnection(TServerGeneration::Firebird3, s, "", "", ""), EFirebirdClientError);
  EXPECT_EQ(FirebirdConnection(), nullptr);

  // An empty path selects the system's library. The connection is only prepared: Connected() stays
  // false, so no database /x.fdb has to exist.
  s.Firebird3Client.clear();
  kelmoria::db::TAttachment& first = CreateFirebirdConnection(TServerGeneration::Firebird3, s, "/x.fdb", "U", "P");
  EXPECT_EQ(first.Params().Database, "/x.fdb");
  EXPECT_FALSE(first.Connected());
  CreateFirebirdConnection(TServerGeneration::Firebird3, s, "/y.fdb", "U", "P");
  EXPECT_EQ(FirebirdConnection()->Params().Database, "/y.fdb") << "a new connection replaces the old one";
  ReleaseFirebirdConnection();
  EXPECT_EQ(FirebirdConnection(), nullptr);
  // A second release with nothing held must do nothing.
  ReleaseFirebirdConnection();
}

TEST(ServerDetection, LoginsAreInstallationSettingsWithDefaults) {
  TMigrationSettings d = TMigrationSettings::Read();
  EXPECT_EQ(d.Sysdba.User, "SYSDBA");
  EXPECT_EQ(d.Sysdba.Password, "masterkey");
  EXPECT_EQ(d.Admin.User, "QVO_ADMIN");
  EXPECT_EQ(d.Admin.Password, "quiverbolt");
  EXPECT_EQ(d.Sales.User, "QVO_SALES");
  EXPECT_EQ(d.Sales.Password, "tornelga");
  EXPECT_EQ(d.ServerHost, "localhost");

  kelmoria::registry::TRegistry reg;
  reg.SetRootKey(kelmoria::registry::THive::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvik\\Kelmoria5", true));
  reg.WriteString("DB_SYSDBA_PASSWORD", "s1");
  reg.WriteString("DB_ADMIN_PASSWORD", "a1");
  reg.WriteString("DB_SALES_USER", "VERKAUF");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvik\\Kelmoria5\\Migration", true));
  reg.WriteString("ServerHost", "localhost/3051");
  // Each value falls back on its own: the admin password was set but the admin user was not, so
  // the user keeps its default.
  TMigrationSettings s = TMigrationSettings::Read();
  EXPECT_EQ(s.Sysdba.Password, "s1");
  EXPECT_EQ(s.Admin.User, "QVO_ADMIN");
  EXPECT_EQ(s.Admin.Password, "a1");
  EXPECT_EQ(s.Sales.User, "VERKAUF");
  EXPECT_EQ(s.ServerHost, "localhost/3051");
}

TEST(FileNames, ExtensionAndNameOfBothPathForms) {
  // The last row has a dot in its folder only, so .fbk is appended to ohne instead of replacing
  // everything from .v1 on.
  struct Case {
    const char* path;
    const char* fbk;
    const char* name;
  } cases[] = {{"/daten/mandant.fdb", "/daten/mandant.fbk", "mandant"},
               {"D:\\Daten\\x.y\\mandant.FDB", "D:\\Daten\\x.y\\mandant.fbk", "mandant"},
               {"/daten.v1/ohne", "/daten.v1/ohne.fbk", "ohne"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeFileExt(c.path, ".fbk"), c.fbk);
    EXPECT_EQ(FileNameWithoutExt(c.path), c.name);
  }
}
