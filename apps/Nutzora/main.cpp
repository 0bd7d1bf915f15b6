// Nutzora: creates the sales program's database users on the new server.
// Console only; exit code 0, or 42 after a failure.

#include <iostream>

#include "FirebirdMigrationUtils.h"
#include "MigrationTools.h"

int main(int argc, char** argv) {
  kelmoria::dbtools::InitToolTranslation();
  if (int code = kelmoria::dbtools::HandleToolArguments(kelmoria::dbtools::TTool::Nutzora, argc, argv, std::cout, std::cerr);
      code >= 0)
    return code;
  return kelmoria::dbtools::RunNutzora(std::cin, std::cout);
}
