#pragma once
// Helpers shared by the main data module's tests: a UI that records what
// the module shows, and fresh tenant and tenant-list databases.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"
#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria::testsupport {

struct TRecordingUI : TDMMainUI {
  std::vector<std::string> Statuses, Errors, Warnings, Infos, Confirmations, Questions;
  bool AnswerYes = false;
  std::optional<std::string> Choice;
  int ChooseCalls = 0;
  std::string ChooseLocal, ChooseServer;
  int Terminates = 0;
  int WaitDepth = 0;

  void SetStatus(const std::string& t) override { Statuses.push_back(t); }
  void ProcessMessages() override {}
  void ShowError(const std::string& t) override { Errors.push_back(t); }
  void ShowWarning(const std::string& t) override { Warnings.push_back(t); }
  void ShowInformation(const std::string& t) override { Infos.push_back(t); }
  void ShowConfirmation(const std::string& t) override { Confirmations.push_back(t); }
  bool AskYesNo(const std::string& t) override {
    Questions.push_back(t);
    return AnswerYes;
  }
  std::optional<std::string> ChooseTenantList(const std::string& l, const std::string& s) override {
    ++ChooseCalls;
    ChooseLocal = l;
    ChooseServer = s;
    return Choice;
  }
  void RequestTerminate() override { ++Terminates; }
  void BeginWaitCursor() override { ++WaitDepth; }
  void EndWaitCursor() override { --WaitDepth; }
};

// The message table and gettext in one language for a scope: "de" is the
// untranslated source, "en" the built English catalogue beside the test
// program. German is back afterwards.
class TLanguageScope {
 public:
  explicit TLanguageScope(const std::string& language) {
    if (const char* v = std::getenv("LANGUAGE")) saved_ = v;
    if (language == "de") {
      SwitchTranslationOff();
    } else {
      ::setenv("LANGUAGE", language.c_str(), 1);
      InitTranslation((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "locale").string());
    }
    BuildMessageTable();
  }
  ~TLanguageScope() {
    SwitchTranslationOff();
    BuildMessageTable();
    if (saved_)
      ::setenv("LANGUAGE", saved_->c_str(), 1);
    else
      ::unsetenv("LANGUAGE");
  }
  TLanguageScope(const TLanguageScope&) = delete;
  TLanguageScope& operator=(const TLanguageScope&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Settings object and message table for the module.
inline void InitConfig() {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  qvoConfig->ForceSalesLight = false;
  qvoConfig->AktUser = "";
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
}

// A fresh tenant database: a copy of one made from the scripts once per
// test program (making one takes seconds, copying the closed file does not).
inline std::string NewTenant(const std::string& name = "mandant") {
  static const std::filesystem::path templ = [] {
    auto dir = kelmoria::testing::StartTempDir() / ("kelmoria-tenant-template-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto file = db::CreateTestTenantDatabase(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(
          kelmoria::testing::StartTempDir() / ("kelmoria-tenant-template-" + std::to_string(::getpid())), ec);
    });
    return file;
  }();
  auto dir = kelmoria::testing::TempDir() / name;
  std::filesystem::create_directories(dir);
  auto file = dir / "tenant.fdb";
  std::filesystem::copy_file(templ, file);
  return file.string();
}

// Runs statements as the database owner, outside the module.
inline void Exec(const std::string& database, const std::vector<std::string>& statements) {
  db::TAttachment a;
  a.Connect({database, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  for (const auto& s : statements) a.ExecuteImmediate(s, &t);
  t.Commit();
}

// Runs work on n workstations at once, each a thread with its own
// connection to the tenant; gives the messages of every failure.
inline std::vector<std::string> OnWorkstations(const std::string& tenant, int n,
                                               const std::function<void(TDMMain& dm, int workstation)>& work) {
  std::mutex m;
  std::vector<std::string> errors;
  std::vector<std::thread> threads;
  for (int w = 0; w < n; ++w)
    threads.emplace_back([&, w] {
      try {
        TDMMain dm;
        dm.ConnectMandant(tenant);
        work(dm, w);
      } catch (const std::exception& e) {
        std::lock_guard lock(m);
        errors.push_back(e.what());
      }
    });
  for (auto& t : threads) t.join();
  return errors;
}

inline std::string Scalar(const std::string& database, const std::string& sql) {
  db::TAttachment a;
  a.Connect({database, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  db::TStatement s(&t, sql);
  std::string v = s.Open() ? s.Field(0).AsString() : std::string();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

}  // namespace kelmoria::testsupport
