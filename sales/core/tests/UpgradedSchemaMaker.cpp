// The checks of the tenant schema, run on databases that the schema
// updater brought from version 24 to 26 instead of new ones.

#include <stdexcept>

#include "LegacyTenant.h"
#include "SchemaTestDb.h"
#include "UnitDBUpdater.h"

namespace {

const bool installed = [] {
  kelmoria::db::testing::SchemaTestTenantMaker() = [](const std::filesystem::path& folder) {
    const auto file = folder / "tenant.fdb";
    kelmoria::testsupport::CreateLegacyTenant(file, 24);
    kelmoria::TDBUpdater updater(nullptr, {kelmoria::db::kAdminUser, ""});
    if (!updater.UpdateDatabase(file.string())) throw std::runtime_error("upgrade failed: " + updater.LastError());
    return file;
  };
  return true;
}();

}  // namespace
