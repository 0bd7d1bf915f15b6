#pragma once
// Runs an importer or exporter of the address and article exchange on a
// tenant the way the dialogs do: one transaction, an import committed only
// when the whole file went in.

#include <map>
#include <string>

#include "Database.h"
#include "UnitImportExport.h"

namespace kelmoria::testsupport {

// A CSV line of n fields, the given ones set, each followed by ";".
inline std::string CsvLine(int n, const std::map<int, std::string>& set) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    const auto it = set.find(i);
    line += (it == set.end() ? std::string() : it->second) + ";";
  }
  return line + "\r\n";
}

inline void RunImport(const std::string& tenant, const std::string& procedure, TAbstractImport& import) {
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  auto proc = db::TStatement::StoredProc(&t, procedure);
  import.DataSet = proc.get();
  try {
    import.Execute();
  } catch (...) {
    t.Rollback();
    throw;
  }
  t.Commit();
}

inline void RunExport(const std::string& tenant, const std::string& select, TAbstractExport& exporter) {
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  db::TStatement s(&t, select);
  s.Execute();
  exporter.DataSet = &s;
  exporter.Execute();
  t.Commit();
}

}  // namespace kelmoria::testsupport
