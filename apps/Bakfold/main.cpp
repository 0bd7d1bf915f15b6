// Bakfold: backs up every database of the installation beside itself and
// writes the list for the restore. Exit code 0, 22 or 42.

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main() {
  kelmoria::dbtools::InitToolTranslation();
  int code = kelmoria::dbtools::RunBakfold();
  kelmoria::dbtools::CloseLog();
  return code;
}
