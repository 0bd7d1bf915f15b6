// Upgrade of a version-25 tenant with many addresses and document lines,
// and backup and restore of it through the services layer against gbak.
// KELMORIA_BENCH_ADDRESSES sets the number of addresses (default 100000);
// there are twice as many document lines.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LegacyTenant.h"
#include "UnitBackupServices.h"
#include "UnitDBUpdater.h"

using namespace kelmoria;
namespace fs = std::filesystem;

namespace {

const TDatabaseLogin kAdmin{db::kAdminUser, ""};

fs::path Folder() {
  static const fs::path f = [] {
    auto p = fs::temp_directory_path() / ("kelmoria-updater-bench-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    // The handler puts the path together again instead of using f: it is registered while f is
    // still being initialized, so f is destroyed before the handler runs.
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("kelmoria-updater-bench-" + std::to_string(::getpid()))); });
    return p;
  }();
  return f;
}

long Addresses() {
  const char* n = std::getenv("KELMORIA_BENCH_ADDRESSES");
  // Text that is not a number reads as 0 and gives a tenant without addresses or document lines.
  return n ? std::atol(n) : 100000;
}

// The version-25 tenant with its data, made once.
const fs::path& Fixture() {
  static const fs::path file = [] {
    fs::path f = Folder() / "v25.fdb";
    testsupport::CreateLegacyTenant(f, 25);
    db::TAttachment a;
    a.Connect({f.string(), db::kAdminUser, "", "", "ISO8859_1"});
    const std::string n = std::to_string(Addresses());
    // The loop runs inside the server, which saves a round trip per row. The default gives the ids
    // A0 to A99999.
    a.ExecuteImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + n +
        ") DO BEGIN INSERT INTO T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) VALUES ('A' || :I, 2, 'K' || "
        ":I, 'KUNDE ' || :I, 'N'); I = I + 1; END END");
    a.ExecuteImmediate("INSERT INTO T_PROJ (ID, PROJ_IDENT, ARCHIV) VALUES ('P1', 'Projekt', 'N')");
    a.ExecuteImmediate(
        "INSERT INTO T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) VALUES ('V1', 'P1', -1, 'AN-1', 'N')");
    // All lines belong to the one document V1, inserted just before, with P_POS counting up from
    // 0; the default gives Z0 to Z199999.
    a.ExecuteImmediate("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2 * " + n +
                       ") DO BEGIN INSERT INTO T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE, P_POS) VALUES ('Z' || :I, "
                       "'V1', 0, 1, :I); I = I + 1; END END");
    return f;
  }();
  return file;
}

void Run(const std::string& command) {
  // The exit status of the shell command decides: anything but 0 throws, also when the shell
  // cannot start the program.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void BM_UpgradeFrom25(benchmark::State& state) {
  const fs::path copy = Folder() / "upgrade.fdb";
  for (auto _ : state) {
    // An upgrade changes its file, so each round needs a new version-25 copy. The old one is
    // removed first because copy_file refuses an existing target. Fixture() is called while the
    // clock is stopped, so building it is not measured either.
    state.PauseTiming();
    fs::remove(copy);
    fs::copy_file(Fixture(), copy);
    state.ResumeTiming();
    TDBUpdater updater(nullptr, kAdmin);
    if (!updater.UpdateDatabase(copy.string())) state.SkipWithError(updater.LastError().c_str());
  }
}

void BM_BackupServicesLayer(benchmark::State& state) {
  const fs::path fbk = Folder() / "layer.fbk";
  for (auto _ : state) {
    fs::remove(fbk);
    BackupDatabase("Localhost", Fixture().string(), fbk.string(), {}, kAdmin);
  }
}

void BM_BackupGbak(benchmark::State& state) {
  const fs::path fbk = Folder() / "gbak.fbk";
  for (auto _ : state) {
    fs::remove(fbk);
    // The time includes starting a shell and the gbak process. The quotes keep paths with blanks
    // in one piece.
    Run("gbak -b -user QVO_ADMIN '" + Fixture().string() + "' '" + fbk.string() + "'");
  }
}

const fs::path& Backup() {
  static const fs::path fbk = [] {
    // The restores read a file of their own, because the backup benchmarks delete and rewrite
    // theirs.
    fs::path f = Folder() / "restore-source.fbk";
    BackupDatabase("Localhost", Fixture().string(), f.string(), {}, kAdmin);
    return f;
  }();
  return fbk;
}

void BM_RestoreServicesLayer(benchmark::State& state) {
  const fs::path target = Folder() / "restored-layer.fdb";
  // Called ahead of the loop so that the first timed restore does not include making the backup.
  Backup();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    RestoreDatabase("Localhost", Backup().string(), target.string(), false, {}, kAdmin);
  }
}

void BM_RestoreGbak(benchmark::State& state) {
  const fs::path target = Folder() / "restored-gbak.fdb";
  Backup();
  for (auto _ : state) {
    state.PauseTiming();
    // gbak -c creates a database and refuses to overwrite one, so the result of the round before
    // has to go.
    fs::remove(target);
    state.ResumeTiming();
    Run("gbak -c -user QVO_ADMIN '" + Backup().string() + "' '" + target.string() + "'");
  }
}

}  // namespace

// The count is fixed at three because a single round is long; the library would otherwise choose
// the number itself.
BENCHMARK(BM_UpgradeFrom25)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupServicesLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupGbak)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreServicesLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreGbak)->Unit(benchmark::kMillisecond)->Iterations(3);
