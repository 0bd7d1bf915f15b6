#pragma once
// Points every tenant of a tenant-list database to the file of the same
// name in a folder on this host ("host:folder/name.fdb").

#include <string>
#include <vector>

#include "FirebirdMigrationUtils.h"

namespace kelmoria::dbtools {

// This host's name as the network layer reports it; empty when unknown.
std::string GetLocalHostName();
// The file-name part of a database text: after its last "\", "/" or ":".
std::string DatabaseFileNamePart(const std::string& path);

// Whether the file a new path names is there.
enum class TPathCheck {
  Exists,
  Missing,    // not written
  Unchecked,  // on another server that could not be asked
};

struct TTenantPathChange {
  std::string Nr;       // M_NR
  std::string OldPath;  // PFAD as it is
  std::string NewPath;  // host + ":" + folder + file name
  TPathCheck Check = TPathCheck::Unchecked;
};

// Reads the rows and works out each tenant's new path; a new path on this
// host (host empty, "localhost" or this computer's name) is looked up in
// the file system, one on another host through that server where it
// answers, else it stays unchecked.
std::vector<TTenantPathChange> PlanTenantPaths(const std::string& database, const TLogin& login,
                                               const std::string& host, const std::string& folder);

// Writes the planned paths in one transaction (concurrency, nowait), rows
// whose file is missing left as they are; a failing row rolls back every
// row, then the error passes on. Returns the number of rows rewritten.
int WriteTenantPaths(const std::string& database, const TLogin& login, const std::vector<TTenantPathChange>& changes);

// PlanTenantPaths and WriteTenantPaths in one.
int UpdateTenantPaths(const std::string& database, const TLogin& login, const std::string& host,
                      const std::string& folder);

}  // namespace kelmoria::dbtools
