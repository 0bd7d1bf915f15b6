#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FirebirdMigrationUtilsLogging.h"
#include "FirebirdMigrationUtilsqvo.h"
#include "MigrationTools.h"
#include "TestEnvironment.h"

using namespace kelmoria::dbtools;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;
namespace fs = std::filesystem;

TEST(DataBaseFile, SplitsServerAndFileOfWindowsAndLinuxForms) {
  struct Case {
    const char* text;
    const char* server;
    const char* file;
  } cases[] = {
      {"dbserver:D:\\Daten\\x.fdb", "dbserver", "D:\\Daten\\x.fdb"},  // server and drive path
      {"D:\\Daten\\x.fdb", "localhost", "D:\\Daten\\x.fdb"},          // local drive path
      {"srv:C:\\db\\a.fdb", "srv", "C:\\db\\a.fdb"},
      {"C:/db/a.fdb", "localhost", "C:/db/a.fdb"},                    // drive letter with "/"
      {"server:/daten/file.fdb", "server", "/daten/file.fdb"},        // Linux remote
      {"/daten/file.fdb", "localhost", "/daten/file.fdb"},            // Linux local
      {"localhost/3051:/daten/x.fdb", "localhost/3051", "/daten/x.fdb"},  // host with port
      {"srv/3050:D:\\x.fdb", "srv/3050", "D:\\x.fdb"},
      {"relativ.fdb", "localhost", "relativ.fdb"},
  };
  for (const auto& c : cases) {
    std::string server, file;
    TDataBaseFile::SplitServerAndFile(c.text, server, file);
    EXPECT_EQ(server, c.server) << c.text;
    EXPECT_EQ(file, c.file) << c.text;
  }
}

TEST(DataBaseFile, IsLocalForLocalhostAndThisComputerOnly) {
  const std::string me = ComputerName();
  ASSERT_FALSE(me.empty());
  struct Case {
    std::string text;
    bool local;
  } cases[] = {
      {"/daten/x.fdb", true},
      {"D:\\x.fdb", true},
      {"LOCALHOST:/daten/x.fdb", true},
      {"localhost/3051:/daten/x.fdb", true},
      {me + ":/daten/x.fdb", true},
      {"srv:C:\\db\\a.fdb", me == "srv"},
      {"anderer-rechner-xyz:/daten/x.fdb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TDataBaseFile(c.text, TDataBaseFileType::ftMandant).IsLocalFile(), c.local) << c.text;
}

TEST(DataBaseFile, TypeNamesAndLogins) {
  struct Case {
    TDataBaseFileType type;
    const char* name;
    bool sysdba;
  } cases[] = {{TDataBaseFileType::ftPlanungSales, "Planung/Sales", false},
               {TDataBaseFileType::ftMandant, "Mandant", false},
               {TDataBaseFileType::ftQuorx2, "Quorx2", true},
               {TDataBaseFileType::ftBrimlet, "Brimlet", true}};
  for (const auto& c : cases) {
    TDataBaseFile f("/x.fdb", c.type);
    EXPECT_EQ(f.DataBaseFileTypeString(), c.name);
    EXPECT_EQ(f.UseSYSDBAForBackupRestore(), c.sysdba);
  }
}

TEST(DataBaseFiles, SizesDrivesAndRemovalOfMissingAndRemoteFiles) {
  const fs::path dir = TempDir() / "daten";
  WriteFile(dir / "a.fdb", std::string(1000, 'x'));
  WriteFile(dir / "b.FDB", std::string(24, 'x'));
  WriteFile(dir / "c.txt", "kein fdb");
  WriteFile(dir / "sub" / "d.fdb", "im Unterordner");
  TDataBaseFiles list;
  list.AddAllFDBsFromPath((dir / "fehlt").string(), TDataBaseFileType::ftQuorx2);
  EXPECT_EQ(list.Count(), 0u);
  list.AddAllFDBsFromPath(dir.string(), TDataBaseFileType::ftQuorx2);
  ASSERT_EQ(list.Count(), 2u);
  list.Add((dir / "nicht-da.fdb").string(), TDataBaseFileType::ftMandant);
  list.Add("anderer-rechner-xyz:" + (dir / "a.fdb").string(), TDataBaseFileType::ftMandant);
  list.Add("C:\\db\\a.fdb", TDataBaseFileType::ftMandant);
  list.Add("d:\\db\\b.fdb", TDataBaseFileType::ftMandant);
  list.Add("D:\\db\\c.fdb", TDataBaseFileType::ftMandant);
  EXPECT_EQ(list[2].FileSize(), 0);

  const std::string mount = MountPointOf(dir.string());
  EXPECT_EQ(list.DistinctHardDriveLetters(), (std::vector<std::string>{mount, "C", "d"}));
  // the remote entry names a local file of the same path: counted on its drive too
  EXPECT_EQ(list.GetFileSizeAllDBs(mount), 1000 + 24 + 1000);
  EXPECT_EQ(list.GetFileSizeAllDBs("C"), 0);

  list.RemoveRemoteAndNonExistingFiles();
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.GetFileSizeAllDBs(mount), 1024);
}

TEST(DataBaseFiles, ListFileRoundTripAndDamagedFiles) {
  const std::string file = (TempDir() / "FBDatabaseFiles.json").string();
  WriteFile(TempDir() / "t.fdb", std::string(7, 'x'));
  TDataBaseFiles list;
  list.Add("srv:C:\\db\\ä.fdb", TDataBaseFileType::ftQuorx2);
  list.Add((TempDir() / "t.fdb").string(), TDataBaseFileType::ftMandant);
  list.SaveToFile(file);
  const std::string json = kelmoria::testing::ReadFile(file);
  EXPECT_EQ(json.rfind("[{\"servername\":\"srv\",\"filename\":\"C:\\\\db\\\\ä.fdb\",\"filesize\":0,\"databasefiletype\":2},", 0), 0u)
      << json;

  TDataBaseFiles back;
  back.LoadFromFile(file);
  ASSERT_EQ(back.Count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].ServerName(), list[i].ServerName());
    EXPECT_EQ(back[i].DatabasePathAndName(), list[i].DatabasePathAndName());
    EXPECT_EQ(back[i].FileSize(), list[i].FileSize());
    EXPECT_EQ(back[i].DataBaseFileType(), list[i].DataBaseFileType());
  }

  // a missing file leaves the list as it is
  back.LoadFromFile((TempDir() / "fehlt.json").string());
  EXPECT_EQ(back.Count(), 2u);

  const char* damaged[] = {
      "[{\"servername\":\"localhost\",\"filename\":\"/x.fdb\"",                        // cut off
      "[{\"servername\":\"localhost\",\"filename\":\"/x.fdb\",\"filesize\":0}]",         // member missing
      "{\"servername\":\"localhost\"}",                                                  // not a list
      "[{\"servername\":1,\"filename\":\"/x.fdb\",\"filesize\":0,\"databasefiletype\":0}]",  // wrong type
      "[{\"servername\":\"l\",\"filename\":\"/x.fdb\",\"filesize\":0,\"databasefiletype\":9}]",
  };
  for (const char* text : damaged) {
    WriteFile(file, text);
    try {
      back.LoadFromFile(file);
      FAIL() << text;
    } catch (const EDatabaseListError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    EXPECT_EQ(back.Count(), 2u) << "a damaged file must not change the list";
  }
}

