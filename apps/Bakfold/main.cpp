// Bakfold: backs up every database of the installation beside itself and
// writes the list for the restore. Exit code 0, 22 or 42.

#include <iostream>

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main(int argc, char** argv) {
  kelmoria::dbtools::InitToolTranslation();
  if (int code = kelmoria::dbtools::HandleToolArguments(kelmoria::dbtools::TTool::Bakfold, argc, argv, std::cout, std::cerr);
      code >= 0)
    return code;
  int code = kelmoria::dbtools::RunBakfold();
  kelmoria::dbtools::CloseLog();
  return code;
}
