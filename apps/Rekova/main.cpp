// Rekova: restores the listed databases from their backups on the new
// server. Exit code 0, 23 or 42.

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main() {
  kelmoria::dbtools::InitToolTranslation();
  int code = kelmoria::dbtools::RunRekova();
  kelmoria::dbtools::CloseLog();
  return code;
}
