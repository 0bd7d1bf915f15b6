#pragma once
// Lines of master articles put into a document the way the line grid does.
// Apart from OrdersTestSupport.h: the line module's header clashes with the
// planning import's records in the tests that include both.

#include <initializer_list>
#include <string>
#include <utility>

#include "UnitDMVZ.h"

namespace kelmoria::testsupport {

// Lines of master articles (article, quantity) put into a document through
// the line module and saved; a parts list brings its component lines.
inline void ArtikelZeilen(TDMMain& dm, TVorgangDialogs& dialogs, const std::string& vorgangID,
                          std::initializer_list<std::pair<const char*, int>> artikel) {
  TDMVZ vz(dm, &dialogs);
  vz.Init(vorgangID, nullptr);
  vz.Open();
  for (const auto& [id, menge] : artikel) vz.InsertArtikel(id, menge, false);
  vz.Close(true);
}

}  // namespace kelmoria::testsupport
