// Rekova: restores the listed databases from their backups on the new
// server. Exit code 0, 23 or 42.

#include <iostream>

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main(int argc, char** argv) {
  kelmoria::dbtools::InitToolTranslation();
  if (int code = kelmoria::dbtools::HandleToolArguments(kelmoria::dbtools::TTool::Rekova, argc, argv, std::cout, std::cerr);
      code >= 0)
    return code;
  int code = kelmoria::dbtools::RunRekova();
  kelmoria::dbtools::CloseLog();
  return code;
}
