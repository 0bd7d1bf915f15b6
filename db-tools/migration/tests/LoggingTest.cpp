#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "FirebirdMigrationUtilsLogging.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

using namespace kelmoria::dbtools;
using kelmoria::testing::ReadFile;
namespace fs = std::filesystem;

TEST(MigrationLog, WritesConsoleAndFileLinesWithLineBreaksKept) {
  CloseLog();
  ::testing::internal::CaptureStdout();
  LogMessage("Erste Meldung");
  LogMessage("Verbindung fehlgeschlagen. \r\nMandant DB: srv:/x.fdb");
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "Erste Meldung\nVerbindung fehlgeschlagen. \r\nMandant DB: srv:/x.fdb\n");
  const fs::path file = LogFileName();
  EXPECT_EQ(file.parent_path().string() + "/", kelmoria::TqvoConfig::GetTempDir());
  CloseLog();
  const std::string text = ReadFile(file);
  std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[TID \d+ *\]\[info {4}\] Erste Meldung \[\]\n)");
  EXPECT_TRUE(std::regex_search(text, line)) << text;
  EXPECT_NE(text.find("Verbindung fehlgeschlagen. \r\nMandant DB: srv:/x.fdb []"), std::string::npos);

  // a second writer appends
  ::testing::internal::CaptureStdout();
  LogMessage("Dritte Meldung");
  ::testing::internal::GetCapturedStdout();
  CloseLog();
  const std::string more = ReadFile(file);
  EXPECT_EQ(more.substr(0, text.size()), text);
  EXPECT_NE(more.find("Dritte Meldung"), std::string::npos);
}

TEST(MigrationLog, RotatesFiveFilesOfAtMost1000KiB) {
  CloseLog();
  const std::string chunk(1000, 'x');
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 7000; ++i) LogMessage("Zeile " + std::to_string(i) + " " + chunk);
  ::testing::internal::GetCapturedStdout();
  const fs::path file = LogFileName();
  CloseLog();
  const fs::path dir = file.parent_path();
  const std::string stem = file.stem().string();
  std::vector<fs::path> files = {file};
  for (int i = 1; i <= 5; ++i) files.push_back(dir / (stem + "." + std::to_string(i) + ".log"));
  for (const auto& f : files) {
    ASSERT_TRUE(fs::exists(f)) << f;
    EXPECT_LE(fs::file_size(f), kLogFileSize) << f;
  }
  EXPECT_FALSE(fs::exists(dir / (stem + ".6.log")));
  // the newest line is in the current file, the oldest are gone
  EXPECT_NE(ReadFile(file).find("Zeile 6999 "), std::string::npos);
  EXPECT_EQ(ReadFile(files[5]).find("Zeile 0 "), std::string::npos);
}
