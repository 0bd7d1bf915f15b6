#pragma once
// A document's supplier conditions on the tenant of OrdersDbTest: the rows
// a test adds (Daten), the owner's transaction and the loaded module.
#include "OrdersTestSupport.h"
#include "UnitDMVorgangKondition.h"

namespace kelmoria::testsupport {

class KonditionDbTest : public OrdersDbTest {
 protected:
  virtual std::vector<std::string> Daten() = 0;
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_, Daten());
    tr_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1, masterdata::ReadCommittedNowait());
    tr_->Start();
    k_ = std::make_unique<TDMVorgangKondition>(*dm_, &dialogs_);
    k_->Open("v1", "", *tr_);
  }
  void TearDown() override {
    k_.reset();
    tr_.reset();
    SalesOrdersSlots() = {};
    OrdersDbTest::TearDown();
  }
  // The first column of the first row as the owner's transaction sees it.
  std::string InTr(const std::string& sql) {
    db::TStatement st(tr_.get(), sql);
    if (!st.Open()) return "<none>";
    return st.Field(0).IsNull() ? "<null>" : st.Field(0).AsString();
  }
  TRecordingDialogs dialogs_;
  std::unique_ptr<db::TTransaction> tr_;
  std::unique_ptr<TDMVorgangKondition> k_;
};

}  // namespace kelmoria::testsupport
