// Prevalo: checks before the server migration that every file system with
// databases has room for their backups. Exit code 0, 21 or 42.

#include <iostream>

#include "FirebirdMigrationUtils.h"
#include "FirebirdMigrationUtilsLogging.h"
#include "MigrationTools.h"

int main(int argc, char** argv) {
  kelmoria::dbtools::InitToolTranslation();
  if (int code = kelmoria::dbtools::HandleToolArguments(kelmoria::dbtools::TTool::Prevalo, argc, argv, std::cout, std::cerr);
      code >= 0)
    return code;
  int code = kelmoria::dbtools::RunPrevalo();
  kelmoria::dbtools::CloseLog();
  return code;
}
