// Nutzora: creates the sales program's database users on the new server.
// Console only; exit code 0, or 42 after a failure.

#include <iostream>

#include "FirebirdMigrationUtils.h"
#include "MigrationTools.h"

int main() {
  kelmoria::dbtools::InitToolTranslation();
  return kelmoria::dbtools::RunNutzora(std::cin, std::cout);
}