TEST(FormatByteSize, AtMostTwoDecimalsAndTheRightUnit) {
  struct Case {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0 Bytes"},          {1024, "1024 Bytes"},        {1025, "1 KB"},
               {1536, "1.5 KB"},        {50000000, "47.68 MB"},      {1024LL * 1024 * 1024, "1024 MB"},
               {30050000000LL, "27.99 GB"}, {40LL * 1024 * 1024 * 1024, "40 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.n), c.text) << c.n;
}

TEST(CheckDiskSpace, NeedsThreeTimesTheDatabasesPlusFiftyMillionBytes) {
  const fs::path db = TempDir() / "gross.fdb";
  WriteFile(db, "");
  fs::resize_file(db, 10'000'000'000LL);  // sparse: takes no room
  TDataBaseFiles list;
  list.Add(db.string(), TDataBaseFileType::ftMandant);
  const std::string drive = MountPointOf(db.string());
  struct Case {
    std::uint64_t free;
    bool ok;
  } cases[] = {{40'000'000'000ULL, true}, {30'050'000'000ULL, true}, {30'049'999'999ULL, false}, {30'000'000'000ULL, false}};
  for (const auto& c : cases) {
    std::string asked;
    bool ok = CheckDiskSpace(list, [&](const std::string& d, std::uint64_t& free, std::uint64_t& total) {
      asked = d;
      free = c.free;
      total = 100'000'000'000ULL;
      return true;
    });
    EXPECT_EQ(ok, c.ok) << c.free;
    EXPECT_EQ(asked, drive);
  }
  CloseLog();
}

TEST(CheckDiskSpace, StopsAtTheFirstDriveThatIsTooSmall) {
  TDataBaseFiles list;
  list.Add("C:\\a.fdb", TDataBaseFileType::ftMandant);
  list.Add("D:\\b.fdb", TDataBaseFileType::ftMandant);
  std::vector<std::string> asked;
  EXPECT_FALSE(CheckDiskSpace(list, [&](const std::string& d, std::uint64_t& free, std::uint64_t& total) {
    asked.push_back(d);
    free = 0;
    total = 0;
    return false;
  }));
  EXPECT_EQ(asked, std::vector<std::string>{"C"});
  CloseLog();
}
