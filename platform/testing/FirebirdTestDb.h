#pragma once
// Embedded Firebird databases for tests: created in the test's private
// folder, filled from SQL scripts (with SET TERM), dropped with the folder.
// The application's own access layer lives in platform/db; this helper only
// needs the client library, so tests of every layer can use it.

#include <filesystem>
#include <string>
#include <vector>

namespace kelmoria::testing {

class TFirebirdTestDb {
 public:
  // Creates a new database file (ISO8859_1 by default) at path.
  explicit TFirebirdTestDb(std::filesystem::path path, const std::string& charset = "ISO8859_1");
  ~TFirebirdTestDb();
  TFirebirdTestDb(const TFirebirdTestDb&) = delete;
  TFirebirdTestDb& operator=(const TFirebirdTestDb&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Runs one statement in its own transaction (DDL or DML).
  void Execute(const std::string& sql);
  void RunScript(const std::string& script);
  void RunScriptFile(const std::filesystem::path& file);
  // First column of the first row as text ("" when no row or null).
  std::string QueryScalar(const std::string& sql);
  // Detaches; the file stays for the code under test to open.
  void Detach();

 private:
  std::filesystem::path path_;
  void* attachment_ = nullptr;  // Firebird::IAttachment*
};

}  // namespace kelmoria::testing
