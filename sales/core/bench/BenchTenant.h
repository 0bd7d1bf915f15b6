#pragma once
// The tenants the database benchmarks run on, made one way for all of
// them: a copy of a tenant built from the schema scripts once per program,
// seeded with the rows the tests start from where a benchmark asks for
// them, filled with the benchmark's own rows as the database owner and
// given index statistics as a restored database has them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"

namespace kelmoria {
class TDMMain;
}

namespace kelmoria::bench {

// An empty folder "kelmoria-bench-<name>-<pid>" under the temporary folder,
// removed when the program ends.
std::filesystem::path BenchFolder(const std::string& name);

struct TBenchTenantOptions {
  bool seedRows = false;         // the tests' seed rows (TenantSeedRows.h) before the fill
  bool indexStatistics = true;   // the optimizer reads them; fresh inserts leave them unset
};

// A fresh tenant "tenant.fdb" in folder (emptied first), filled by the
// statements in one transaction.
std::string CreateBenchTenant(const std::filesystem::path& folder, const std::vector<std::string>& fill,
                              const TBenchTenantOptions& options = {});
inline std::string CreateBenchTenant(const std::filesystem::path& folder, const std::string& fill) {
  return CreateBenchTenant(folder, std::vector<std::string>{fill});
}
// A fresh tenant with only what the schema scripts make, for benchmarks
// that fill it themselves.
inline std::string EmptyBenchTenant(const std::filesystem::path& folder) {
  return CreateBenchTenant(folder, std::vector<std::string>{}, {.indexStatistics = false});
}

// Statements that give the document, for each (article, count) in turn,
// count lines of the article (quantity 1 to 5 in turn), inserted without
// the per-line work, then its VAT rows and positions.
std::vector<std::string> DocumentLines(const std::string& vorgangID,
                                       const std::vector<std::pair<std::string, int>>& articles);

// Statements that give the parts-list article `set` with count - 1
// sub-articles s0000, s0001, … (list price 1, 19 % VAT).
std::vector<std::string> PartsListArticles(int count);

// Runs the statements as the database owner in one transaction.
void Exec(const std::string& tenant, const std::vector<std::string>& statements);

void SetIndexStatistics(db::TAttachment& a);

// The main data module on the tenant, for a user with the right to read
// addresses.
TDMMain* NewBenchDM(const std::string& tenant);

}  // namespace kelmoria::bench
