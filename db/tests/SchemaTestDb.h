#pragma once
// A fresh tenant database for one test, reached through the application's
// own access layer as the sales user sees it.

#include "Database.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelmoria::db::testing {

inline std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// How a test's tenant database is made in a folder: from the scripts, or
// (in the tests of the schema updater) by upgrading an older one.
using TTenantMaker = std::function<std::filesystem::path(const std::filesystem::path& folder)>;
inline TTenantMaker& SchemaTestTenantMaker() {
  static TTenantMaker maker = [](const std::filesystem::path& folder) { return CreateTestTenantDatabase(folder); };
  return maker;
}

class TSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = SchemaTestTenantMaker()(kelmoria::testing::TempDir() / "db").string();
    att_ = Connect();
  }

  std::unique_ptr<TAttachment> Connect() {
    auto att = std::make_unique<TAttachment>();
    TConnectParams p;
    p.Database = path_;
    p.User = kSalesUser;
    att->Connect(p);
    return att;
  }

  // Runs one statement in its own transaction; "?" parameters are texts,
  // an empty optional stands for null.
  void Exec(const std::string& sql, const std::vector<std::string>& params = {}, TAttachment* att = nullptr) {
    TTransaction tr(att ? att : att_.get());
    tr.Start();
    try {
      TStatement st(&tr, sql);
      for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
      st.Execute();
      tr.Commit();
    } catch (...) {
      tr.Rollback();
      throw;
    }
  }

  // First column of the first row, trimmed; "" for none or null.
  std::string Scalar(const std::string& sql, const std::vector<std::string>& params = {}) {
    TTransaction tr(att_.get());
    tr.Start();
    TStatement st(&tr, sql);
    for (size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
    std::string v;
    if (st.Open() && !st.Field(0).IsNull()) v = TrimRight(st.Field(0).AsString());
    st.Close();
    tr.Commit();
    return v;
  }

  int Count(const std::string& sql, const std::vector<std::string>& params = {}) {
    return std::stoi(Scalar("select count(*) from " + sql, params));
  }

  // The message of the error the statement raises ("" when it succeeds).
  std::string ErrorOf(const std::string& sql, const std::vector<std::string>& params = {}) {
    try {
      Exec(sql, params);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  std::string path_;
  std::unique_ptr<TAttachment> att_;
};

}  // namespace kelmoria::db::testing
