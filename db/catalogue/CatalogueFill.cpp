/*
 * Writes catalogue rows in one transaction, which starts with the filler and lasts until Commit,
 * and packs cp1252 text with bzip2 in memory.
 */
#include "CatalogueFill.h"

#include <stdexcept>

#include "BZip2Streams.h"
#include "Streams.h"
#include "TextCodec.h"

namespace kelmoria::db {

TCatalogueFiller::TCatalogueFiller(TAttachment& att) : tr_(&att) { tr_.Start(); }

// Table and columns become part of the SQL text and only the values are bound, so columns has to
// list one name per value, in the same order.
void TCatalogueFiller::Row(const std::string& table, const std::string& columns, const std::vector<TValue>& values) {
  std::string marks;
  // Three values give "?, ?, ?".
  for (std::size_t i = 0; i < values.size(); ++i) marks += i ? ", ?" : "?";
  TStatement st(&tr_, "insert into " + table + " (" + columns + ") values (" + marks + ")");
  for (std::size_t i = 0; i < values.size(); ++i) st.Param(i).SetValue(values[i]);
  st.Execute();
}

void TCatalogueFiller::Text(const std::string& table, const std::string& id, int series, const std::string& lang,
                            int line, const std::string& text, const std::string& scope) {
  Row(table, "TEXTID, SERIES_COUNTER, LANGUAGE, SCOPE, LINENR, TEXTLINE", {id, series, lang, scope, line, text});
}

std::string CompressedCp1252(const std::string& utf8) {
  std::string cp;
  char32_t bad = 0;
  if (Utf8ToCp1252(utf8, cp, bad) != TCp1252Result::Ok) throw std::runtime_error("text not in cp1252");
  TMemoryStream in(cp), out;
  BZCompressStream(&in, &out);
  return out.DataString();
}

}  // namespace kelmoria::db
