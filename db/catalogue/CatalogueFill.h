#pragma once
// Rows of a manufacturer's catalogue database, written in one transaction
// with bound parameters: the test manufacturers and the demo catalogue are
// filled through it.

#include <string>
#include <vector>

#include "Database.h"

namespace kelmoria::db {

class TCatalogueFiller {
 public:
  explicit TCatalogueFiller(TAttachment& att);
  void Row(const std::string& table, const std::string& columns, const std::vector<TValue>& values);
  // One line of a text table (SERIESTEXT2, ARTSHORTTEXT2, ...).
  void Text(const std::string& table, const std::string& id, int series, const std::string& lang, int line,
            const std::string& text, const std::string& scope = "C");
  void Commit() { tr_.Commit(); }

 private:
  TTransaction tr_;
};

// bzip2 of text written as cp1252, as the compressed columns (relations,
// prices, MT data) hold it. Raises for a character cp1252 lacks.
std::string CompressedCp1252(const std::string& utf8);

}  // namespace kelmoria::db
