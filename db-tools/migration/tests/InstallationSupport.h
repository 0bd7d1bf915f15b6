#pragma once
// A small installation on the private test server: a tenant list with two
// tenants and a product-data (catalogue) database with series texts, the
// machine settings that point the tools at it, and helpers to compare
// databases before and after.

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "FirebirdTestServer.h"

namespace kelmoria::dbtools::testsupport {

// table name -> (row count, digest of all rows, order-independent)
using TTableDigests = std::map<std::string, std::pair<long, std::string>>;

void SetMachineValue(const std::string& key, const std::string& name, const std::string& value);
// Pretends which server generation is installed (a package status file).
void SetInstalledServers(bool firebird2, bool firebird3);
// Points the tools' host and superuser at the test server.
void UseTestServer();
void EnsureServerUser(const std::string& user, const std::string& password);

// Runs a tool with its console output captured.
template <class F>
int Quietly(F&& f, std::string* console = nullptr);

struct TInstallation {
  std::filesystem::path Dir, List, Tenant1, Tenant2, Catalogue;
  // series texts of the catalogue: counter -> bytes
  std::map<int, std::string> Series;
  explicit TInstallation(const std::filesystem::path& dir);
  // Adds a tenant row to the list (a database text as stored in PFAD).
  void AddTenant(const std::string& name, const std::string& pfad);
};

TTableDigests Digest(const std::filesystem::path& database);
std::string Scalar(const std::filesystem::path& database, const std::string& sql);

}  // namespace kelmoria::dbtools::testsupport

#include <gtest/gtest.h>

template <class F>
int kelmoria::dbtools::testsupport::Quietly(F&& f, std::string* console) {
  ::testing::internal::CaptureStdout();
  int code = f();
  std::string out = ::testing::internal::GetCapturedStdout();
  if (console) *console = out;
  return code;
}
