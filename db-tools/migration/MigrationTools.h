#pragma once
// The console tools of the server migration, as functions that return the
// exit code: the pre-check Prevalo, the backup Bakfold, the restore Rekova
// and the user tool Nutzora. Their mains only call these.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsqvo.h"
#include "Services.h"

namespace kelmoria::dbtools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDiskSpace = 21;
inline constexpr int kExitBackupFailed = 22;
inline constexpr int kExitRestoreFailed = 23;
inline constexpr int kExitException = 42;

// Free and total bytes of a drive (a mount point or a drive letter); false
// when it cannot be queried.
using TDiskSpaceQuery = std::function<bool(const std::string& drive, std::uint64_t& free, std::uint64_t& total)>;
bool QueryDiskSpace(const std::string& drive, std::uint64_t& free, std::uint64_t& total);

// "1024 Bytes", "1.5 KB", "47.68 MB": at most two decimals.
std::string FormatByteSize(std::int64_t n);
bool CheckDiskSpace(const TDataBaseFiles& list, const TDiskSpaceQuery& query = QueryDiskSpace);

// Where the series texts of a product-data database are kept between
// backup and restore: a folder beside the database, named as the file
// without its extension.
std::string SeriesFolder(const TDataBaseFile& entry);
// Writes the series texts, checks the written files against the database
// and only then empties the column; throws when a file does not match.
void ExportSeriesCfg(const TDataBaseFile& entry, const TMigrationSettings& settings);
void ExportAllSeriesCfg(const TDataBaseFiles& list, const TMigrationSettings& settings);
void ImportSeriesCfg(const TDataBaseFile& entry, const TMigrationSettings& settings,
                     TServerGeneration generation = TServerGeneration::Firebird3);
void ImportAllSeriesCfg(const TDataBaseFiles& list, const TMigrationSettings& settings);

// One dot on the console per 101 messages of the service.
class TProgressDots {
 public:
  void operator()(const std::string&);

 private:
  int FProgressCounter = 0;
};

class TDMBackup {
 public:
  explicit TDMBackup(const TMigrationSettings& settings) : settings_(settings) {}
  void Firebird20Backup(const std::string& DB, const std::string& User, const std::string& PW);
  // The same into another file than the database's ".fbk".
  void Firebird20Backup(const std::string& DB, const std::string& Target, const std::string& User,
                        const std::string& PW);

 private:
  const TMigrationSettings& settings_;
  TProgressDots progress_;
};

class TDMRestore {
 public:
  explicit TDMRestore(const TMigrationSettings& settings) : settings_(settings) {}
  void Firebird30Restore(const std::string& Backup, const std::string& DB, const std::string& User,
                         const std::string& PW);

 private:
  const TMigrationSettings& settings_;
  TProgressDots progress_;
};

// Each returns true when the database was done; a service failure is
// logged and gives false, other failures pass through.
bool BackupDatabase(const TDataBaseFile& entry, const TMigrationSettings& settings);
int BackupAllDatabases(const TDataBaseFiles& list, const TMigrationSettings& settings);  // failures
// Restores to a copy beside the database, notes in a journal beside it
// that the copy is complete, then swaps: database -> ".old_...", copy ->
// database. A database whose old copy and path both exist is already
// restored and skipped.
bool RestoreDatabase(const TDataBaseFile& entry, const TMigrationSettings& settings);
// Finishes a swap a killed run left (journal present: the restored copy
// goes in) or rolls it back (no journal: the old database returns).
void RecoverRestoreSwap(const std::string& path);
// Called before each rename of the swap with its step (1, 2, 3); lets the
// tests stop the run there as a kill would.
using TSwapStepHook = std::function<void(int step)>;
void SetSwapStepHook(TSwapStepHook hook);
int RestoreAllDatabases(const TDataBaseFiles& list, const TMigrationSettings& settings);  // failures

enum class TTool { Prevalo, Bakfold, Rekova, Nutzora };
// The tools take no arguments: "--help" (or "-h") prints the usage with
// the exit codes and gives 0; anything else is refused with kExitUsage.
// Returns -1 when the tool is to start its work.
int HandleToolArguments(TTool tool, int argc, const char* const* argv, std::ostream& out, std::ostream& err);
std::string ToolUsage(TTool tool);

int RunPrevalo(const TDiskSpaceQuery& query = QueryDiskSpace);
int RunBakfold();
int RunRekova();
// Console only; after a failure it shows the message and waits for a line
// on input.
int RunNutzora(std::istream& input, std::ostream& output);

}  // namespace kelmoria::dbtools
