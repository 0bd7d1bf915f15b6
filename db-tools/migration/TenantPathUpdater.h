#pragma once
// Points every tenant of a tenant-list database to the file of the same
// name in a folder on this host ("host:folder/name.fdb").

#include <string>

#include "FirebirdMigrationUtils.h"

namespace kelmoria::dbtools {

// This host's name as the network layer reports it; empty when unknown.
std::string GetLocalHostName();
// The file-name part of a database text: after its last "\", "/" or ":".
std::string DatabaseFileNamePart(const std::string& path);

// Rewrites PFAD of every T_MANDANTEN row in one transaction (concurrency,
// nowait); a failing row rolls back every row, then the error passes on.
// Returns the number of rows rewritten.
int UpdateTenantPaths(const std::string& database, const TLogin& login, const std::string& host,
                      const std::string& folder);

}  // namespace kelmoria::dbtools
