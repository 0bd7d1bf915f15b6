/*
 * Prepares a database tenant, a document and a scratch folder for the print tests. A test first
 * adds lines with Zeilen and, where it needs a stored layout, calls Install before opening its own
 * transaction.
 */
#pragma once
// The orders tenant with a quote of n lines (19 % and 7 % alternating),
// a temporary folder for the printed files and a shell runner for
// pdftotext.

#include <cstdio>
#include <filesystem>
#include <string>

#include "OrdersTestSupport.h"

namespace kelmoria::testsupport {

// Collects standard output only; if the pipe cannot be opened the text is empty.
inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

class VorgangTenantTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kelmoria-vorgangdruck-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    Exec(tenant_, {"update T_ADR_ANSCHRIFTEN set NAME2 = 'Abt. Einkauf' where ID = 'an-kunde'",
                   "update T_VORGANG set TITEL = 'Büroeinrichtung Süd', DATUM = '2026-12-28' where ID = 'v1'"});
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    OrdersDbTest::TearDown();
  }
  // Articles alternate and quantities cycle 1, 2, 3: n = 4 gives a1 x1, a2 x2, a1 x3, a2 x1. VAT
  // rows and line order are rebuilt afterwards.
  void Zeilen(int n) {
    Exec(tenant_,
         {"execute block as declare i integer = 0; declare id char(30); begin while (i < " + std::to_string(n) +
              ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, iif(mod(:i, 2) = 0, 'a1', "
              "'a2'), null, null, null, 1 + mod(:i, 3), 'N', null, null) returning_values :id; i = i + 1; end end",
          "execute procedure P_INSERT_VORGANG_MWST('v1')", "execute procedure P_ORDER_VZ('v1')"});
  }
  void Install() {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    // Committed so that transactions started later can see the layouts.
    t.Commit();
  }
  std::filesystem::path dir_;
};

}  // namespace kelmoria::testsupport
