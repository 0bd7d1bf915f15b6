// Prevalo: checks before the server migration that every file system with
// databases has room for their backups. Exit code 0, 21 or 42.

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main() {
  kelmoria::dbtools::InitToolTranslation();
  int code = kelmoria::dbtools::RunPrevalo();
  kelmoria::dbtools::CloseLog();
  return code;
}
