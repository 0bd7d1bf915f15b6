// Backup and restore of one tenant database on the private Firebird server:
// through the tools' backup and restore modules against the server's own
// gbak, in the same run on the same database.
//
// The database holds the tenant schema plus a filler table; its size is
// KELMORIA_BENCH_MB megabytes (default 200).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "FirebirdTestServer.h"
#include "MigrationTools.h"
#include "TenantSchema.h"

extern char** environ;

namespace fs = std::filesystem;
namespace kdb = kelmoria::db;
using kelmoria::testing::TFirebirdTestServer;
using namespace kelmoria::dbtools;

namespace {

struct TBenchDatabase {
  fs::path dir, db, fbk;
  TMigrationSettings settings;
  std::uintmax_t bytes = 0;

  TBenchDatabase() {
    auto& s = TFirebirdTestServer::Get();
    dir = s.Folder() / "bench";
    fs::create_directories(dir);
    db = dir / "mandant.fdb";
    fbk = dir / "mandant.fbk";
    // the embedded engine that makes the file keeps its locks apart
    fs::create_directories(dir / "lock");
    ::setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 0);
    kdb::CreateTenantDatabase(db.string());
    const long mb = std::getenv("KELMORIA_BENCH_MB") ? std::atol(std::getenv("KELMORIA_BENCH_MB")) : 200;
    kdb::TAttachment a;
    a.Connect({s.Connection(db), s.AdminUser(), s.AdminPassword(), "", "ISO8859_1"});
    a.ExecuteImmediate("create table T_BENCH (ID integer not null primary key, MATCHCODE varchar(30), "
                       "TXT varchar(400), BETRAG numeric(15,4), DATUM timestamp)");
    // about 500 bytes a row on the page, with the index
    const long rows = mb * 1024 * 1024 / 520;
    for (long from = 0; from < rows; from += 200000) {
      const long to = std::min(rows, from + 200000);
      a.ExecuteImmediate(
          "execute block as declare i integer = " + std::to_string(from) +
          "; begin while (i < " + std::to_string(to) +
          ") do begin insert into T_BENCH values (:i, 'KUNDE ' || :i, "
          "rpad('Bürostuhl mit Armlehnen, Farbe ' || mod(:i, 97), 380, ' x'), :i * 1.2345, "
          "dateadd(mod(:i, 3650) day to timestamp '2015-01-01'));"
          " i = i + 1; end end");
    }
    a.Disconnect();
    bytes = fs::file_size(db);
    settings.ServerHost = s.Host();
    settings.Sysdba = {s.AdminUser(), s.AdminPassword()};
  }
};

TBenchDatabase& Bench() {
  static TBenchDatabase b;
  return b;
}

int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Gbak(std::vector<std::string> args) {
  auto& s = TFirebirdTestServer::Get();
  std::vector<std::string> r = {"gbak", "-v", "-se", s.Host() + ":service_mgr", "-user", s.AdminUser(), "-password",
                                s.AdminPassword()};
  r.insert(r.end(), args.begin(), args.end());
  return r;
}

void Report(benchmark::State& state) {
  state.counters["MB"] = static_cast<double>(Bench().bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bench().bytes));
}

void BM_BackupThroughTool(benchmark::State& state) {
  auto& b = Bench();
  for (auto _ : state) {
    fs::remove(b.fbk);
    TDMBackup dm(b.settings);
    std::cout.setstate(std::ios::failbit);  // the progress dots
    dm.Firebird20Backup(b.db.string(), b.settings.Sysdba.User, b.settings.Sysdba.Password);
    std::cout.clear();
  }
  Report(state);
}

void BM_BackupThroughGbak(benchmark::State& state) {
  auto& b = Bench();
  for (auto _ : state) {
    fs::remove(b.fbk);
    if (Run(Gbak({"-b", b.db.string(), b.fbk.string()})) != 0) state.SkipWithError("gbak backup failed");
  }
  Report(state);
}

void EnsureBackup() {
  auto& b = Bench();
  if (!fs::exists(b.fbk)) {
    TDMBackup dm(b.settings);
    dm.Firebird20Backup(b.db.string(), b.settings.Sysdba.User, b.settings.Sysdba.Password);
  }
}

void BM_RestoreThroughTool(benchmark::State& state) {
  auto& b = Bench();
  EnsureBackup();
  const fs::path target = b.dir / "ziel.fdb";
  for (auto _ : state) {
    fs::remove(target);
    TDMRestore dm(b.settings);
    std::cout.setstate(std::ios::failbit);
    dm.Firebird30Restore(b.fbk.string(), target.string(), b.settings.Sysdba.User, b.settings.Sysdba.Password);
    std::cout.clear();
  }
  fs::remove(target);
  Report(state);
}

void BM_RestoreThroughGbak(benchmark::State& state) {
  auto& b = Bench();
  EnsureBackup();
  const fs::path target = b.dir / "ziel.fdb";
  for (auto _ : state) {
    fs::remove(target);
    if (Run(Gbak({"-c", "-p", "16384", "-fix_fss_data", "ISO8859_1", "-fix_fss_metadata", "ISO8859_1",
                  b.fbk.string(), target.string()})) != 0)
      state.SkipWithError("gbak restore failed");
  }
  fs::remove(target);
  Report(state);
}

}  // namespace

BENCHMARK(BM_BackupThroughTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BackupThroughGbak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreThroughTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreThroughGbak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
