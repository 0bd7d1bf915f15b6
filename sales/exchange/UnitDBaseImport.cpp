/*
 * Walks a dBase table in physical order and hands each record not marked deleted to ImportRecord,
 * with a callback that fetches a field's text by position as UTF-8.
 */
#include "UnitDBaseImport.h"

#include <shapefil.h>

#include <memory>
#include <stdexcept>

#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

namespace {

struct TDBFCloser {
  void operator()(DBFInfo* h) const { DBFClose(h); }
};

}  // namespace

void TDBaseImport::Execute() {
  std::unique_ptr<DBFInfo, TDBFCloser> table(DBFOpen(FileName.c_str(), "rb"));
  if (!table) throw std::runtime_error(WithArgs(_("Die Datei „%1“ ist keine lesbare dBase-Tabelle."), {FileName}));
  const char* cp = DBFGetCodePage(table.get());
  const bool utf8 = cp && std::string(cp).find("UTF-8") != std::string::npos;
  const int fields = DBFGetFieldCount(table.get());
  const int records = DBFGetRecordCount(table.get());
  int n = 0;
  for (int rec = 0; rec < records; ++rec) {
    if (DBFIsRecordDeleted(table.get(), rec)) continue;
    ++n;
    ImportRecord(n, [&](int index) -> std::string {
      if (index >= fields)
        throw std::runtime_error(WithArgs(_("Zeile %1 : die Tabelle hat kein Feld Nummer %2"),
                                          {std::to_string(n), std::to_string(index)}));
      if (DBFIsAttributeNULL(table.get(), rec, index)) return {};
      const char* v = DBFReadStringAttribute(table.get(), rec, index);
      // Copied at once because shapelib owns the returned buffer and may reuse it on the next
      // read.
      const std::string raw = v ? v : "";
      return utf8 ? raw : Cp1252ToUtf8(raw);
    });
    Advance(rec + 1, records);
  }
}

}  // namespace kelmoria
